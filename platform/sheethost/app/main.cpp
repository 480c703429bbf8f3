// sheethost: the spreadsheet host. See command_line.h for how it is started.
#include <exception>
#include <iostream>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/host_class.h"
#include "app/password_input.h"
#include "app/serve_client.h"
#include "automation/class_id.h"
#include "automation/error.h"
#include "automation/local_server.h"
#include "automation/registry.h"

namespace {

using sheethost::app::Command;

// Turns the parsed action into the exit status. read_password runs as an argument, so the password
// is read before the headless run starts.
int run(const Command& command) {
  using namespace sheethost::app;
  const automation::ClassId class_id = automation::ClassId::parse(host_class_id);
  switch (command.action) {
    case Command::Action::help: std::cout << usage_text; return 0;
    case Command::Action::register_server: automation::register_local_server(class_id, host_prog_id); return 0;
    case Command::Action::unregister_server: automation::unregister_class(class_id); return 0;
    case Command::Action::serve: return serve_client(command.fd);
    case Command::Action::headless_run: return run_headless(command.script, command.file, read_password(command.file));
  }
  // Reached only when the action holds a value outside the enumerators; it exits with the usage
  // status.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  try {
    // argv[0] is skipped and the span covers the argc - 1 arguments. A UsageError prints its
    // message and the usage text, then exits with status 2.
    command = sheethost::app::parse_command_line({argv + 1, static_cast<std::size_t>(argc - 1)});
  } catch (const sheethost::app::UsageError& e) {
    std::cerr << "sheethost: " << e.what() << "\n" << sheethost::app::usage_text;
    return 2;
  }
  try {
    return run(command);
  } catch (const automation::AutomationError& e) {
    std::cerr << "sheethost: " << e.description() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "sheethost: " << e.what() << std::endl;
  }
  return 1;
}
