/*
 * Sets characters 2 to count+1 of one cell in subscript; a count of 0 or less does nothing.
 */
#include "core/subscriptname.h"

namespace vek {

void subscriptname(const host::Range& cell, std::int32_t count) {
  if (count <= 0) return;
  cell.characters(2, count).font().set_subscript(true);
}

}  // namespace vek
