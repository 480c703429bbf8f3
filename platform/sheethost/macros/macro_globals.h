// The functions every macro module sees besides Lua's own libraries.
#pragma once

#include <lua.hpp>

#include <functional>
#include <string_view>

namespace sheethost::macros {

using LineSink = std::function<void(std::string_view line)>;

// Sets print, MsgBox, CreateObject, GetObject, CVErr and IsError in the
// global table of `L`. print and MsgBox write to `sink`, which must outlive
// the state.
void open_macro_globals(lua_State* L, const LineSink* sink);

}  // namespace sheethost::macros
