#include "core/tool_methods.h"

#include <string>

#include "automation/error.h"
#include "inequality/budengshi.h"
#include "linear/yicifc.h"
#include "onevar/fangcheng.h"
#include "onevar/daisusi.h"
#include "onevar/fjyyzxsys.h"
#include "onevar/qbys.h"

namespace vek {

namespace {

[[noreturn]] void raise_not_available(const char* tool) {
  throw automation::AutomationError(not_available, std::string("romvek.") + tool + " is not available yet");
}

// A tool whose issue has not been built: callers see an error, never a
// silent success.
std::function<void(romvek&)> not_built(const char* tool) {
  return [tool](romvek&) { raise_not_available(tool); };
}

}  // namespace

ToolMethods library_tools() {
  return {
      .yicifc = yicifc,
      .qbys = qbys,
      .fangcheng = fangcheng,
      .budengshi = budengshi,
      .tuxiang = not_built("tuxiang"),
      .fjyyzxsys = fjyyzxsys,
      .daisusi = daisusi,
  };
}

}  // namespace vek
