#include "macro_globals.h"

#include <stdexcept>
#include <string>

#include "automation/activation.h"
#include "automation/error.h"
#include "automation/running_objects.h"
#include "lua_automation.h"
#include "lua_boundary.h"

namespace sheethost::macros {

using automation::AutomationError;

namespace {

// Sends the string on top of the stack to the sink in upvalue 1.
int emit_line(lua_State* L) {
  const auto* sink = static_cast<const LineSink*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  (*sink)(std::string_view(text, size));
  return 0;
}

// print(...): the arguments as tostring shows them, separated by tabs. The
// line is built with Lua's buffer, since tostring may run a metamethod that
// raises.
int print(lua_State* L) {
  const int count = lua_gettop(L);
  luaL_Buffer line;
  luaL_buffinit(L, &line);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) luaL_addchar(&line, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&line);
  }
  luaL_pushresult(&line);
  return guarded<emit_line>(L);
}

// MsgBox(prompt, [buttons], [title]): with no one to answer, the prompt is
// printed and the answer is OK (1).
int msg_box(lua_State* L) {
  luaL_tolstring(L, 1, nullptr);
  guarded<emit_line>(L);
  lua_pushinteger(L, 1);
  return 1;
}

std::string_view string_argument(lua_State* L, int index, const char* usage) {
  if (lua_type(L, index) != LUA_TSTRING) throw std::invalid_argument(usage);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return {text, size};
}

std::string named_failure(std::string_view function, std::string_view prog_id, const AutomationError& e) {
  return std::string(function) + "(\"" + std::string(prog_id) + "\"): " + e.description();
}

int create_object(lua_State* L) {
  const std::string_view prog_id = string_argument(L, 1, "CreateObject needs a ProgID: CreateObject(\"vek.romvek\")");
  try {
    push_object(L, automation::create_object(prog_id));
  } catch (const AutomationError& e) {
    throw AutomationError(e.code(), named_failure("CreateObject", prog_id, e));
  }
  return 1;
}

// GetObject(nil, progid) as the macro language writes it, or GetObject(progid).
int get_object(lua_State* L) {
  const char* usage = "GetObject needs a ProgID: GetObject(nil, \"Excel.Application\")";
  int index = 1;
  if (lua_gettop(L) >= 2 && !lua_isnil(L, 2)) {
    if (!lua_isnil(L, 1) && !(lua_type(L, 1) == LUA_TSTRING && lua_rawlen(L, 1) == 0))
      throw std::invalid_argument("GetObject opens no files: pass nil as its first argument");
    index = 2;
  }
  const std::string_view prog_id = string_argument(L, index, usage);
  try {
    push_object(L, automation::get_active_object(prog_id));
  } catch (const AutomationError& e) {
    throw AutomationError(e.code(), named_failure("GetObject", prog_id, e));
  }
  return 1;
}

// CVErr(number): the error value of the macro language's error number
// (2007 is #DIV/0!, 2042 is #N/A).
int cv_err(lua_State* L) {
  int is_integer = 0;
  const lua_Integer number = lua_tointegerx(L, 1, &is_integer);
  if (!is_integer || number < 0 || number > 0xFFFF)
    throw std::invalid_argument("CVErr needs an error number from 0 to 65535");
  push_error_value(L, {automation::runtime_error_status(static_cast<std::uint16_t>(number))});
  return 1;
}

int is_error(lua_State* L) {
  lua_pushboolean(L, is_error_value(L, 1));
  return 1;
}

}  // namespace

void open_macro_globals(lua_State* L, const LineSink* sink) {
  static const luaL_Reg printing[] = {
      {"print", print},
      {"MsgBox", msg_box},
      {nullptr, nullptr},
  };
  static const luaL_Reg functions[] = {
      {"CreateObject", guarded<create_object>},
      {"GetObject", guarded<get_object>},
      {"CVErr", guarded<cv_err>},
      {"IsError", is_error},
      {nullptr, nullptr},
  };
  lua_pushglobaltable(L);
  lua_pushlightuserdata(L, const_cast<LineSink*>(sink));
  luaL_setfuncs(L, printing, 1);
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

}  // namespace sheethost::macros
