/*
 * Refuses with 1004 any code change to a protected sheet's areas unless the protection is
 * UserInterfaceOnly. An area is refused when any styled cell in it is locked or when it holds
 * cells that were never styled.
 */
#include "objects/protection.h"

#include "objects/cell_walk.h"
#include "objects/errors.h"

namespace sheethost::objects {

void check_writable(const SheetRef& ref, const std::vector<engine::Area>& areas) {
  const engine::Sheet& sheet = ref.sheet();
  const engine::Protection& protection = sheet.objects().protection;
  if (!protection.is_protected || protection.user_interface_only) return;
  for (const engine::Area& area : areas) {
    bool locked = false;
    // Cells never styled are locked, as the default style is.
    const bool defaults = walk_cells(sheet, area, [&](engine::CellPos p) { locked = locked || sheet.style(p).locked; });
    // The first refused area raises, and later areas are not checked.
    if (locked || defaults)
      fail("the cell you are trying to change is on the protected sheet '" + sheet.name() +
           "'; unprotect it first (or protect it with UserInterfaceOnly)");
  }
}

}  // namespace sheethost::objects
