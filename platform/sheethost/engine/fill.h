// Writing over an area: one value, an array, or one formula entered in every
// cell with its relative references shifted as by filling.
#pragma once

#include <string_view>

#include "engine/a1_address.h"
#include "engine/value.h"

namespace engine {

class WorkbookModel;

// Writes a constant exactly as given (a text stays text; "" empties the cell).
// A scalar fills the area. An array puts element (i, j) into cell (i, j); an
// array of one row or one column repeats along the area, and cells beyond a
// larger array get #N/A. Throws ModelError for an array element that is an array.
void write_values(WorkbookModel& model, int sheet, const Area& area, const Value& v);

// Writes a text into every cell of the area as typed input: a formula is parsed
// once, at the top-left cell, and that one Formula is shared by every cell. With
// keep_text_cells, a cell whose number format is "@" takes the text as text.
// Throws FormulaSyntaxError (leaving every cell as it was).
void write_input(WorkbookModel& model, int sheet, const Area& area, std::string_view text, bool keep_text_cells);

}  // namespace engine
