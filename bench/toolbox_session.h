// The packed toolbox workbook opened in-process, as the host program opens
// it: its macros run, Workbook_Open creates the toolbox object from libvek.so,
// registered for the session in a class registry of its own. An edit made
// through `type` takes the whole way a pupil's does: the change event, the
// sheet's macro, jie and the tool, every write back to the sheet.
//
//   ToolboxSession session;
//   session.type("fangcheng", "B5", Variant("2x+3y=12"));
//   Variant answer = session.value("fangcheng", "H5");
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "automation/variant.h"

namespace sheethost::app {
class HostSession;
}

class ToolboxSession {
 public:
  // Throws automation::AutomationError (or std::runtime_error) with a message
  // when the library cannot be registered or the workbook cannot be opened.
  ToolboxSession();
  ~ToolboxSession();
  ToolboxSession(const ToolboxSession&) = delete;
  ToolboxSession& operator=(const ToolboxSession&) = delete;

  // Sets the Value of `cell` on `sheet`, as typing it does: the change macro runs.
  void type(std::string_view sheet, std::string_view cell, automation::Variant value);
  automation::Variant value(std::string_view sheet, std::string_view cell) const;

 private:
  automation::Variant range(std::string_view sheet, std::string_view cell) const;

  std::filesystem::path registry_directory_;
  std::unique_ptr<sheethost::app::HostSession> host_;
  automation::Variant workbook_;
};
