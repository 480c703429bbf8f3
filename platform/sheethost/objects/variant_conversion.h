// Cell values across the automation boundary: engine Value <-> Variant.
//
// Numbers travel as doubles, texts as UTF-8, Booleans as Booleans, error
// values as the spreadsheet's status codes (#N/A is 0x800A07FA), and blocks of
// cells as 2-D arrays indexed from 1. Coming in, every numeric kind becomes a
// number (a single keeps its binary value: 0.32f is 0.319999992847443), an
// object stands for its default member, and an array may have any bounds.
#pragma once

#include <optional>

#include "automation/variant.h"
#include "engine/value.h"

namespace sheethost::objects {

automation::ErrorValue to_error_value(engine::Error e);
// nullopt for a code that is none of the seven spreadsheet errors.
std::optional<engine::Error> to_engine_error(automation::ErrorValue e);

automation::Variant to_variant(const engine::Value& v);

// Raises AutomationError type_mismatch for a missing argument, Nothing, an
// unknown error code, or an array inside an array.
engine::Value to_value(const automation::Variant& v);

}  // namespace sheethost::objects
