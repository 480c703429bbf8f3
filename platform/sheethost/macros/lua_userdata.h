// The userdata kinds of the binding, shared by its source files.
#pragma once

#include <lua.hpp>

#include <memory>

#include "automation/dispatch.h"
#include "lua_automation.h"

namespace sheethost::macros {

inline constexpr const char* object_metatable = "sheethost.AutomationObject";
inline constexpr const char* error_value_metatable = "sheethost.ErrorValue";

// The object held by the automation object userdata at `index`, or null when
// the value there is something else.
const std::shared_ptr<automation::Dispatch>* test_object(lua_State* L, int index);
// The error value userdata at `index`, or null.
const automation::ErrorValue* test_error_value(lua_State* L, int index);

void open_objects(lua_State* L, CallContext* context);
void open_error_values(lua_State* L);

}  // namespace sheethost::macros
