// Variants to Lua values and back, and the error value userdata.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "lua_automation.h"
#include "lua_boundary.h"
#include "lua_userdata.h"

namespace sheethost::macros {

using automation::Array;
using automation::ErrorValue;
using automation::Variant;

namespace {

// A table passed as an array is allocated cell by cell, so a stray huge key
// ({[1e9] = 1}) must not ask for gigabytes.
constexpr std::size_t max_array_cells = std::size_t{1} << 22;

// Example: 5.0 pushes the integer 5, while 2.5 and 3e9 stay floats; the range test runs before the
// cast to lua_Integer.
void push_number(lua_State* L, double d) {
  // Whole numbers read as integers, so that "B" .. r.Row is "B5", not "B5.0".
  if (d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max() &&
      d == std::trunc(d))
    lua_pushinteger(L, static_cast<lua_Integer>(d));
  else
    lua_pushnumber(L, d);
}

// A row's trailing empty cells are nils that no table length sees, so the
// table of rows keeps its width in its metatable ("columns"); without it,
// r1.Value = r2.Value would write a narrower array.
constexpr const char* columns_field = "columns";

// Builds a table of rows, each indexed from 1; cells are stored row by row, so zero-based cell (1,
// 2) of a 2 by 3 array is cells()[1 * 3 + 2], that is 5.
void push_array(lua_State* L, const Array& a) {
  lua_checkstack(L, 4);
  lua_createtable(L, static_cast<int>(a.rows()), 0);
  // The metatable carries the width, so a row such as {1, nil} read back still gives two columns.
  lua_createtable(L, 0, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(a.cols()));
  lua_setfield(L, -2, columns_field);
  lua_setmetatable(L, -2);
  for (std::size_t r = 0; r < a.rows(); ++r) {
    lua_createtable(L, static_cast<int>(a.cols()), 0);
    for (std::size_t c = 0; c < a.cols(); ++c) {
      push_variant(L, a.cells()[r * a.cols() + c]);
      lua_rawseti(L, -2, static_cast<lua_Integer>(c + 1));
    }
    lua_rawseti(L, -2, static_cast<lua_Integer>(r + 1));
  }
}

[[noreturn]] void refuse(const std::string& why) { throw std::invalid_argument(why); }

// The largest key of the table at `index`, whose keys must all be positive
// integers (nil items between them are empty cells).
std::size_t extent(lua_State* L, int index) {
  // Walks every key with lua_next; `index` must be absolute because the walk pushes keys and
  // values. An empty table gives 0.
  lua_Integer largest = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    int is_integer = 0;
    // Non-number keys count as not integer; float keys such as 2.5 also fail lua_tointegerx, so
    // both are refused.
    const lua_Integer key = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &is_integer) : 0;
    if (!is_integer || key < 1) {
      lua_pop(L, 1);
      refuse("a table passed as an array may only have integer keys from 1 (a table with string keys passes "
             "named arguments, and only as the last argument of a call)");
    }
    if (key > largest) largest = key;
  }
  // Example: {[1e9] = 1} reports 1000000000, above 2^22, and is refused before any cell is
  // allocated.
  if (static_cast<std::uint64_t>(largest) > max_array_cells) refuse("a table passed as an array is too large");
  return static_cast<std::size_t>(largest);
}

Variant cell_value(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TTABLE) refuse("an array item cannot be a table (arrays have two dimensions)");
  return to_variant(L, index);
}

