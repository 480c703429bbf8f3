// Automation objects as Lua userdata: member lookup with a small per-object
// cache, property reads and writes, method calls, the default member.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "lua_automation.h"
#include "lua_boundary.h"
#include "lua_userdata.h"

namespace sheethost::macros {

using automation::AutomationError;
using automation::DispId;
using automation::Dispatch;
using automation::InvokeKind;
using automation::MemberShape;
using automation::NamedArg;
using automation::Variant;
namespace codes = automation::codes;

namespace {

// Each object caches its last few member names. The names live in the
// object's user values, which keeps each string alive, so the address of its
// characters identifies it: equal short strings are one interned string in
// Lua, and a cache hit is a pointer comparison with no string built.
constexpr int cache_size = 4;
// User value slots: the object this one was read from, then per cache entry
// the name and the member's function (for callable members, made once).
constexpr int origin_slot = 1;
constexpr int name_slot(int entry) { return 2 + 2 * entry; }
constexpr int function_slot(int entry) { return 3 + 2 * entry; }
constexpr int user_value_count = 1 + 2 * cache_size;

struct CachedMember {
  const char* name = nullptr;
  DispId id = 0;
  MemberShape shape = MemberShape::unknown;
};

struct ObjectData {
  std::shared_ptr<Dispatch> object;
  // With an object in the origin slot: this object was read as origin.<member>,
  // so origin:<member>(args) reaches it as a call of this object.
  DispId origin_member = 0;
  std::array<CachedMember, cache_size> members{};
  int next_entry = 0;
};

ObjectData& object_at(lua_State* L, int index) {
  void* data = luaL_testudata(L, index, object_metatable);
  if (!data) throw std::invalid_argument("an automation object is expected here (use obj:Member(...))");
  return *static_cast<ObjectData*>(data);
}

// Marks `L` as the thread calling out for the duration of an automation call.
class OutgoingCall {
 public:
  explicit OutgoingCall(lua_State* L) : context_(*static_cast<CallContext**>(lua_getextraspace(L))) {
    if (!context_) return;
    saved_ = context_->calling_thread;
    context_->calling_thread = L;
  }
  ~OutgoingCall() {
    if (context_) context_->calling_thread = saved_;
  }
  OutgoingCall(const OutgoingCall&) = delete;
  OutgoingCall& operator=(const OutgoingCall&) = delete;

