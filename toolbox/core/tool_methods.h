// The tools behind romvek's interface. Each one reads the host through the
// fields of the object it serves; romvek reaches them only through its own
// dispatch interface.
#pragma once

#include <cstdint>
#include <functional>

#include "automation/error.h"
#include "automation/variant.h"

namespace vek {

class romvek;

struct ToolMethods {
  std::function<void(romvek&)> yicifc;
  std::function<automation::Variant(romvek&, std::int32_t m)> qbys;
  std::function<void(romvek&)> fangcheng;
  std::function<void(romvek&)> budengshi;
  std::function<void(romvek&)> tuxiang;
  std::function<void(romvek&)> fjyyzxsys;
  std::function<void(romvek&)> daisusi;
};

// The library's own tools. One that is not built yet raises AutomationError
// not_available, saying so, rather than doing nothing.
ToolMethods library_tools();

// E_NOTIMPL: the code of a tool that is not built yet.
inline constexpr automation::Status not_available = 0x80004001;

}  // namespace vek
