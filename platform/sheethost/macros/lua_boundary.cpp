/*
 * Turns C++ exceptions into Lua errors in two steps: run_body catches and copies the message, and
 * raise_error raises it after the body's frame is gone.
 */
#include "lua_boundary.h"

#include <cstring>
#include <exception>

namespace sheethost::macros {

namespace {

void copy_text(ErrorText& message, const char* text) {
  // strncpy leaves a cut text unterminated, so the last byte is set.
  const std::size_t room = sizeof message.text - 1;
  std::strncpy(message.text, text, room);
  message.text[room] = '\0';
}

}  // namespace

int run_body(lua_State* L, lua_CFunction body, ErrorText& message) noexcept {
  try {
    return body(L);
  } catch (const std::exception& e) {
    copy_text(message, e.what());
  } catch (...) {
    copy_text(message, "unknown C++ exception");
  }
  return -1;
}

int raise_error(lua_State* L, const ErrorText& message) {
  luaL_where(L, 1);
  lua_pushstring(L, message.text);
  lua_concat(L, 2);
  return lua_error(L);
}

}  // namespace sheethost::macros
