// fangcheng: the tool of the "fangcheng" worksheet. It first lets yicifc
// solve the sheet's linear system (with "AA2" = 0: changed inputs only, with
// history), then solves the one-unknown equation typed in B12 when its
// request key "aa3" differs from the last one, kept in "aa1": the text of
// Y12 is translated with its unknown as "y1" into the formula of "x1",
// seekroot finds a zero there, "g12" gets the label ("x=", digits of the name
// in subscript) and the equation joins the history B15:H19, newest in B15.
//
// Messages go into "b13": a second unknown ("y1" then reads "超未知数无效")
// or an input the host rejects. While the search runs "e12" reads "请稍后！".
#pragma once

namespace vek {

class romvek;

// Runs the tool on `self`'s bound fangchengsheet, switching the host's
// events off for the run and on at its end. Reaches yicifc through self's own
// interface. A failure becomes the message in "b13" and a normal return; only
// a failure to activate the sheet, or one while recovering from a failure, is
// raised (events then stay off).
void fangcheng(romvek& self);

}  // namespace vek
