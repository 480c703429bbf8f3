// seekroot: the root search of the one-unknown equation tool. The host's goal
// seek does the numerics on the formula in "x1" of the "fangcheng" sheet,
// whose unknown is the cell "y1"; seekroot chooses the start values and
// judges each outcome.
//
// The first seek starts from 0.2. A seek that ends with |x1| below 0.001
// leaves its root in "y1". After one that ends on a number further from 0
// (a miss), the next start is (-2)^(-Int(power)); after one that ends on an
// error value the search restarts from 0 and, until the formula is a number at
// the start, walks (-2)^(-Int(power)), (-2)^(Int(power)), ... (from power 0:
// 1, 1, -0.5, -2, 0.25, 4, ...); power grows by 0.5 per start value and is
// never reset. A seek from that 0 which again ends on an
// error value counts as a miss too, so every search ends: after ten misses or
// when power passes 20, "y1" reads "找不到解".
#pragma once

#include "core/host_application.h"

namespace vek {

// Runs the search on `sheet` (the bound fangchengsheet), whose "x1" holds the
// translated formula. The first host error continues the search from 0; a
// second one is raised to the caller.
void seekroot(const host::Application& app, const host::Worksheet& sheet);

// What "y1" reads when no start value leads to a root.
inline constexpr const char* no_root_found = "找不到解";

}  // namespace vek
