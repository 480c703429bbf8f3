/*
 * Runs a Lua script without a window against a workbook opened through the host's own object
 * model. The script is read first; then a session is created and Workbooks.Open is called through
 * automation calls. Only after that are the Application and ActiveWorkbook globals set and the
 * script run. The script's result becomes the process exit status, and every failure is reported
 * on standard error with status 1.
 */
#include "app/headless_run.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "app/host_session.h"
#include "automation/conversion.h"
#include "automation/error.h"
#include "macros/macro_runtime.h"

namespace sheethost::app {

using automation::Variant;

namespace {

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read in binary so the source bytes reach the runtime unchanged; bad() catches a read error,
  // while the end-of-file state is expected.
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return text;
}

// The exit status a script's result asks for, or nothing when it is not one.
std::optional<int> exit_status_of(const Variant& result) {
  switch (result.kind()) {
    case Variant::Kind::empty: return 0;
    case Variant::Kind::int16:
    case Variant::Kind::int32:
    case Variant::Kind::float32:
    case Variant::Kind::float64: {
      const double n = automation::to_double(result);
      // Accepts a whole number from 0 to 255 in any numeric kind: 3.0 gives 3, while 2.5, -1, 256
      // and NaN give nothing.
      if (n >= 0 && n <= 255 && n == std::floor(n)) return static_cast<int>(n);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

}  // namespace

int run_headless(const std::filesystem::path& script, const std::string& file, const std::string& password) {
  const std::optional<std::string> source = read_file(script);
  if (!source) {
    std::cerr << "sheethost: cannot read the script '" << script.string() << "'" << std::endl;
    return 1;
  }

  const HostSession session;
  const auto& app = session.application();
  try {
    const Variant workbooks = automation::get(app, "Workbooks");
    // An empty password is passed as missing, as if the argument were left out.
    const Variant given_password = password.empty() ? Variant::missing() : Variant(password);
    // The password is the fifth positional argument, and the three positions before it are passed
    // as missing.
    automation::call(workbooks, "Open", file, Variant::missing(), Variant::missing(), Variant::missing(),
                     given_password);
  } catch (const automation::AutomationError& e) {
    std::cerr << "sheethost: " << e.description() << std::endl;
    return 1;
  }

  macros::MacroRuntime runtime;
  runtime.set_global("Application", Variant(app));
  runtime.set_global("ActiveWorkbook", Variant(app->active_workbook()));
  const macros::ScriptResult result = runtime.run_script(*source, script.filename().string());
  // Flushed so whatever the script printed appears before any message on standard error.
  std::cout.flush();
  if (result.error) {
    std::cerr << result.error->message << std::endl;
    return 1;
  }
  if (const std::optional<int> status = exit_status_of(result.value)) return *status;
  // A result that is not an exit status is shown with its kind, for example int32 300, in the
  // message.
  std::ostringstream shown;
  shown << result.value;
  std::cerr << "sheethost: " << script.filename().string() << " returned " << shown.str()
            << ", which is not an exit status (a whole number from 0 to 255)" << std::endl;
  return 1;
}

}  // namespace sheethost::app
