#include "macro_runtime.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "lua_automation.h"
#include "macro_globals.h"

namespace sheethost::macros {

using automation::Variant;

namespace {

constexpr const char* modules_key = "sheethost.modules";
constexpr const char* environment_metatable_key = "sheethost.environment";
// Event handlers that write cells fire events of their own; a chain this deep
// is a loop, stopped before it exhausts the C stack.
constexpr int max_depth = 40;
// Instructions between two looks at the cancel flag.
constexpr int cancel_check_interval = 1000;

void print_to_stdout(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void report_to_stderr(const MacroError& error) { std::fprintf(stderr, "%s\n", error.message.c_str()); }

// The pcall message handler: the message, where it arose (the innermost Lua
// function with a line) and a traceback, in a table.
int describe_failure(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    lua_pushvalue(L, 1);
  } else if (!luaL_callmeta(L, 1, "__tostring") || lua_type(L, -1) != LUA_TSTRING) {
    lua_settop(L, 1);
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  const int message = lua_gettop(L);
  lua_createtable(L, 0, 4);
  lua_pushvalue(L, message);
  lua_setfield(L, -2, "message");
  luaL_traceback(L, L, lua_tostring(L, message), 1);
  lua_setfield(L, -2, "traceback");
  lua_Debug frame;
  for (int level = 1; lua_getstack(L, level, &frame); ++level) {
    lua_getinfo(L, "Sl", &frame);
    if (frame.currentline <= 0) continue;
    lua_pushstring(L, frame.source[0] == '=' || frame.source[0] == '@' ? frame.source + 1 : frame.source);
    lua_setfield(L, -2, "module");
    lua_pushinteger(L, frame.currentline);
    lua_setfield(L, -2, "line");
    break;
  }
  return 1;
}

std::string string_field(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  std::string result = text ? std::string(text, size) : std::string();
  lua_pop(L, 1);
  return result;
}

// The line of a message "chunk:12: ..." about `chunk`, or 0.
int line_in_message(std::string_view message, std::string_view chunk) {
  if (message.size() <= chunk.size() || message.substr(0, chunk.size()) != chunk || message[chunk.size()] != ':')
    return 0;
  int line = 0;
  for (std::size_t i = chunk.size() + 1; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i)
    line = line * 10 + (message[i] - '0');
  return line;
}

// The failure on top of the stack (the handler's table, or a bare message
// for errors the handler never saw), popped.
MacroError take_failure(lua_State* L, std::string_view chunk) {
  MacroError error;
  const int top = lua_gettop(L);
  if (lua_type(L, top) == LUA_TTABLE) {
    error.message = string_field(L, top, "message");
    error.traceback = string_field(L, top, "traceback");
    error.module = string_field(L, top, "module");
    lua_getfield(L, top, "line");
    error.line = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
  } else {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, top, &size);
    error.message = text ? std::string(text, size) : std::string("unknown error");
  }
  lua_pop(L, 1);
  if (error.module.empty()) {
    error.module = std::string(chunk);
    error.line = line_in_message(error.message, chunk);
  }
  return error;
}

// Restores a stack's height when a scope ends, however it ends.
class StackMark {
 public:
  explicit StackMark(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackMark() { lua_settop(L_, top_); }
  StackMark(const StackMark&) = delete;
  StackMark& operator=(const StackMark&) = delete;

 private:
  lua_State* L_;
  int top_;
};

}  // namespace

struct MacroRuntime::State : CallContext {
  explicit State(RuntimeOptions options);
  ~State() { lua_close(main); }

  // The thread to run on: the one waiting in an outgoing call when this is a
  // nested call, else the main thread.
  lua_State* thread() const { return depth > 0 && calling_thread ? calling_thread : main; }

