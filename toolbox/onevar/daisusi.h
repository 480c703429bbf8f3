// daisusi: the expression tool of the "daishushi" worksheet. The pupil types
// an algebraic expression in up to five unknowns into D14 and the unknowns'
// values into B18:B22. When the expression has changed ("AA2", kept by the
// workbook, differs from the last run's copy in "AA1"), the tool writes its
// translation into K17, whose unknowns refer to B18 (first unknown) to B22,
// labels the unknowns in A18:A22 ("x1=", digits in subscript) and records
// the expression in the history B30:B34, E30:E34, H30:H34 (newest in B30).
// The host recalculates K17 whenever a value changes; an unchanged
// expression only recolours the value area.
#pragma once

namespace vek {

class romvek;

// The message in B23, and the text in K17, for a sixth distinct unknown.
inline constexpr const char* daisusi_too_many_unknowns = "对不起，超出5个未知数无效，";
inline constexpr const char* daisusi_too_many_unknowns_value = "超未知数无效";

// Runs the tool on `self`'s bound daishushisheet. Switches ScreenUpdating off
// when the expression has changed and leaves it so (daishushi switches it
// back on). Has no error trap: a translation the host rejects in K17, or any
// other failing host call, raises to the caller, leaving what was written.
void daisusi(romvek& self);

}  // namespace vek
