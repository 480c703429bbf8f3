// The workbook file format: UTF-8 JSON, readable and writable by hand.
//
//   {
//     "format": "sheethost-workbook",           required
//     "version": 1,                             default 1; a newer version is refused
//     "styles": { "input": STYLE, ... },        named styles that cells refer to
//     "sheets": [ SHEET, ... ],                 in order
//     "names": [ NAME, ... ],
//     "palette": { "3": "#FF0000", ... },       only colours changed from the default
//     "macros": { "huaying": "-- Lua source", ... }   module name -> Lua source
//   }
//
// Every key but "format" may be left out, and so may every key inside that has
// a default; unknown keys are errors, so that a misspelt key is not silently
// ignored, and so is a key written twice in one object.
//
// SHEET
//   { "name": "huaying",                      required
//     "cell_styles": { ADDRESS: "input" | STYLE, ... },   applied before "cells"
//     "cells": { ADDRESS: CELL, ... },
//     "merged": [ "A1:C1", ... ],
//     "standard_column_width": 8.43,          characters; this is the default
//     "standard_row_height": 15,              points; this is the default
//     "column_widths": { "A": 3.5, "C:E": 12 },
//     "row_heights": { "1": 30, "4:6": 20 },
//     "hidden_columns": [ "F", "H:J" ],
//     "hidden_rows": [ 7, "20:25" ],
//     "protection": { "protected": true, "password": "..." },   both default off / ""
//     "controls": [ CONTROL, ... ],
//     "charts": [ CHART, ... ] }
//   Whether protection lets code write locked cells is not saved: a reopened
//   workbook starts without it, and its opening macro sets it again.
//
// ADDRESS is a cell ("B5") or an area ("B5:L5"). Entries apply in order, and an
// entry sets only what it names (content, style, runs), so a later entry can
// fill in a cell of an earlier styled area. An area entry gives every cell the
// same constant or style; a formula over an area is written at the top-left
// cell and filled, its relative references shifting ("B55:L55": "=B50*2" puts
// "=C50*2" in C55). An area covers at most 1048576 cells (a whole column). The
// saver gathers cells into such areas, styles into "cell_styles" and contents
// into "cells".
//
// CELL is a bare value or an object:
//   3.5, true, false                          a number, a Boolean
//   "text"                                    a text, exactly as written ("3" stays text)
//   "=A1*2"                                   a formula: a string starting with "=" and
//                                             something after it
//   { "number": 3 } { "boolean": true } { "text": "=" } { "error": "#N/A" }
//   { "formula": "=A1*2" }                    at most one of these five,
//     "style": "input" | STYLE,               a named style or one written in place
//     "runs": [ RUN, ... ] }                  only beside "text"
//   The saver writes the bare form wherever it means the same.
//
// STYLE: { "number_format": "General", "locked": true, "font": FONT }, each
// field defaulting to the value shown.
// FONT: { "name": "Calibri", "size": 11, "bold": false, "italic": false,
//         "color": "automatic", "subscript": false, "superscript": false }
//   Defaults as shown, except that in a run they default to the cell's font.
//   COLOR is a palette index 1..56, "automatic" or "none".
// RUN: { "length": 2, "font": FONT }: characters counted in Unicode code
//   points; the runs of a cell cover its text exactly.
//
// CONTROL: { "name": "OptionButton1", "kind": "option_button" | "check_box",
//            "caption": "", "value": false, "group": "", "placement": PLACEMENT }
// PLACEMENT: { "left": 0, "top": 0, "width": 0, "height": 0 } in points.
// CHART: { "name": "", "placement": PLACEMENT, "series": [ SERIES, ... ],
//          "x_axis": AXIS, "y_axis": AXIS }
// SERIES: { "name": "", "x_values": "=tuxiang!$A$2:$A$50", "y_values": "...",
//           "border_color": COLOR, "marker_background_color": COLOR,
//           "marker_foreground_color": COLOR }   colours default to "automatic"
// AXIS: { "minimum": -10, "maximum": 10 }, each omitted when automatic.
//
// NAME: { "name": "x", "formula": "=tuxiang!$A2", "active": "tuxiang!B2",
//         "scope": "tuxiang" }
//   The formula reads as if typed with the active cell selected, so a relative
//   reference follows whichever cell uses the name. "active" defaults to A1 of
//   the scope sheet, or of the first sheet; its sheet part defaults the same
//   way. "scope" (a sheet name) is left out for a name of the whole workbook.
//
// Errors name where they are: "sheet 'fangcheng', cell B5: the formula
// \"=1+\" does not parse: ...".
//
// Readable sources of a workbook (what `pack-workbook` reads) are a directory
//   workbook.json           the format above, usually without "macros"
//   macros/<module>.lua     one macro module each, named by the file name
// or a workbook.json plus module files named on the command line. A module
// may be given once only, in the JSON or as a file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/workbook.h"

namespace sheethost::file {

inline constexpr std::string_view format_name = "sheethost-workbook";
inline constexpr int format_version = 1;

// The workbook as JSON text. Throws WorkbookFileError(invalid_content) when a
// text of the workbook is not valid UTF-8.
std::string workbook_to_json(engine::Workbook& book);

// A new workbook read from JSON text. Throws WorkbookFileError:
// not_a_workbook, unsupported_version or invalid_content.
std::unique_ptr<engine::Workbook> workbook_from_json(std::string_view text);

}  // namespace sheethost::file
