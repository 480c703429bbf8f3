// The workbook model of the spreadsheet engine: named sheets of cells holding
// constants or formulas, with styles and rich text, defined names, and the
// host's range operations (fill, copy and paste, sort, goal seek). The object
// model and the file format build on this header alone.
//
// Values are recalculated on demand: a write marks what depends on it out of
// date, and a read evaluates what it needs. A formula on a cycle of references
// reads as #REF!. Rows and columns are 1-based; arrays are 0-based.
//
// Misuse (a bad sheet, a wrong shape, an invalid name) throws ModelError; a
// refused formula text throws FormulaSyntaxError and leaves the cells as they
// were.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/a1_address.h"
#include "engine/cell_style.h"
#include "engine/model_error.h"
#include "engine/palette.h"
#include "engine/rich_text.h"
#include "engine/sheet_objects.h"
#include "engine/value.h"

namespace engine {

class WorkbookModel;
struct ClipboardData;

// A cell of a workbook.
struct CellRef {
  int sheet = 0;
  CellPos cell;
};

enum class SortOrder { ascending = 1, descending = 2 };
enum class SortOrientation { top_to_bottom = 1, left_to_right = 2 };

struct SortKey {
  int index = 0;  // the sheet column (top to bottom) or row (left to right) holding the key
  SortOrder order = SortOrder::ascending;
};

// Keys in priority order, one to three. Ascending order is numbers < text <
// FALSE < TRUE < errors (all equal); blank cells come last in both directions.
// Text ignores case unless match_case, which puts lower case first. Stable.
struct SortSpec {
  std::vector<SortKey> keys;
  bool header = false;  // the first row (column) stays in place
  bool match_case = false;
  SortOrientation orientation = SortOrientation::top_to_bottom;
};

// Copied cells, held until pasted (any number of times).
class Clipboard {
 public:
  bool empty() const { return !data_; }
  int sheet() const;
  Area source() const;

 private:
  friend class Sheet;
  std::shared_ptr<const ClipboardData> data_;
};

// One non-empty cell, for saving.
struct CellRecord {
  CellPos cell;
  bool is_formula = false;
  std::string formula;  // the formula text at this cell, when is_formula
  Value constant;       // otherwise the constant (empty for a style-only cell)
  const CellStyle* style = nullptr;
  const TextRuns* runs = nullptr;  // null when the cell has none
};

// One defined name, for saving: defining it again with the same arguments
// restores it.
struct NameRecord {
  std::string name;
  int scope = -1;        // -1 for the workbook, else the sheet index
  std::string formula;   // the formula text at the active cell, "=Sheet1!A1^3"
  CellRef active;
};

class Sheet {
 public:
  int index() const { return index_; }
  const std::string& name() const;

  // Writing. Every write fires the workbook's change observer once.
  //
  // Stores a constant exactly as given; "" and an empty value empty the cell.
  // An array throws ModelError.
  void set_value(CellPos cell, const Value& v);
  // A scalar fills the area; an array puts element (i, j) in cell (i, j),
  // repeating a one-row or one-column array, #N/A beyond a larger array.
  void set_values(const Area& area, const Value& v);
  // "=..." is a formula (a lone "=" stays text); any other text is typed input:
  // numbers, TRUE/FALSE and error literals become those, the rest stays text.
  // Over an area, the formula is parsed once at the top-left cell and shared,
  // relative references shifting as by filling ("=b50*2" over B55:L55 puts
  // "=C50*2" in C55).
  void set_formula(CellPos cell, std::string_view text);
  void set_formula(const Area& area, std::string_view text);
  // What typing does: as set_formula, except that a cell formatted "@" keeps the
  // text as text.
  void enter(CellPos cell, std::string_view text);
  // Removes constants, formulas and character runs; styles stay.
  void clear_contents(const Area& area);

  // Reading.
  Value value(CellPos cell);
  Value values(const Area& area);  // an Array of the area's shape
  // The formula text at the cell ("=C50*2"), a constant's text, "" when empty.
  std::string formula(CellPos cell) const;
  bool has_formula(CellPos cell) const;
  // The displayed text in the cell's number format.
  std::string text(CellPos cell);

  // Styles.
  CellStyle style(CellPos cell) const;
  void set_style(const Area& area, const CellStyle& style);
  void set_number_format(const Area& area, const std::string& format);
  void set_locked(const Area& area, bool locked);
  // Changes the font of whole cells, character runs included.
  void set_font(const Area& area, const FontChange& change);

  // Character formatting of a text constant, start counted from 1 in Unicode
  // code points, length clipped to the text. On any other cell, start 1 changes
  // the whole cell's font and a later start does nothing.
  void set_characters_font(CellPos cell, int start, int length, const FontChange& change);
  Font character_font(CellPos cell, int position) const;
  TextRuns runs(CellPos cell) const;  // empty when the cell has none
  // For loading: runs that cover exactly the text of a text constant (else
  // ModelError), or none.
  void set_runs(CellPos cell, TextRuns runs);

  // Range operations.
  Clipboard copy(const Area& area);
  // Pastes everything: formulas (relative references move with the
  // destination), constants, styles and runs. The target is an area of the
  // copied size or its top-left cell.
  void paste(const Clipboard& clipboard, const Area& target);
  void paste_values(const Clipboard& clipboard, const Area& target);
  void sort(const Area& area, const SortSpec& spec);

  // The rectangle of cells with content (first.row == 0 when there is none).
  Area used_area() const;
  // Every cell that has content, a style other than the default, or runs. The
  // record's pointers are valid during the call; visit must not change this
  // workbook.
  void for_each_cell(const std::function<void(const CellRecord&)>& visit) const;

  SheetObjects& objects();
  const SheetObjects& objects() const;

 private:
  friend class Workbook;
  Sheet(WorkbookModel& model, int index) : model_(&model), index_(index) {}
  void changed(const Area& area);

  WorkbookModel* model_;
  int index_;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Appends a sheet. Names are unique ignoring case, 1 to 31 characters, none
  // of : \ / ? * [ ]. Sheets are never reordered, so indexes stay valid.
  Sheet& add_sheet(std::string_view name);
  int sheet_count() const;
  Sheet& sheet(int index);
  const Sheet& sheet(int index) const;
  Sheet& sheet(std::string_view name);  // ignoring case; throws ModelError
  int sheet_index(std::string_view name) const;  // -1 when there is none

  // Defines (or redefines) a name for the workbook (scope -1) or one sheet. The
  // formula ("=Sheet1!A1^3", the "=" optional) is read as if typed in `active`:
  // its relative references apply from whichever cell uses the name.
  void define_name(std::string_view name, std::string_view formula, int scope, CellRef active);
  bool remove_name(std::string_view name, int scope);
  std::vector<NameRecord> names() const;

  // Changes `changing` until the formula in `target` is within 0.001 of goal,
  // in at most 100 iterations; returns whether it got there. The changing cell
  // is left at the best point found. Throws ModelError when target holds no
  // formula or changing holds a formula.
  bool goal_seek(CellRef target, double goal, CellRef changing);

  // Recalculates every formula from scratch.
  void recalculate_all();

  Palette& palette();
  // Macro modules: module name -> Lua source.
  std::map<std::string, std::string>& macro_modules();

  // Called after every change of cells by a write, clear, paste, sort or goal
  // seek (never by recalculation), with the sheet and the area changed.
  void set_change_observer(std::function<void(int sheet, const Area& area)> observer);

 private:
  std::unique_ptr<WorkbookModel> model_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
};

}  // namespace engine
