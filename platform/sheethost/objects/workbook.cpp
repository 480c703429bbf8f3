/*
 * Wraps one open engine workbook together with the file it came from. It exposes Worksheets, Name,
 * FullName, Save, SaveAs, Close and the colour palette to automation through a static member
 * table. model() and application() are the gates every member passes through: model() raises once
 * mark_closed has run, and application() raises once the Application is gone. save and save_as
 * write through file::save and keep file_ up to date. The workbook also hands out dispatch ids for
 * sheet-module functions, which stay stable for its lifetime.
 */
#include "objects/workbook.h"

#include <filesystem>

#include "automation/conversion.h"
#include "file/workbook_file.h"
#include "objects/application.h"
#include "objects/worksheets.h"
#include "objects/worksheet.h"

namespace sheethost::objects {

using automation::AutomationError;
namespace codes = automation::codes;

namespace {
// Dispatch ids of sheet-module functions: this base plus the name's place.
constexpr DispId first_macro_id = 0x20000;
}  // namespace

Workbook::Workbook(std::weak_ptr<Application> app, std::unique_ptr<engine::Workbook> model, WorkbookFile file)
    : app_(std::move(app)), model_(std::move(model)), file_(std::move(file)) {}

// Every member reaching the engine through here is what makes a closed workbook's objects raise
// "disconnected", while model_ itself stays alive.
engine::Workbook& Workbook::model() {
  if (!open_) throw AutomationError(codes::disconnected, "the workbook '" + name() + "' has been closed");
  return *model_;
}

// Only a weak reference is held, so the Application may already be destroyed.
std::shared_ptr<Application> Workbook::application() {
  std::shared_ptr<Application> app = app_.lock();
  if (!app) throw AutomationError(codes::disconnected, "the application has gone");
  return app;
}

std::string Workbook::name() const { return std::filesystem::path(file_.full_name).filename().string(); }

// Linear search with exact comparison. A new name is appended, so the list only grows and ids are
// never reused. Example: the first name asked for gets 0x20000, the next new one 0x20001, and
// asking for the first again gives 0x20000.
DispId Workbook::macro_id(std::string_view function) {
  for (std::size_t i = 0; i < macro_names_.size(); ++i)
    if (macro_names_[i] == function) return first_macro_id + static_cast<DispId>(i);
  macro_names_.emplace_back(function);
  return first_macro_id + static_cast<DispId>(macro_names_.size() - 1);
}

const std::string* Workbook::macro_name(DispId id) const {
  // Ids below the base or past the last recorded name are not macro ids.
  if (id < first_macro_id || static_cast<std::size_t>(id - first_macro_id) >= macro_names_.size()) return nullptr;
  return &macro_names_[static_cast<std::size_t>(id - first_macro_id)];
}

void Workbook::save() {
  // A bare name with no folder marks a workbook that has never been saved, so there is no path to
  // write to.
  if (file_.read_only) fail("the workbook '" + name() + "' was opened read-only; use SaveAs");
  if (!std::filesystem::path(file_.full_name).has_parent_path())
    fail("the workbook '" + name() + "' has never been saved; use SaveAs");
  file::save(model(), file_.full_name, file_.password);
}

void Workbook::save_as(const std::string& path, const std::optional<std::string>& password) {
  // The path is made absolute and normalised, so FullName and name() stay meaningful whatever the
  // working folder was.
  const std::string full = std::filesystem::absolute(path).lexically_normal().string();
  const std::string sealing = password.value_or(file_.password);
  // The file is written before file_ is replaced, so if file::save throws the workbook keeps its
  // old name and password. A successful SaveAs also clears read-only.
  file::save(model(), full, sealing);
  file_ = {full, sealing, false};
}

void Workbook::mark_closed() {
  // Clearing open_ makes model() raise from now on. Dropping the runner releases the macro engine
  // for this workbook.
  open_ = false;
  runner_.reset();
}

namespace {

Variant read_worksheets(Workbook& b, const Args& a) {
  const auto self = b.shared_from_this();
  if (a.given(0)) return Worksheets::item(self, a[0]);
  // Called only for its check, so asking a closed workbook for its Worksheets collection raises at
  // once instead of later.
  b.model();
  return std::make_shared<Worksheets>(self);
}

Variant read_name(Workbook& b, const Args&) { return b.name(); }
Variant read_full_name(Workbook& b, const Args&) { return b.full_name(); }

Variant save_member(Workbook& b, const Args&) {
  b.save();
  return {};
}

// SaveAs(Filename, [FileFormat], [Password]): the host has one file format, so
// FileFormat is accepted and has no effect.
Variant save_as_member(Workbook& b, const Args& a) {
  // a[1] (FileFormat) is never read; the password is the third argument.
  b.save_as(automation::to_text(a[0]), a.given(2) ? std::optional(automation::to_text(a[2])) : std::nullopt);
  return {};
}

// Close([SaveChanges], [Filename], [RouteWorkbook]): nothing is asked, so
// changes are kept only when SaveChanges is True.
Variant close(Workbook& b, const Args& a) {
  // With SaveChanges True, a Filename saves to that path and otherwise Save runs, which can still
  // refuse for a read-only or never-saved book. The workbook is closed through the Application in
  // every case.
  if (a.given(0) && automation::to_bool(a[0])) {
    if (a.given(1))
      b.save_as(automation::to_text(a[1]), std::nullopt);
    else
      b.save();
  }
  b.application()->close(b);
  return {};
}

std::int32_t palette_slot(const Variant& index) {
  const std::int32_t i = automation::to_int32(index);
  // Accepts slots 1 through engine::Palette::size; the message gives that range as 1 to 56.
  if (i < 1 || i > engine::Palette::size) fail("colour " + std::to_string(i) + " is not in the palette (1 to 56)");
  return i;
}

// Colours travel as the macro language writes them, &HBBGGRR; the palette
// holds 0xRRGGBB.
std::uint32_t swap_red_blue(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

Variant read_color(Workbook& b, const Args& a) {
  return static_cast<std::int32_t>(swap_red_blue(b.model().palette().color(palette_slot(a[0]))));
}

Variant write_color(Workbook& b, const Args& a) {
  const std::int32_t slot = palette_slot(a[0]);
  // a.value() is the assigned right-hand side of the property put.
  const std::int32_t color = automation::to_int32(a.value());
  if (color < 0 || color > 0xFFFFFF) fail("a colour is a number from 0 to &HFFFFFF");
  b.model().palette().set_color(slot, swap_red_blue(static_cast<std::uint32_t>(color)));
  return {};
}

}  // namespace

const automation::MemberTable<Workbook>& Workbook::members() {
  using B = Workbook;
  // Colors is listed twice under id 7, once for reading and once for writing.
  static const automation::MemberTable<Workbook> table{
      member<B>("Worksheets([Index])", 1, get, &read_worksheets),
      member<B>("Name", 2, get, &read_name),
      member<B>("FullName", 3, get, &read_full_name),
      member<B>("Save", 4, method, &save_member),
      member<B>("SaveAs(Filename, [FileFormat], [Password])", 5, method, &save_as_member),
      member<B>("Close([SaveChanges], [Filename], [RouteWorkbook])", 6, method, &close),
      member<B>("Colors(Index)", 7, get, &read_color),
      member<B>("Colors(Index)", 7, put, &write_color),
  };
  return table;
}

}  // namespace sheethost::objects
