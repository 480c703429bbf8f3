#include "onevar/qbys.h"

#include <vector>

namespace vek {

automation::Variant qbys(romvek&, std::int32_t m) {
  if (m == 0) return {};
  // Divisors pair up around the square root: the small ones ascending, then
  // their partners descending give all of them in order.
  std::vector<std::int32_t> small;
  std::vector<std::int32_t> partners;
  for (std::int32_t i = 2; m > 1 && i <= m / i; ++i) {
    if (m % i != 0) continue;
    small.push_back(i);
    if (i != m / i) partners.push_back(m / i);
  }
  const std::size_t listed = 1 + small.size() + partners.size() + (m != 1 ? 1 : 0);
  // Slot 0 and at least one slot after the list stay empty.
  automation::Array slots(listed + 2, 1, 0, 0);
  std::int32_t next = 1;
  slots.at(next++, 0) = std::int16_t{1};
  for (std::int32_t d : small) slots.at(next++, 0) = d;
  for (auto it = partners.rbegin(); it != partners.rend(); ++it) slots.at(next++, 0) = *it;
  if (m != 1) slots.at(next, 0) = m;
  return slots;
}

}  // namespace vek
