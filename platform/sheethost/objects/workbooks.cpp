/*
 * Gives automation access to the Application's list of open workbooks. item() finds one by name or
 * by 1-based number, and both the default member and other objects use it. Open passes the path,
 * the ReadOnly flag and the password on to Application::open_file, and ignores the other
 * arguments.
 */
#include "objects/workbooks.h"

#include "automation/conversion.h"
#include "objects/application.h"
#include "objects/names.h"

namespace sheethost::objects {

// A text index is always treated as a name, never converted to a number, so "2" looks for a
// workbook named 2. Names are compared with same_name.
std::shared_ptr<Workbook> Workbooks::item(const Application& app, const Variant& index) {
  const auto& books = app.workbooks();
  if (index.kind() == Variant::Kind::text) {
    for (const auto& book : books)
      if (same_name(book->name(), index.as_text())) return book;
    fail(subscript_out_of_range, "no open workbook is named '" + index.as_text() + "'");
  }
  const std::int32_t n = automation::to_int32(index);
  // Numbers count from 1. Example: with two workbooks open, 3 raises error 9 and 2 gives books[1].
  if (n < 1 || static_cast<std::size_t>(n) > books.size())
    fail(subscript_out_of_range, "workbook " + std::to_string(n) + " is not open; " + std::to_string(books.size()) +
                                     " workbooks are");
  return books[static_cast<std::size_t>(n - 1)];
}

const automation::MemberTable<Workbooks>& Workbooks::members() {
  using W = Workbooks;
  static const automation::MemberTable<Workbooks> table{
      member<W>("Item(Index)", automation::dispid_value, get,
                [](W& w, const Args& a) -> Variant { return item(*w.app_, a[0]); }),
      member<W>("Count", 1, get,
                [](W& w, const Args&) -> Variant { return static_cast<std::int32_t>(w.app_->workbooks().size()); }),
      member<W>("Open(Filename, [UpdateLinks], [ReadOnly], [Format], [Password], [WriteResPassword], "
                "[IgnoreReadOnlyRecommended], [Origin], [Delimiter], [Editable], [Notify], [Converter], "
                "[AddToMru], [Local], [CorruptLoad])",
                2, method, [](W& w, const Args& a) -> Variant {
                  const std::string path = automation::to_text(a[0]);
                  // ReadOnly is the third argument and Password the fifth; a ReadOnly left out
                  // means a writable workbook.
                  const bool read_only = a.given(2) && automation::to_bool(a[2]);
                  const std::string password = a.given(4) ? automation::to_text(a[4]) : std::string();
                  return w.app_->open_file(path, password, read_only);
                }),
  };
  return table;
}

}  // namespace sheethost::objects
