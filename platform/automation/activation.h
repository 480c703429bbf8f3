// Creating objects by ProgID, as the macro language's CreateObject does: the
// class registry names the server, an in-process library is loaded into this
// process, a local server is started as a child process and reached through
// a proxy.
#pragma once

#include <memory>
#include <string_view>

#include "automation/dispatch.h"
#include "automation/registry.h"

namespace automation {

// A new object of the class registered under `prog_id` (letter case ignored).
// Raises AutomationError class_not_registered for an unknown ProgID,
// module_not_found / error_in_dll for a library that will not load or lacks
// its entry points, server_exec_failure for a server that will not start, or
// the server's own error.
std::shared_ptr<Dispatch> create_object(std::string_view prog_id);
std::shared_ptr<Dispatch> create_object(const ClassRecord& record);

// Unloads the in-process server libraries whose DllCanUnloadNow says no
// object of theirs is alive. Libraries otherwise stay loaded until exit.
void free_unused_libraries();

// A local server is started as
//   PATH --automation-fd N
// with its end of the channel open as descriptor N, standard input on
// /dev/null, in a session of its own (it outlives its client when it chooses
// to, see serve()). It must offer its object first.
inline constexpr std::string_view automation_fd_option = "--automation-fd";

}  // namespace automation
