// The working data one call of the inequality tool shares with its
// combination routines: the worksheet, the counters of boundary rows and of
// answer lines, and the unknown's name. A boundary row is three cells: the
// relation code (4: the unknown lies below the value, 7: above), the value,
// and the inclusion flag (2: the value itself belongs to the solution).
#pragma once

#include <string>

#include "core/host_worksheet.h"
#include "core/vb_integer.h"

namespace vek {

struct InequalityRun {
  host::Worksheet sheet;  // the "budengshi" worksheet
  VbInteger k;            // linear boundary rows written into N5:P9
  VbInteger m;            // quadratic boundary rows written into N21:P24, two per inequality
  VbInteger r;            // answer lines written into rows 5 to 7
  std::string unknown;    // the unknown's name, written into column G of each answer line
};

}  // namespace vek
