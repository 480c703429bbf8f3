// Sheet protection as code meets it: a sheet protected without
// UserInterfaceOnly refuses code that changes its locked cells (contents and
// formatting alike); with UserInterfaceOnly only the window is refused.
#pragma once

#include <vector>

#include "engine/a1_address.h"
#include "objects/workbook.h"

namespace sheethost::objects {

// Raises 1004 when code may not change `areas` of the sheet.
void check_writable(const SheetRef& sheet, const std::vector<engine::Area>& areas);

}  // namespace sheethost::objects
