// budengshi: the inequality tool of the "budengshi" worksheet. One
// inequality, or a system of up to five (at most two of them quadratic), in
// one unknown, typed into B5:B9 and read as texts from Y5:Y9. Each inequality
// is translated into the formula "left side - (right side)" and evaluated by
// the sheet at the sample values of row 50: row 55 decides whether it is
// linear and gives its zero, row 78 its square coefficient, zeros and
// discriminant. The tool turns that into boundary rows (N5:P9 linear, N21:P24
// quadratic) and combines them into at most three answer lines in D5:I7, or
// the whole answer "无解" or "全体实数" in H5.
//
// AB5:AB9 keeps the inputs (AC5:AC9) of the last solving run: unchanged
// inputs only recolour the answer. The last fifteen inequalities are kept in
// B12:B16, E12:E16 and I12:I16, newest first.
#pragma once

namespace vek {

class romvek;

// Runs the tool on `self`'s bound budengshisheet. Switches EnableEvents off
// for the run and on again at its end. Every failure of an inequality becomes
// a message in "b10" naming it and a normal return; nothing is raised unless
// the host fails to take that message.
void budengshi(romvek& self);

}  // namespace vek
