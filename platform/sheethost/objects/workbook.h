// Workbook: one open workbook file over an engine workbook.
//
// Members: Worksheets([Index]), Name, FullName, Save, SaveAs(Filename,
// [FileFormat], [Password]), Close([SaveChanges], [Filename]), Colors(Index)
// (the palette colour as the macro language's &HBBGGRR, read and written).
//
// The engine workbook lives as long as this object, even after Close, because
// a macro may close its own workbook while the engine is still on the stack;
// a closed workbook's objects raise "disconnected" when used.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/workbook.h"
#include "objects/host_object.h"
#include "objects/macro_runner.h"

namespace sheethost::objects {

class Application;

// Where a workbook came from and how it is saved.
struct WorkbookFile {
  std::string full_name;  // the file's path, or a bare name for a workbook never saved
  std::string password;   // Save seals the file with it; empty: a plain file
  bool read_only = false;
};

class Workbook final : public HostObject<Workbook>, public std::enable_shared_from_this<Workbook> {
 public:
  static constexpr std::string_view class_name = "Workbook";
  static const automation::MemberTable<Workbook>& members();

  Workbook(std::weak_ptr<Application> app, std::unique_ptr<engine::Workbook> model, WorkbookFile file);

  // Both raise AutomationError disconnected once the workbook is closed (or
  // its application has gone).
  engine::Workbook& model();
  std::shared_ptr<Application> application();

  const std::string& full_name() const { return file_.full_name; }
  std::string name() const;  // the file name without its folder
  bool is_open() const { return open_; }

  int active_sheet() const { return active_sheet_; }
  void set_active_sheet(int index) { active_sheet_ = index; }

  const std::shared_ptr<MacroRunner>& runner() const { return runner_; }
  void set_runner(std::shared_ptr<MacroRunner> runner) { runner_ = std::move(runner); }

  // Dispatch ids for the functions of sheet modules called by name
  // (sheet.jxms): stable for the workbook, so a cached id keeps working.
  DispId macro_id(std::string_view function);
  // The function of a macro id; null for an id that is not one.
  const std::string* macro_name(DispId id) const;

  void save();
  // Without a password the workbook keeps the one it has.
  void save_as(const std::string& path, const std::optional<std::string>& password);
  // Drops the macro runner and disconnects the workbook's objects; the
  // Application forgets it.
  void mark_closed();

 private:
  std::weak_ptr<Application> app_;
  std::unique_ptr<engine::Workbook> model_;
  WorkbookFile file_;
  bool open_ = true;
  int active_sheet_ = 0;
  std::shared_ptr<MacroRunner> runner_;
  std::vector<std::string> macro_names_;
};

// A sheet of an open workbook, what Worksheet, Range and the objects on a
// sheet hold.
struct SheetRef {
  std::shared_ptr<Workbook> book;
  int index = 0;

  engine::Sheet& sheet() const { return book->model().sheet(index); }
  std::shared_ptr<Application> application() const { return book->application(); }
  bool operator==(const SheetRef& other) const { return book == other.book && index == other.index; }
};

}  // namespace sheethost::objects
