// Conversions between variant kinds, as late-bound calls apply them to their
// arguments: empty is 0, "" or False; True is -1; numeric text converts;
// floating values round half to even into integers; an object converts
// through its default member (dispatch id 0).
#pragma once

#include <cstdint>
#include <string>

#include "automation/variant.h"

namespace automation {

// Each raises AutomationError type_mismatch when the value has no such
// reading (an error value, an array, a missing argument, non-numeric text)
// and overflow when it does not fit.
double to_double(const Variant& v);
std::int32_t to_int32(const Variant& v);
std::int16_t to_int16(const Variant& v);
bool to_bool(const Variant& v);
// Numbers with up to 15 significant digits ("0.1", "1E+15"), True/False.
std::string to_text(const Variant& v);

}  // namespace automation
