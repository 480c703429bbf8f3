// What a local server executable needs: its command line
//   --automation-fd N   serve a client over descriptor N (see serve())
//   --regserver         record this executable in the class registry
//   --unregserver       remove it
// and its registration.
#pragma once

#include <span>
#include <string_view>

#include "automation/class_id.h"

namespace automation {

struct ServerCommandLine {
  enum class Action { none, serve, register_server, unregister_server };
  Action action = Action::none;
  int fd = -1;  // the channel's descriptor when action is serve
};

// Reads the options above from argv (argv[0] excluded); other arguments are
// the program's own and are skipped. Raises AutomationError invalid_argument
// for a bad descriptor.
ServerCommandLine parse_server_command_line(std::span<char* const> args);

// Records `class_id` and `prog_id` as a local server at this executable's
// absolute path (/proc/self/exe).
void register_local_server(const ClassId& class_id, std::string_view prog_id);

}  // namespace automation