  // Pushes the compiled chunk over a new environment (below it); false with
  // the error filled in on a syntax error.
  bool load_chunk(lua_State* L, std::string_view source, std::string_view chunk, MacroError& error);
  // Calls the function under `nargs` arguments, leaving one result; false
  // with the error filled in when it raised.
  bool protected_call(lua_State* L, int nargs, std::string_view chunk, MacroError& error);
  void report(const MacroError& error) const { options.report(error); }
  static void cancel_hook(lua_State* L, lua_Debug*);

  lua_State* main = nullptr;
  RuntimeOptions options;
  std::atomic<bool> cancel_requested{false};
  int depth = 0;
  bool closed = false;  // the runtime is gone; a macro still running finishes
};

namespace {

void open_libraries(lua_State* L) {
  static const luaL_Reg libraries[] = {
      {LUA_GNAME, luaopen_base},       {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_IOLIBNAME, luaopen_io},     {LUA_OSLIBNAME, luaopen_os},        {LUA_STRLIBNAME, luaopen_string},
      {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8},
  };
  for (const luaL_Reg& library : libraries) {
    luaL_requiref(L, library.name, library.func, 1);
    lua_pop(L, 1);
  }
  lua_getglobal(L, LUA_OSLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
}

}  // namespace

void MacroRuntime::State::cancel_hook(lua_State* L, lua_Debug*) {
  const auto* state = static_cast<const State*>(*static_cast<CallContext**>(lua_getextraspace(L)));
  if (!state->cancel_requested.load(std::memory_order_relaxed)) return;
  luaL_where(L, 0);  // in a hook, level 0 is the interrupted function
  lua_pushliteral(L, "macro cancelled");
  lua_concat(L, 2);
  lua_error(L);
}

MacroRuntime::State::State(RuntimeOptions opts) : options(std::move(opts)) {
  if (!options.print) options.print = print_to_stdout;
  if (!options.report) options.report = report_to_stderr;
  main = luaL_newstate();
  if (!main) throw std::bad_alloc();
  open_automation(main, this);
  open_libraries(main);
  open_macro_globals(main, &options.print);
  lua_newtable(main);
  lua_setfield(main, LUA_REGISTRYINDEX, modules_key);
  // A module's environment: its own globals, then the shared ones.
  lua_createtable(main, 0, 1);
  lua_pushglobaltable(main);
  lua_setfield(main, -2, "__index");
  lua_setfield(main, LUA_REGISTRYINDEX, environment_metatable_key);
  lua_sethook(main, cancel_hook, LUA_MASKCOUNT, cancel_check_interval);
}

bool MacroRuntime::State::load_chunk(lua_State* L, std::string_view source, std::string_view chunk,
                                     MacroError& error) {
  std::string chunk_name = "=";  // the name as it is, with no "[string ...]" around it
  chunk_name += chunk;
  if (luaL_loadbufferx(L, source.data(), source.size(), chunk_name.c_str(), "t") != LUA_OK) {
    error = take_failure(L, chunk);
    return false;
  }
  lua_newtable(L);
  luaL_setmetatable(L, environment_metatable_key);
  lua_pushvalue(L, -1);
  lua_setupvalue(L, -3, 1);  // the chunk's _ENV
  lua_insert(L, -2);
  return true;
}

bool MacroRuntime::State::protected_call(lua_State* L, int nargs, std::string_view chunk, MacroError& error) {
  if (depth >= max_depth) {
    lua_pop(L, nargs + 1);
    error = {std::string(chunk), 0,
             std::string(chunk) + ": macros nested too deeply (an event handler that fires itself?)", {}};
    return false;
  }
  const int function = lua_gettop(L) - nargs;
  lua_pushcfunction(L, describe_failure);
  lua_insert(L, function);
  if (depth == 0) {
    cancel_requested.store(false, std::memory_order_relaxed);
    calling_thread = nullptr;
  }
  ++depth;
  const int status = lua_pcall(L, nargs, 1, function);
  --depth;
  lua_remove(L, function);
  if (status == LUA_OK) return true;
  error = take_failure(L, chunk);
  return false;
}

MacroRuntime::MacroRuntime(RuntimeOptions options) : state_(std::make_shared<State>(std::move(options))) {}

MacroRuntime::~MacroRuntime() { state_->closed = true; }

void MacroRuntime::set_global(std::string_view name, const Variant& value) {
  lua_State* L = state_->thread();
  const StackMark mark(L);
  lua_pushglobaltable(L);
  lua_pushlstring(L, name.data(), name.size());
  push_variant(L, value);
  lua_rawset(L, -3);
}

bool MacroRuntime::load_module(std::string_view name, std::string_view source) {
  const std::shared_ptr<State> state = state_;
  lua_State* L = state->thread();
  const StackMark mark(L);
  lua_checkstack(L, 8);
  MacroError error;
  if (!state->load_chunk(L, source, name, error) || !state->protected_call(L, 0, name, error)) {
    state->report(error);
    return false;
  }
  lua_pop(L, 1);  // the chunk's result; its environment is on top
  if (state->closed) return false;
  lua_getfield(L, LUA_REGISTRYINDEX, modules_key);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  return true;
}

namespace {

// Pushes module.function and returns true, or pushes nothing and returns false.
bool push_module_function(lua_State* L, std::string_view module, std::string_view function) {
  const int top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, modules_key);
  lua_pushlstring(L, module.data(), module.size());
  if (lua_rawget(L, -2) == LUA_TTABLE) {
    lua_pushlstring(L, function.data(), function.size());
    if (lua_rawget(L, -2) == LUA_TFUNCTION) {
      lua_replace(L, top + 1);
      lua_settop(L, top + 1);
      return true;
    }
  }
  lua_settop(L, top);
  return false;
}

}  // namespace

bool MacroRuntime::has_function(std::string_view module, std::string_view function) const {
  lua_State* L = state_->thread();
  const StackMark mark(L);
  lua_checkstack(L, 4);
  return push_module_function(L, module, function);
}

CallResult MacroRuntime::call(std::string_view module, std::string_view function, std::span<const Variant> args) {
  const std::shared_ptr<State> state = state_;
  lua_State* L = state->thread();
  const StackMark mark(L);
  const std::string chunk(module);
  if (state->closed) return {};
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 8)) {
    state->report({chunk, 0, chunk + "." + std::string(function) + ": too many arguments", {}});
    return {CallStatus::failed, {}};
  }
  if (!push_module_function(L, module, function)) return {};
  for (const Variant& arg : args) push_variant(L, arg);
  MacroError error;
  if (!state->protected_call(L, static_cast<int>(args.size()), chunk, error)) {
    state->report(error);
    return {CallStatus::failed, {}};
  }
  try {
    return {CallStatus::completed, to_variant(L, -1)};
  } catch (const std::invalid_argument& e) {
    state->report({chunk, 0,
                   chunk + "." + std::string(function) + " returned a value automation cannot carry: " + e.what(),
                   {}});
    return {CallStatus::failed, {}};
  }
}

ScriptResult MacroRuntime::run_script(std::string_view source, std::string_view chunk_name) {
  const std::shared_ptr<State> state = state_;
  lua_State* L = state->thread();
  const StackMark mark(L);
  lua_checkstack(L, 8);
  MacroError error;
  if (!state->load_chunk(L, source, chunk_name, error)) return {error, {}};
  lua_remove(L, -2);  // the environment: nothing keeps a script's globals
  if (!state->protected_call(L, 0, chunk_name, error)) return {error, {}};
  try {
    return {std::nullopt, to_variant(L, -1)};
  } catch (const std::invalid_argument& e) {
    return {MacroError{std::string(chunk_name), 0,
                       std::string(chunk_name) + " returned a value automation cannot carry: " + e.what(), {}},
            {}};
  }
}

void MacroRuntime::cancel() { state_->cancel_requested.store(true, std::memory_order_relaxed); }

}  // namespace sheethost::macros
