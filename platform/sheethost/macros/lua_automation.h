// Automation objects and values in Lua.
//
// An object is a userdata:
//   obj.Name            reads a property that takes no arguments; for a method,
//                       or a property that needs arguments, it is a function
//   obj:Name(a, b)      calls it (obj.Name(a, b) works too)
//   obj.Name = v        writes a property
//   obj:Name(a, {K = v}) a final table with string keys passes named arguments
//   obj(a, b)           the object's default member (coll("x") is coll.Item("x"));
//                       for an object read as parent.Name, parent:Name(a, b)
//                       reads Name with those arguments
// Objects that do not report their members' shapes are read as late binding
// does: a property read first, a function when the read needs arguments.
//
// Values: empty and missing are nil; 16- and 32-bit integers, and doubles
// holding a whole number in the 32-bit range, are Lua integers (so "B" .. row
// reads "B5"), other numbers Lua floats; texts are strings; Booleans are
// Booleans; error values are userdata whose tostring is "#N/A", "#DIV/0!" ...
// and that compare equal by code; arrays are tables of rows indexed from 1
// (empty cells are nil; the table's metatable field "columns" keeps the
// width, so trailing empty cells survive a round trip); Nothing is nil. Back
// from Lua, integers in the 32-bit range become int32, other numbers double,
// and a table of rows (or a flat list, one row) becomes an array. Functions
// and coroutines are not passed.
#pragma once

#include <lua.hpp>

#include <memory>

#include "automation/dispatch.h"

namespace sheethost::macros {

// Who is calling out: while Lua code waits for an automation call, the object
// may call back into Lua (an event handler runs while the macro that fired it
// is still on the stack). The callback must run on the thread that made the
// call, which the binding records here.
struct CallContext {
  lua_State* calling_thread = nullptr;
};

// Installs the metatables in `L` (and in every coroutine of it). `context`,
// when given, is kept up to date during outgoing calls and must outlive the
// state.
void open_automation(lua_State* L, CallContext* context = nullptr);

// Pushes the Lua value of `v`. Raises only Lua memory errors.
void push_variant(lua_State* L, const automation::Variant& v);

// The variant of the Lua value at `index` (nil is Empty, also as an argument:
// optional parameters are left out by naming the ones given). Throws
// std::invalid_argument for a value automation cannot carry (a function, a
// table with string keys, a table of tables of tables ...).
automation::Variant to_variant(lua_State* L, int index);

// Pushes an automation object; Nothing is nil.
void push_object(lua_State* L, std::shared_ptr<automation::Dispatch> object);

// The error value userdata for `e`.
void push_error_value(lua_State* L, automation::ErrorValue e);
// True when the value at `index` is an error value userdata.
bool is_error_value(lua_State* L, int index);

}  // namespace sheethost::macros
