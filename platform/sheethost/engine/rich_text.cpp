/*
 * Edits and reads the per-character font runs of a text cell. apply_font_change turns an empty run
 * list into one run of the base font. It cuts the runs at the clipped start and end, changes the
 * pieces in between, and then merges equal neighbours, so its result never holds two adjacent runs
 * with one font. font_at walks the same running lengths.
 */
#include "engine/rich_text.h"

#include <algorithm>

namespace engine {

void apply_font_change(TextRuns& runs, const Font& base, int total, int start, int length,
                       const FontChange& change) {
  start = std::clamp(start, 0, total);
  // Example: total 10, start 3, length 4 gives [3, 7). Empty runs become {10, base}, which splits
  // into pieces of 3, 4 and 3, and only the 4 piece changes.
  const int end = std::clamp(start + std::max(length, 0), start, total);
  if (start == end) return;
  if (runs.empty()) runs.push_back({total, base});

  // Split at start and end, then change the runs in between.
  TextRuns split;
  int position = 0;
  for (const TextRun& run : runs) {
    const int run_end = position + run.length;
    int cut = position;
    for (int boundary : {start, end}) {
      if (boundary > cut && boundary < run_end) {
        split.push_back({boundary - cut, run.font});
        cut = boundary;
      }
    }
    split.push_back({run_end - cut, run.font});
    position = run_end;
  }
  position = 0;
  for (TextRun& run : split) {
    if (position >= start && position < end) change.apply_to(run.font);
    position += run.length;
  }

  runs.clear();
  for (TextRun& run : split) {
    if (!runs.empty() && runs.back().font == run.font)
      runs.back().length += run.length;
    else
      runs.push_back(std::move(run));
  }
  if (runs.size() == 1 && runs.front().font == base) runs.clear();
}

const Font& font_at(const TextRuns& runs, const Font& base, int position) {
  int end = 0;
  for (const TextRun& run : runs) {
    end += run.length;
    if (position < end) return run.font;
  }
  // Positions at or past the covered length, and every position when runs is empty, fall back to
  // base.
  return base;
}

}  // namespace engine
