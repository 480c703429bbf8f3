// The boundary between Lua and C++. Lua raises errors with longjmp, which must
// not cross C++ frames that own resources; C++ exceptions must not cross Lua's
// frames. Each C function given to Lua runs its body through guarded(): an
// exception thrown by the body becomes a Lua error, raised only after the
// body's frame (and every C++ object in it) is gone.
//
// A body must not itself raise Lua errors while it holds C++ objects: it uses
// the raw, non-raising API (lua_rawget, luaL_testudata ...) and throws instead.
#pragma once

#include <lua.hpp>

namespace sheethost::macros {

// The text of a caught exception, kept in a trivially destructible buffer so
// that lua_error may jump over the frame that holds it.
struct ErrorText {
  char text[1024];
};

// Runs body(L) and returns its result count; on an exception returns -1 with
// its message in `message`.
int run_body(lua_State* L, lua_CFunction body, ErrorText& message) noexcept;

// Raises a Lua error "chunk:line: message", positioned at the Lua code that
// called the current C function.
int raise_error(lua_State* L, const ErrorText& message);

template <lua_CFunction Body>
int guarded(lua_State* L) {
  ErrorText message;
  const int results = run_body(L, Body, message);
  if (results >= 0) return results;
  return raise_error(L, message);
}

}  // namespace sheethost::macros
