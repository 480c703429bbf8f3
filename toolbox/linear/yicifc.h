// yicifc: the linear-system tool of the "fangcheng" worksheet. Up to five
// equations typed in AC5:AC9 (texts read from Y5:Y9) are translated into
// formulas of the sheet's computation area (rows 55 to 59), whose own
// formulas decide linearity and the number of solutions; the labels and the
// solutions or the verdict "无解" / "无数个解" go into G5:H9, a solution that
// is not whole again in column I. A single equation that is not linear is
// solved as a quadratic (row 78, roots B80 and B81).
//
// "AA2" is the caller's mode flag: 1 (the graph tool) solves every time and
// keeps no history; 0 or empty (the sheet itself) solves only changed inputs
// and records them in the history B15:H19; any other number solves changed
// inputs without history.
#pragma once

namespace vek {

class romvek;

// Runs the tool on `self`'s bound fangchengsheet. Never changes EnableEvents
// or ScreenUpdating. Every failure becomes a message in "b10" and a normal
// return; nothing is raised unless writing that message fails.
void yicifc(romvek& self);

}  // namespace vek
