// qbys(m): the divisors of m, as the factorisation search reads them.
#pragma once

#include <cstdint>

#include "automation/variant.h"

namespace vek {

class romvek;

// A variant holding an array of variants (one column, rows from 0): slot 0
// empty; slot 1 the Integer 1; then every divisor of m from 2 to m/2
// ascending, each as Long; then m as Long; then at least one empty slot, so a
// reader that walks up to the first empty slot stops inside the array.
// qbys(1) lists only 1; a negative m lists 1 and m; qbys(0) is Empty (no
// array).
//   qbys(12) -> 1, 2, 3, 4, 6, 12 in slots 1 to 6, slot 7 empty
// Takes time proportional to the square root of m.
automation::Variant qbys(romvek& self, std::int32_t m);

}  // namespace vek
