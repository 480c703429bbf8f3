#include "app/host_session.h"

#include <iostream>

#include "app/host_class.h"
#include "app/workbook_macros.h"
#include "automation/running_objects.h"

namespace sheethost::app {

namespace {

void print_failure(const objects::MacroFailure& failure) {
  // The runner's message already reads "module:line: message"; a failure
  // outside any module (macros that would not load) names the workbook.
  if (failure.module.empty())
    std::cerr << failure.workbook << ": " << failure.message << std::endl;
  else
    std::cerr << failure.message << std::endl;
}

}  // namespace

HostSession::HostSession() : app_(objects::Application::create()) {
  app_->set_macro_runner_factory(workbook_macros_factory(app_));
  app_->set_macro_failure_handler(print_failure);
  app_->set_quit_handler([flag = quit_requested_] { *flag = true; });
  registration_ = automation::register_active(host_prog_id, app_);
}

HostSession::~HostSession() {
  automation::revoke_active(registration_);
  app_->quit();
}

}  // namespace sheethost::app
