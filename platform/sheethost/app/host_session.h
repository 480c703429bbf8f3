// One host process's Application: created with the hooks the program needs
// (each opened workbook gets its macros, a macro's failure is reported on
// standard error as "module:line: message") and announced in the
// running-object table as "Excel.Application", so that code loaded into the
// host finds it with GetObject.
//
// The session ends by closing every workbook without saving (nothing is
// asked) and withdrawing the announcement; that also breaks the cycle
// between the Application and the macros of its workbooks.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/application.h"

namespace sheethost::app {

class HostSession {
 public:
  HostSession();
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  const std::shared_ptr<objects::Application>& application() const { return app_; }
  // Whether Quit has run (from a client, a macro or a script).
  bool quit_requested() const { return *quit_requested_; }

 private:
  std::shared_ptr<objects::Application> app_;
  std::shared_ptr<bool> quit_requested_ = std::make_shared<bool>(false);
  std::uint32_t registration_ = 0;
};

}  // namespace sheethost::app
