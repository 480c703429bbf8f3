// The host's command line:
//   sheethost --headless --run SCRIPT FILE   run a script against a workbook
//   sheethost --automation-fd N              serve a client (how CreateObject starts it)
//   sheethost --regserver | --unregserver    (un)register as "Excel.Application"
//   sheethost --help
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sheethost::app {

struct Command {
  enum class Action { help, register_server, unregister_server, serve, headless_run };
  Action action = Action::help;
  int fd = -1;         // serve: the channel's descriptor
  std::string script;  // headless_run
  std::string file;    // headless_run
};

// Bad usage: an unknown option, a missing or extra argument.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads argv without argv[0]. Raises UsageError.
Command parse_command_line(std::span<char* const> args);

// What --help prints.
extern const std::string_view usage_text;

}  // namespace sheethost::app
