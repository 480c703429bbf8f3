/*
 * Turns a local server's argv into one action, and registers the running executable as a local
 * server. parse_server_command_line scans every argument, so a later action option replaces an
 * earlier one, and only the descriptor option takes the next argument as its value.
 * register_local_server resolves /proc/self/exe and hands a local-kind record to register_class.
 */
#include "automation/local_server.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "automation/activation.h"
#include "automation/error.h"
#include "automation/registry.h"

namespace automation {

ServerCommandLine parse_server_command_line(std::span<char* const> args) {
  ServerCommandLine command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--regserver") {
      command.action = ServerCommandLine::Action::register_server;
    } else if (arg == "--unregserver") {
      command.action = ServerCommandLine::Action::unregister_server;
    } else if (arg == automation_fd_option) {
      // When the option is last, value stays empty, so from_chars fails and the error shows an
      // empty string instead of reading past argv.
      const std::string_view value = i + 1 < args.size() ? std::string_view(args[++i]) : std::string_view();
      int fd = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
      // Rejects partial and negative numbers: "12x" stops parsing at 'x', so end falls short of
      // the value's end, and "-3" parses but fails fd < 0.
      if (error != std::errc() || end != value.data() + value.size() || fd < 0)
        throw AutomationError(codes::invalid_argument,
                              std::string(automation_fd_option) + " needs a descriptor number, got \"" +
                                  std::string(value) + "\"");
      command.action = ServerCommandLine::Action::serve;
      command.fd = fd;
    }
  }
  return command;
}

void register_local_server(const ClassId& class_id, std::string_view prog_id) {
  std::error_code error;
  // The link's target is the executable's resolved path, which the registry requires to be
  // absolute.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw AutomationError(codes::failed, "cannot find this program's path: " + error.message());
  register_class({.class_id = class_id, .prog_id = std::string(prog_id), .kind = ServerKind::local, .path = self});
}

}  // namespace automation
