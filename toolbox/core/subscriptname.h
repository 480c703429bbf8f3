// subscriptname: the digits of an unknown's name set in subscript in a label
// cell, so that the sheet shows x₁= for the text "x1=".
#pragma once

#include <cstdint>

#include "core/host_range.h"

namespace vek {

// Sets the `count` characters after the first one of the one-cell range
// `cell` (just written, beginning with an unknown's letter) in subscript; the
// rest of the cell keeps its font. Nothing happens when `count` is 0 or less.
// Raises what the host raises.
//
//   subscriptname(cell, 2);  // "a12=" shows a₁₂=
void subscriptname(const host::Range& cell, std::int32_t count);

}  // namespace vek
