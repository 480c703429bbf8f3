// Character-level formatting of text constants: runs of characters that share a
// font, counted in Unicode code points.
#pragma once

#include <vector>

#include "engine/cell_style.h"

namespace engine {

struct TextRun {
  int length = 0;  // code points
  Font font;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Runs of one cell, covering its whole text in order. Empty means every
// character has the cell's font.
using TextRuns = std::vector<TextRun>;

// Applies `change` to the characters [start, start + length) (0-based, clipped
// to the text) of a text of `total` code points whose cell font is `base`.
// Neighbouring runs with equal fonts merge; runs all equal to `base` vanish.
void apply_font_change(TextRuns& runs, const Font& base, int total, int start, int length,
                       const FontChange& change);

// The font of the character at `position` (0-based).
const Font& font_at(const TextRuns& runs, const Font& base, int position);

}  // namespace engine