 private:
  CallContext* context_;
  lua_State* saved_ = nullptr;
};

struct CallArgs {
  std::vector<Variant> positional;
  std::vector<NamedArg> named;
};

// True for a table whose keys are all strings (an empty table too); raises for
// a table that mixes string keys with others.
bool is_named_table(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return false;
  bool strings = false;
  bool others = false;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    (lua_type(L, -1) == LUA_TSTRING ? strings : others) = true;
  }
  if (strings && others) throw std::invalid_argument("a table mixes named arguments (string keys) with array items");
  return !others;
}

// Arguments first..last; a final table with string keys gives named ones.
CallArgs collect_args(lua_State* L, int first, int last) {
  CallArgs args;
  lua_checkstack(L, 4);
  if (last >= first && is_named_table(L, last)) {
    lua_pushnil(L);
    while (lua_next(L, last)) {
      args.named.push_back({lua_tostring(L, -2), to_variant(L, -1)});
      lua_pop(L, 1);
    }
    // Table order varies from run to run; calls should not.
    std::sort(args.named.begin(), args.named.end(),
              [](const NamedArg& a, const NamedArg& b) { return a.name < b.name; });
    --last;
  }
  args.positional.reserve(static_cast<std::size_t>(std::max(0, last - first + 1)));
  for (int i = first; i <= last; ++i) args.positional.push_back(to_variant(L, i));
  return args;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The error of a failed call of member `name`, naming the member unless the
// description already starts with it ("Open: argument 'Filename' is not ...").
AutomationError naming_member(const AutomationError& e, std::string_view name) {
  const std::string& description = e.description();
  const bool named = description.size() > name.size() &&
                     equal_ignoring_case(std::string_view(description).substr(0, name.size()), name) &&
                     !std::isalnum(static_cast<unsigned char>(description[name.size()]));
  if (name.empty() || named) return e;
  return AutomationError(e.code(), std::string(name) + ": " + description);
}

// Calls the member; `name` names it in the error of a failed call.
Variant invoke(lua_State* L, Dispatch& object, DispId id, InvokeKind kind, const CallArgs& args,
               std::string_view name) {
  OutgoingCall outgoing(L);
  try {
    return object.invoke(id, kind, args.positional, args.named);
  } catch (const AutomationError& e) {
    throw naming_member(e, name);
  }
}

// The cache entry for the member named by the string at `key` of the object
// at `self`, asking the object on a miss.
int find_member(lua_State* L, int self, ObjectData& data, int key) {
  std::size_t size = 0;
  const char* name = lua_tolstring(L, key, &size);
  for (int entry = 0; entry < cache_size; ++entry)
    if (data.members[entry].name == name) return entry;
  DispId id = 0;
  MemberShape shape = MemberShape::unknown;
  {
    OutgoingCall outgoing(L);
    id = data.object->id_of_name(std::string_view(name, size));
    shape = data.object->member_shape(id);
  }
  const int entry = data.next_entry;
  data.next_entry = (entry + 1) % cache_size;
  data.members[entry] = {name, id, shape};
  lua_pushvalue(L, key);
  lua_setiuservalue(L, self, name_slot(entry));
  lua_pushnil(L);
  lua_setiuservalue(L, self, function_slot(entry));
  return entry;
}

// Whether cache entry `entry` still holds `name`: a nested macro run during a
// call may have reused it.
bool still_cached(const ObjectData& data, int entry, const char* name) { return data.members[entry].name == name; }

// A member's function: upvalues are the object, the dispatch id and the name.
int call_member(lua_State* L) {
  const int self = lua_upvalueindex(1);
  ObjectData& data = object_at(L, self);
  const auto id = static_cast<DispId>(lua_tointeger(L, lua_upvalueindex(2)));
  const int top = lua_gettop(L);
  const int first = top >= 1 && lua_rawequal(L, 1, self) ? 2 : 1;
  const CallArgs args = collect_args(L, first, top);
  std::size_t size = 0;
  const char* name = lua_tolstring(L, lua_upvalueindex(3), &size);
  const std::shared_ptr<Dispatch> object = data.object;
  push_variant(L, invoke(L, *object, id, InvokeKind::method, args, std::string_view(name, size)));
  return 1;
}

// Pushes the function of member `id` named by the string at `key`, reusing
// the one cached in `entry` while that entry still holds the name.
void push_member_function(lua_State* L, int self, ObjectData& data, int entry, DispId id, int key) {
  const char* name = lua_tostring(L, key);
  const bool cached = still_cached(data, entry, name);
  if (cached && lua_getiuservalue(L, self, function_slot(entry)) == LUA_TFUNCTION) return;
  if (cached) lua_pop(L, 1);
  lua_pushvalue(L, self);
  lua_pushinteger(L, id);
  lua_pushvalue(L, key);
  lua_pushcclosure(L, guarded<call_member>, 3);
  if (!cached) return;
  lua_pushvalue(L, -1);
  lua_setiuservalue(L, self, function_slot(entry));
}

// Pushes the result of reading member `id` of the object at `self`; an object
// remembers where it was read from.
void push_read_result(lua_State* L, int self, DispId id, const Variant& value) {
  push_variant(L, value);
  if (!value.is_object() || !value.as_object()) return;
  lua_pushvalue(L, self);
  lua_setiuservalue(L, -2, origin_slot);
  object_at(L, -1).origin_member = id;
}

// The read failed because the member wants arguments (or cannot be read).
bool needs_call(automation::Status code) {
  return code == codes::bad_param_count || code == codes::param_not_optional || code == codes::member_not_found;
}

void check_member_name(lua_State* L, int key) {
  if (lua_type(L, key) != LUA_TSTRING)
    throw std::invalid_argument("an automation object's members are named by strings");
}

// obj.Name
int object_index(lua_State* L) {
  ObjectData& data = object_at(L, 1);
  check_member_name(L, 2);
  const int entry = find_member(L, 1, data, 2);
  const CachedMember member = data.members[entry];
  if (member.shape == MemberShape::callable) {
    push_member_function(L, 1, data, entry, member.id, 2);
    return 1;
  }
  const std::shared_ptr<Dispatch> object = data.object;
  std::size_t size = 0;
  const char* name = lua_tolstring(L, 2, &size);
  Variant value;
  try {
    value = invoke(L, *object, member.id, InvokeKind::property_get, {}, {});
  } catch (const AutomationError& e) {
    if (member.shape != MemberShape::unknown || !needs_call(e.code())) throw naming_member(e, {name, size});
    // Late binding: a member that cannot be read bare is called.
    if (still_cached(data, entry, member.name)) data.members[entry].shape = MemberShape::callable;
    push_member_function(L, 1, data, entry, member.id, 2);
    return 1;
  }
  if (member.shape == MemberShape::unknown && still_cached(data, entry, member.name))
    data.members[entry].shape = MemberShape::property;
  push_read_result(L, 1, member.id, value);
  return 1;
}

// obj.Name = value
int object_newindex(lua_State* L) {
  ObjectData& data = object_at(L, 1);
  check_member_name(L, 2);
  const DispId id = data.members[find_member(L, 1, data, 2)].id;
  CallArgs args;
  args.positional.push_back(to_variant(L, 3));
  std::size_t size = 0;
  const char* name = lua_tolstring(L, 2, &size);
  const std::shared_ptr<Dispatch> object = data.object;
  invoke(L, *object, id, InvokeKind::property_put, args, std::string_view(name, size));
  return 0;
}

// obj(args): for an object read as origin.Name, origin.Name(args) when that
// member takes arguments (sheet:Cells(5, 8) with Cells([Row], [Column])),
// else the object's default member (coll("x") is coll.Item("x")).
int object_call(lua_State* L) {
  ObjectData& data = object_at(L, 1);
  const int top = lua_gettop(L);
  const int origin = top + 1;
  const bool has_origin = lua_getiuservalue(L, 1, origin_slot) == LUA_TUSERDATA;
  const int first = has_origin && top >= 2 && lua_rawequal(L, 2, origin) ? 3 : 2;
  const CallArgs args = collect_args(L, first, top);
  if (has_origin) {
    const std::shared_ptr<Dispatch> parent = object_at(L, origin).object;
    try {
      push_variant(L, invoke(L, *parent, data.origin_member, InvokeKind::property_get, args, {}));
      return 1;
    } catch (const AutomationError& e) {
      if (e.code() != codes::bad_param_count) throw;
    }
  }
  const std::shared_ptr<Dispatch> object = data.object;
  push_variant(L, invoke(L, *object, automation::dispid_value, InvokeKind::method, args, {}));
  return 1;
}

int object_eq(lua_State* L) {
  const auto* a = test_object(L, 1);
  const auto* b = test_object(L, 2);
  lua_pushboolean(L, a && b && a->get() == b->get());
  return 1;
}

int object_tostring(lua_State* L) {
  lua_pushfstring(L, "automation object: %p", static_cast<const void*>(object_at(L, 1).object.get()));
  return 1;
}

int object_gc(lua_State* L) {
  if (void* data = luaL_testudata(L, 1, object_metatable)) static_cast<ObjectData*>(data)->~ObjectData();
  return 0;
}

}  // namespace

const std::shared_ptr<Dispatch>* test_object(lua_State* L, int index) {
  void* data = luaL_testudata(L, index, object_metatable);
  return data ? &static_cast<ObjectData*>(data)->object : nullptr;
}

void push_object(lua_State* L, std::shared_ptr<Dispatch> object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  new (lua_newuserdatauv(L, sizeof(ObjectData), user_value_count)) ObjectData{std::move(object)};
  luaL_setmetatable(L, object_metatable);
}

void open_objects(lua_State* L, CallContext* context) {
  *static_cast<CallContext**>(lua_getextraspace(L)) = context;
  static const luaL_Reg methods[] = {
      {"__index", guarded<object_index>},
      {"__newindex", guarded<object_newindex>},
      {"__call", guarded<object_call>},
      {"__eq", guarded<object_eq>},
      {"__tostring", guarded<object_tostring>},
      {"__gc", object_gc},
      {nullptr, nullptr},
  };
  luaL_newmetatable(L, object_metatable);
  luaL_setfuncs(L, methods, 0);
  lua_pop(L, 1);
}

void open_automation(lua_State* L, CallContext* context) {
  open_objects(L, context);
  open_error_values(L);
}

}  // namespace sheethost::macros
