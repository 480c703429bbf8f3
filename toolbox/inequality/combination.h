// Combining the boundary rows of a system of inequalities into at most three
// answer lines (rows 5 to 7, columns D to I), joined by "或", or into the
// whole answer "无解" in H5. The host sorts the rows by value and the
// workbook turns the sequence of relation codes into pattern numbers (K3, L3,
// L2, M3, J25, J26) that tell whether the half-lines meet.
#pragma once

#include "inequality/inequality_run.h"

namespace vek {

// How combine ended: with the answer lines written, or with "无解" written into
// H5 because the system has no solution, after which the caller goes straight
// to formatting the answer.
enum class Combined { lines_written, no_solution };

// Copies N5:P9 and N21:P24 into K5:M9 and K21:M24 and runs intersect once per
// piece of the quadratic rows.
Combined combine(InequalityRun& run);

// Intersects the boundary rows in K5:M18: writes one answer line in row 5 + r
// and increases r, or counts a run without solution in K4. Clears K5:M20.
void intersect(InequalityRun& run);

// Sorts K5:M18 by value descending, then flag ascending, then code ascending.
void sortbounds(const host::Worksheet& sheet);

// Sorts K21:M24 by value descending, then code descending.
void sortquad(const host::Worksheet& sheet);

// Copies the last pair of K21:M24 that runs from an upper to a lower bound
// after the linear rows and intersects.
void pickpair(InequalityRun& run);

}  // namespace vek
