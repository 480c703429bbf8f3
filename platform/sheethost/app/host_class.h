// The class the host serves: what clients name in CreateObject and GetObject.
#pragma once

#include <string_view>

namespace sheethost::app {

inline constexpr std::string_view host_prog_id = "Excel.Application";
// The class id the spreadsheet application has always been registered under,
// so a registry record reads the same as on the platform clients expect.
inline constexpr std::string_view host_class_id = "{00024500-0000-0000-C000-000000000046}";

}  // namespace sheethost::app
