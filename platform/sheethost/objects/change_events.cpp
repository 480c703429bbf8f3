/*
 * Delivers Worksheet_Change to the sheet module of a changed sheet. cells_changed fires at once,
 * or queues the change in pending_ while a ChangeBatch is alive. Each batch increments
 * batch_depth_ and remembers where its changes start in pending_. When the outermost batch ends,
 * flush groups the queued changes by workbook and sheet, drops repeated areas and fires once per
 * group. fire runs the macro through Application::run_macro and reports failures.
 */
#include "objects/change_events.h"

#include <algorithm>
#include <array>
#include <utility>

#include "objects/application.h"
#include "objects/range.h"

namespace sheethost::objects {

namespace {
constexpr std::string_view change_macro = "Worksheet_Change";
}  // namespace

void ChangeEvents::cells_changed(const std::shared_ptr<Workbook>& book, int sheet, const engine::Area& area) {
  if (batch_depth_ > 0) {
    pending_.push_back({book, sheet, area});
    return;
  }
  fire(book, sheet, {area});
}

// Never throws: the change has happened, and whatever its macro does the
// operation that made it succeeds.
void ChangeEvents::fire(const std::shared_ptr<Workbook>& book, int sheet, std::vector<engine::Area> areas) {
  // EnableEvents is read when the event fires, so a change queued while events were on is dropped
  // if they are off at flush.
  if (!app_.enable_events() || !book->is_open()) return;
  const std::shared_ptr<MacroRunner> runner = book->runner();
  if (!runner) return;
  std::string module;
  try {
    module = book->model().sheet(sheet).name();
    // Sheets without the macro return here, before a Range is built.
    if (!runner->has_function(module, change_macro)) return;
    const std::array args{Variant(std::make_shared<Range>(SheetRef{book, sheet}, std::move(areas)))};
    const MacroOutcome out = app_.run_macro(book, module, change_macro, args);
    if (out.status == MacroOutcome::Status::failed)
      app_.report({book->name(), module, std::string(change_macro), out.message});
  } catch (const std::exception& e) {
    app_.report({book->name(), module, std::string(change_macro), e.what()});
  } catch (...) {
    app_.report({book->name(), module, std::string(change_macro), "unexpected failure"});
  }
}

void ChangeEvents::flush(const SheetRef& declared, const std::vector<engine::Area>& declared_areas) {
  struct Group {
    std::shared_ptr<Workbook> book;
    int sheet;
    std::vector<engine::Area> areas;
  };
  std::vector<Group> groups;
  try {
    // pending_ is emptied first, and the depth is already 0. Changes made by the fired macros
    // therefore fire at once instead of being queued again.
    for (const Change& change : std::exchange(pending_, {})) {
      std::shared_ptr<Workbook> book = change.book.lock();
      // Changes whose workbook has been freed are skipped.
      if (!book) continue;
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const Group& g) { return g.book == book && g.sheet == change.sheet; });
      if (group == groups.end()) {
        groups.push_back({std::move(book), change.sheet, {}});
        group = groups.end() - 1;
      }
      // Only identical areas are merged; overlapping but different areas are both kept.
      if (std::find(group->areas.begin(), group->areas.end(), change.area) == group->areas.end())
        group->areas.push_back(change.area);
    }
  } catch (...) {
    return;  // out of memory while grouping: the events are lost, the cells are right
  }
  for (Group& g : groups) {
    const bool is_declared = g.book == declared.book && g.sheet == declared.index;
    // The batch's target sheet fires with the areas the batch declared, not the ones collected.
    fire(g.book, g.sheet, is_declared ? declared_areas : std::move(g.areas));
  }
}

ChangeBatch::ChangeBatch(const SheetRef& target, std::vector<engine::Area> areas)
    : app_(target.application()), target_(target), areas_(std::move(areas)) {
  ChangeEvents& events = app_->events();
  // Marks where this batch's changes start so that discard leaves changes queued before it.
  first_pending_ = events.pending_.size();
  ++events.batch_depth_;
}

ChangeBatch::~ChangeBatch() {
  ChangeEvents& events = app_->events();
  // Only the outermost batch flushes; nested ones just leave the depth.
  if (--events.batch_depth_ == 0) events.flush(target_, areas_);
}

void ChangeBatch::discard() {
  ChangeEvents& events = app_->events();
  // Removes only the changes queued since this batch began.
  if (events.pending_.size() > first_pending_)
    events.pending_.erase(events.pending_.begin() + static_cast<std::ptrdiff_t>(first_pending_), events.pending_.end());
}

}  // namespace sheethost::objects
