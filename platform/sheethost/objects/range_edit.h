// The Range members that rearrange cells: ClearContents, Copy, PasteSpecial,
// Sort and GoalSeek. Handlers of Range's member table.
#pragma once

#include "objects/range.h"

namespace sheethost::objects::range_edit {

Variant clear_contents(Range& r, const Args& a);
Variant copy(Range& r, const Args& a);
Variant paste_special(Range& r, const Args& a);
// Sort(Key1, Order1, Key2, Type, Order2, Key3, Order3, Header, OrderCustom,
//      MatchCase, Orientation, SortMethod, DataOption1..3)
Variant sort(Range& r, const Args& a);
Variant goal_seek(Range& r, const Args& a);

}  // namespace sheethost::objects::range_edit