// A table of rows ({{1, 2}, {3, 4}}) or a flat list ({1, 2, 3}: one row).
Variant table_to_array(lua_State* L, int index) {
  lua_checkstack(L, 6);
  // First pass: decides between rows and a flat list and finds the widest row; nil entries count
  // as neither. Example: {{1, 2}, {3}} gives count 2, cols 2.
  const std::size_t count = extent(L, index);
  if (count == 0) refuse("an empty table is not an array");
  bool rows = false;
  bool items = false;
  std::size_t cols = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    const int type = lua_rawgeti(L, index, static_cast<lua_Integer>(i));
    if (type == LUA_TTABLE) {
      rows = true;
      cols = std::max(cols, extent(L, lua_absindex(L, -1)));
    } else if (type != LUA_TNIL) {
      items = true;
    }
    lua_pop(L, 1);
  }
  if (rows && items) refuse("a table passed as an array mixes rows (tables) and items");
  // The columns field can only widen the result; a value that is not a positive integer within the
  // cell limit is ignored.
  if (rows && lua_getmetatable(L, index)) {
    lua_pushstring(L, columns_field);
    lua_rawget(L, -2);
    int is_integer = 0;
    const lua_Integer width = lua_tointegerx(L, -1, &is_integer);
    if (is_integer && width > 0 && static_cast<std::uint64_t>(width) <= max_array_cells)
      cols = std::max(cols, static_cast<std::size_t>(width));
    // Pops the field value and the metatable; nothing was pushed when the table has none.
    lua_pop(L, 2);
  }
  // Flat list: one row as wide as the largest key, so {1, nil, 3} becomes 1 by 3 with an Empty
  // middle cell.
  if (!rows) {
    Array a(1, count);
    for (std::size_t i = 1; i <= count; ++i) {
      lua_rawgeti(L, index, static_cast<lua_Integer>(i));
      // Array::at is called with positions from 1, matching the Lua keys.
      a.at(1, static_cast<std::int64_t>(i)) = cell_value(L, -1);
      lua_pop(L, 1);
    }
    return Variant(std::move(a));
  }
  // Reached only with rows, e.g. {{}} without a columns field, where no row has an item.
  if (cols == 0) refuse("an array needs at least one item");
  if (count * cols > max_array_cells) refuse("a table passed as an array is too large");
  Array a(count, cols);
  for (std::size_t r = 1; r <= count; ++r) {
    // Nil rows are skipped and keep the cells the array was built with; a short row reads nil,
    // hence Empty, past its end.
    if (lua_rawgeti(L, index, static_cast<lua_Integer>(r)) == LUA_TTABLE) {
      for (std::size_t c = 1; c <= cols; ++c) {
        lua_rawgeti(L, -1, static_cast<lua_Integer>(c));
        a.at(static_cast<std::int64_t>(r), static_cast<std::int64_t>(c)) = cell_value(L, -1);
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  return Variant(std::move(a));
}

int error_value_tostring(lua_State* L) {
  const ErrorValue* e = test_error_value(L, 1);
  // Thrown rather than raised, so guarded turns it into a Lua error after this frame returns.
  if (!e) throw std::invalid_argument("not an error value");
  const std::string text = automation::error_value_text(*e);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int error_value_eq(lua_State* L) {
  const ErrorValue* a = test_error_value(L, 1);
  const ErrorValue* b = test_error_value(L, 2);
  lua_pushboolean(L, a && b && *a == *b);
  return 1;
}

}  // namespace

void push_variant(lua_State* L, const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::empty:
    case Variant::Kind::missing:
      lua_pushnil(L);
      return;
    case Variant::Kind::int16:
      lua_pushinteger(L, v.as_int16());
      return;
    case Variant::Kind::int32:
      lua_pushinteger(L, v.as_int32());
      return;
    case Variant::Kind::float32:
      push_number(L, v.as_float());
      return;
    case Variant::Kind::float64:
      push_number(L, v.as_double());
      return;
    case Variant::Kind::boolean:
      lua_pushboolean(L, v.as_bool());
      return;
    case Variant::Kind::text:
      lua_pushlstring(L, v.as_text().data(), v.as_text().size());
      return;
    case Variant::Kind::error:
      push_error_value(L, v.as_error());
      return;
    case Variant::Kind::array:
      push_array(L, v.as_array());
      return;
    case Variant::Kind::object:
      push_object(L, v.as_object());
      return;
  }
}

Variant to_variant(lua_State* L, int index) {
  // Made absolute so that the table walks below, which push values, still find the argument.
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return Variant();
    case LUA_TBOOLEAN:
      return Variant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      // Lua integers outside the 32-bit range, such as 3000000000, become doubles; floats stay
      // doubles even when whole, so 2.0 from Lua is not turned into int32.
      if (lua_isinteger(L, index)) {
        const lua_Integer i = lua_tointeger(L, index);
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
          return Variant(static_cast<std::int32_t>(i));
        return Variant(static_cast<double>(i));
      }
      return Variant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      return Variant(std::string(text, size));
    }
    case LUA_TUSERDATA:
      // Objects are tried before error values; any other userdata is refused, and refuse never
      // returns, so control cannot fall into the table case.
      if (const auto* object = test_object(L, index)) return Variant(*object);
      if (const ErrorValue* e = test_error_value(L, index)) return Variant(*e);
      refuse("this userdata is not an automation object or an error value");
    case LUA_TTABLE:
      return table_to_array(L, index);
    default:
      refuse(std::string("cannot pass a ") + luaL_typename(L, index) + " to an automation object");
  }
}

void push_error_value(lua_State* L, ErrorValue e) {
  new (lua_newuserdatauv(L, sizeof(ErrorValue), 0)) ErrorValue(e);
  // The metatable is looked up by name, so open_error_values must have run in this state first.
  luaL_setmetatable(L, error_value_metatable);
}

bool is_error_value(lua_State* L, int index) { return test_error_value(L, index) != nullptr; }

const ErrorValue* test_error_value(lua_State* L, int index) {
  // luaL_testudata returns null for a non-matching value instead of raising, as bodies must not
  // raise.
  return static_cast<const ErrorValue*>(luaL_testudata(L, index, error_value_metatable));
}

void open_error_values(lua_State* L) {
  static const luaL_Reg methods[] = {
      {"__tostring", guarded<error_value_tostring>},
      {"__eq", guarded<error_value_eq>},
      {nullptr, nullptr},
  };
  luaL_newmetatable(L, error_value_metatable);
  luaL_setfuncs(L, methods, 0);
  lua_pop(L, 1);
}

}  // namespace sheethost::macros
