// Worksheet_Change: after every change of a sheet's cells (by a write, clear,
// paste, sort or goal seek, whoever made it) and while EnableEvents is True,
// the sheet module's Worksheet_Change(target) runs with a Range of the changed
// cells. An operation that changes cells in several steps holds a ChangeBatch,
// so its macro hears of it once, with the operation's whole target.
#pragma once

#include <memory>
#include <vector>

#include "engine/a1_address.h"
#include "objects/workbook.h"

namespace sheethost::objects {

class ChangeEvents {
 public:
  explicit ChangeEvents(Application& app) : app_(app) {}

  // What the engine's change observer calls.
  void cells_changed(const std::shared_ptr<Workbook>& book, int sheet, const engine::Area& area);

 private:
  friend class ChangeBatch;
  struct Change {
    std::weak_ptr<Workbook> book;
    int sheet = 0;
    engine::Area area;
  };

  void fire(const std::shared_ptr<Workbook>& book, int sheet, std::vector<engine::Area> areas);
  void flush(const SheetRef& declared, const std::vector<engine::Area>& declared_areas);

  Application& app_;
  int batch_depth_ = 0;
  std::vector<Change> pending_;
};

// Collects the changes made while it lives and fires them when the outermost
// batch ends: a changed sheet that is `target`'s fires with `areas`, any other
// with the areas that changed. discard() drops them (an operation undone).
class ChangeBatch {
 public:
  ChangeBatch(const SheetRef& target, std::vector<engine::Area> areas);
  ~ChangeBatch();
  ChangeBatch(const ChangeBatch&) = delete;
  ChangeBatch& operator=(const ChangeBatch&) = delete;

  void discard();

 private:
  std::shared_ptr<Application> app_;
  SheetRef target_;
  std::vector<engine::Area> areas_;
  std::size_t first_pending_ = 0;
};

}  // namespace sheethost::objects
