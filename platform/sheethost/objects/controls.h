// Control: a form control embedded in a sheet, an option button or a check
// box, reached as a member of its worksheet by name (sheet.CheckBox1).
//
// Members: Value (the default member), Name, Caption. Value reads True or
// False. It accepts True/False and also the spreadsheet's checked 1 and
// unchecked -4146 (and the macro language's True, -1), so a client written for
// either convention sets it right; a client comparing with 1 should compare
// with True instead. Turning an option button on turns off the others of its
// group (the controls of the sheet with the same group name).
#pragma once

#include <cstddef>

#include "objects/host_object.h"
#include "objects/workbook.h"

namespace sheethost::objects {

class Control final : public HostObject<Control> {
 public:
  static constexpr std::string_view class_name = "Control";
  static const automation::MemberTable<Control>& members();

  Control(SheetRef sheet, std::size_t index) : sheet_(std::move(sheet)), index_(index) {}

  // Raises 1004 when the control has gone.
  engine::FormControl& control() const;
  void set_value(bool on);

 private:
  SheetRef sheet_;
  std::size_t index_;
};

}  // namespace sheethost::objects
