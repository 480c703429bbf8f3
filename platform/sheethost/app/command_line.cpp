/*
 * Turns the host's arguments, without the program name, into a Command. Only the first argument
 * chooses the parser: help, one of the server options, or else the headless form. Server options
 * are parsed by the automation library, and its errors are rewrapped as UsageError so callers
 * handle a single exception type. The headless form takes its options in any order and afterwards
 * checks that exactly one script and one file were given.
 */
#include "app/command_line.h"

#include <optional>
#include <vector>

#include "automation/activation.h"
#include "automation/error.h"
#include "automation/local_server.h"

namespace sheethost::app {

const std::string_view usage_text =
    "usage: sheethost --headless --run SCRIPT FILE\n"
    "       sheethost --automation-fd N\n"
    "       sheethost --regserver | --unregserver\n"
    "       sheethost --help\n"
    "\n"
    "  --headless --run SCRIPT FILE  open the workbook FILE without a window (its password is the\n"
    "                                first line of standard input; empty for none), run the Lua\n"
    "                                SCRIPT with Application and ActiveWorkbook, and exit with the\n"
    "                                status it returns\n"
    "  --automation-fd N             serve \"Excel.Application\" to the client on descriptor N\n"
    "  --regserver, --unregserver    record or remove this program as the local server of\n"
    "                                \"Excel.Application\" in the class registry\n";

namespace {

// Once the library has recognised the action, the argument count is checked against what that
// action uses: 1 for register and unregister, 2 for serving (the option and its descriptor). So
// --regserver x fails as taking no other options.
Command parse_server_options(std::span<char* const> args) {
  automation::ServerCommandLine server;
  try {
    server = automation::parse_server_command_line(args);
  } catch (const automation::AutomationError& e) {
    throw UsageError(e.description());
  }
  using Server = automation::ServerCommandLine::Action;
  Command command;
  std::size_t expected = 1;
  switch (server.action) {
    case Server::register_server: command.action = Command::Action::register_server; break;
    case Server::unregister_server: command.action = Command::Action::unregister_server; break;
    case Server::serve:
      command.action = Command::Action::serve;
      command.fd = server.fd;
      expected = 2;
      break;
    case Server::none: throw UsageError("no action given");
  }
  if (args.size() != expected) throw UsageError(std::string(args[0]) + " takes no other options");
  return command;
}

Command parse_headless(std::span<char* const> args) {
  bool headless = false;
  std::optional<std::string> script;
  std::vector<std::string> files;
  // Options and files may come in any order; anything that does not start with a dash is collected
  // as a file.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--run") {
      // A second --run, or --run as the last argument, is refused.
      if (script || i + 1 == args.size()) throw UsageError("--run needs one SCRIPT");
      script = args[++i];
    } else if (arg.starts_with("-")) {
      throw UsageError("unknown option " + std::string(arg));
    } else {
      files.emplace_back(arg);
    }
  }
  // The checks run in this order so the message names the first thing missing: neither option,
  // then --headless, then --run, then the file count; --headless --run s.lua a b fails on the
  // last.
  if (!headless && !script) throw UsageError("no action given");
  // The host has no window yet, so a script runs headless only.
  if (!headless) throw UsageError("--run needs --headless");
  if (!script) throw UsageError("--headless needs --run SCRIPT");
  if (files.size() != 1) throw UsageError("--run SCRIPT needs one workbook FILE");
  return {.action = Command::Action::headless_run, .fd = -1, .script = std::move(*script), .file = files.front()};
}

}  // namespace

Command parse_command_line(std::span<char* const> args) {
  if (args.empty()) throw UsageError("no action given");
  const std::string_view first = args[0];
  if (first == "--help" || first == "-h") {
    // Help stands alone; an empty Command is help, the default action.
    if (args.size() != 1) throw UsageError("--help takes no other options");
    return {};
  }
  // Only the first argument is examined, so --headless --regserver goes to parse_headless, which
  // rejects --regserver as an unknown option.
  if (first == "--regserver" || first == "--unregserver" || first == automation::automation_fd_option)
    return parse_server_options(args);
  return parse_headless(args);
}

}  // namespace sheethost::app
