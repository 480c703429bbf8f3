// WorksheetFunction: the sheet's functions called from code, over Ranges and
// values, by the engine's own function bodies so that the results are the
// cells' results.
//
// Members: CountA(...), Count(...), IsNumber(Arg1), IsError(Arg1),
// Substitute(Arg1, Arg2, Arg3, [Arg4]). Where the sheet function gives an
// error value the call raises 1004 instead (IsNumber and IsError never give
// one).
#pragma once

#include "objects/host_object.h"

namespace sheethost::objects {

class WorksheetFunction final : public HostObject<WorksheetFunction> {
 public:
  static constexpr std::string_view class_name = "WorksheetFunction";
  static const automation::MemberTable<WorksheetFunction>& members();
};

}  // namespace sheethost::objects
