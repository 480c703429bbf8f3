/*
 * Reads and writes a sheet's form controls by their place in its control list. Every handler goes
 * through control(), which looks the index up again on each call. The Value put converts its
 * argument with to_checked, and set_value then applies the option-button grouping.
 */
#include "objects/controls.h"

#include "automation/conversion.h"

namespace sheethost::objects {

engine::FormControl& Control::control() const {
  auto& controls = sheet_.sheet().objects().controls;
  // The index is checked on every call, so a Control whose index now lies past the end of the list
  // raises 1004 instead of reading out of bounds.
  if (index_ >= controls.size()) fail("the control no longer exists");
  return controls[index_];
}

void Control::set_value(bool on) {
  engine::FormControl& self = control();
  self.value = on;
  // Only turning an option button on touches other controls; turning off, or any check box,
  // changes this control alone. The controls cleared are the sheet's option buttons whose group
  // name equals this one's, compared exactly.
  if (!on || self.kind != engine::FormControl::Kind::option_button) return;
  for (engine::FormControl& other : sheet_.sheet().objects().controls)
    if (&other != &self && other.kind == self.kind && other.group_name == self.group_name) other.value = false;
}

namespace {

constexpr double checked = 1;       // xlOn
constexpr double unchecked = -4146;  // xlOff

bool to_checked(const Variant& v) {
  if (v.kind() == Variant::Kind::boolean) return v.as_bool();
  const double d = automation::to_double(v);
  // Both 1 and -1 count as checked, and both -4146 and 0 as unchecked; any other number, such as
  // 2, raises 1004.
  if (d == checked || d == -1) return true;
  if (d == unchecked || d == 0) return false;
  fail("a control's Value is True or False (or 1 checked, -4146 unchecked)");
}

}  // namespace

const automation::MemberTable<Control>& Control::members() {
  static const automation::MemberTable<Control> table{
      member<Control>("Value", automation::dispid_value, get,
                      [](Control& c, const Args&) -> Variant { return c.control().value; }),
      member<Control>("Value", automation::dispid_value, put,
                      [](Control& c, const Args& a) -> Variant {
                        c.set_value(to_checked(a.value()));
                        return {};
                      }),
      member<Control>("Name", 1, get, [](Control& c, const Args&) -> Variant { return c.control().name; }),
      member<Control>("Caption", 2, get, [](Control& c, const Args&) -> Variant { return c.control().caption; }),
      member<Control>("Caption", 2, put,
                      [](Control& c, const Args& a) -> Variant {
                        c.control().caption = automation::to_text(a.value());
                        return {};
                      }),
  };
  return table;
}

}  // namespace sheethost::objects
