// Modules, calls, failures, nesting, globals and cancellation of the macro
// runtime.
#include "macros/macro_runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/activation.h"
#include "automation/error.h"
#include "automation/registry.h"
#include "automation/running_objects.h"
#include "temp_registry.h"
#include "test_objects.h"
#include "test_servers.h"

namespace sheethost::macros {
namespace {

using automation::Variant;
using test::TestRange;
using test::TestSheet;

// A runtime whose printed lines and reported failures are kept.
struct Recorded {
  // Filled by the print callback, one entry per printed line or message box.
  std::vector<std::string> lines;
  // Filled by the report callback; run_script errors never land here, they are returned instead.
  std::vector<MacroError> failures;
  // The callbacks capture this, so they write into this very object. lines and failures are
  // declared first, so they are constructed before the runtime and destroyed after it.
  MacroRuntime runtime{{
      .print = [this](std::string_view line) { lines.emplace_back(line); },
      .report = [this](const MacroError& e) { failures.push_back(e); },
  }};
};

// Joins the messages with " | ", giving the empty string when nothing was reported.
std::string messages(const std::vector<MacroError>& failures) {
  std::string out;
  for (const MacroError& e : failures) out += (out.empty() ? "" : " | ") + e.message;
  return out;
}

// Each module's assignments stay in that module: ThisWorkbook cannot see fangcheng's count, and
// its own Application shadows the shared one only there. A script's count = 99 leaves the module's
// count alone.
TEST(MacroRuntime, ModulesHaveTheirOwnGlobalsOverSharedOnes) {
  Recorded r;
  r.runtime.set_global("Application", Variant("the host"));
  ASSERT_TRUE(r.runtime.load_module("fangcheng", "count = 1\n"
                                                 "function Bump() count = count + 1 return count end\n"
                                                 "function Host() return Application end\n"));
  ASSERT_TRUE(r.runtime.load_module("ThisWorkbook", "Application = 'shadowed here'\n"
                                                   "function Count() return count end\n"
                                                   "function Host() return Application end\n"));
  // count starts at 1 from the module's top level, so the two calls give 2 and 3.
  EXPECT_EQ(r.runtime.call("fangcheng", "Bump").value, Variant(2));
  EXPECT_EQ(r.runtime.call("fangcheng", "Bump").value, Variant(3));
  EXPECT_EQ(r.runtime.call("ThisWorkbook", "Count").value, Variant());
  EXPECT_EQ(r.runtime.call("fangcheng", "Host").value, Variant("the host"));
  EXPECT_EQ(r.runtime.call("ThisWorkbook", "Host").value, Variant("shadowed here"));
  const ScriptResult script = r.runtime.run_script("count = 99 return Application", "script");
  EXPECT_EQ(script.value, Variant("the host"));
  // 3 plus 1: the script's assignment went elsewhere.
  EXPECT_EQ(r.runtime.call("fangcheng", "Bump").value, Variant(4));
  // Reloading a module starts it afresh.
  ASSERT_TRUE(r.runtime.load_module("fangcheng", "function Bump() return count end\n"));
  EXPECT_EQ(r.runtime.call("fangcheng", "Bump").status, CallStatus::completed);
  EXPECT_EQ(r.runtime.call("fangcheng", "Bump").value, Variant());
  EXPECT_TRUE(r.failures.empty()) << messages(r.failures);
}

// Only a function defined by the named module counts. Lookup respects case, a plain value such as
// limit or a shared builtin such as print is not found, and neither is an unknown module;
// has_function agrees with call on every row.
TEST(MacroRuntime, CallsFindOnlyFunctionsOfLoadedModules) {
  Recorded r;
  ASSERT_TRUE(r.runtime.load_module("daishu", "function Twice(x) return 2 * x end\nlimit = 5\n"));
  const struct {
    const char* module;
    const char* function;
    CallStatus status;
  } cases[] = {
      {"daishu", "Twice", CallStatus::completed},
      {"daishu", "twice", CallStatus::not_found},
      {"daishu", "limit", CallStatus::not_found},
      {"daishu", "print", CallStatus::not_found},
      {"tuxiang", "Twice", CallStatus::not_found},
  };
  for (const auto& c : cases) {
    const std::array args{Variant(4)};
    EXPECT_EQ(r.runtime.call(c.module, c.function, args).status, c.status) << c.module << "." << c.function;
    EXPECT_EQ(r.runtime.has_function(c.module, c.function), c.status == CallStatus::completed)
        << c.module << "." << c.function;
  }
  // 21 doubled to 42 shows the argument reaches the function.
  EXPECT_EQ(r.runtime.call("daishu", "Twice", std::array{Variant(21)}).value, Variant(42));
  EXPECT_TRUE(r.failures.empty()) << messages(r.failures);
}

TEST(MacroRuntime, FailuresAreReportedWithModuleAndLineAndTheRuntimeGoesOn) {
  const auto sheet = std::make_shared<TestSheet>();
  const struct {
    const char* source;
    const char* function;  // "" for a failure while loading
    const char* module;
    int line;
    const char* message;
  } cases[] = {
      {"function Run()\n  local t\n  return t.x\nend\n", "Run", "fangcheng", 3,
       "fangcheng:3: attempt to index a nil value (local 't')"},
      {"function Run()\n  error('boom')\nend\n", "Run", "fangcheng", 2, "fangcheng:2: boom"},
      {"function Run()\n  error({})\nend\n", "Run", "fangcheng", 2, "(error object is a table value)"},
      {"function Run()\n\n  Application:Fail()\nend\n", "Run", "fangcheng", 3,
       "fangcheng:3: Fail: the cell is locked (0x800A03EC)"},
      {"function Run() return print end\n", "Run", "fangcheng", 0,
       "fangcheng.Run returned a value automation cannot carry: cannot pass a function to an automation object"},
      {"function Run()\n  x = = 1\nend\n", "", "fangcheng", 2, "fangcheng:2: unexpected symbol near '='"},
      {"local n = nil\nreturn n + 1\n", "", "fangcheng", 2,
       "fangcheng:2: attempt to perform arithmetic on a nil value (local 'n')"},
  };
  for (const auto& c : cases) {
    Recorded r;
    r.runtime.set_global("Application", Variant(sheet));
    const bool loaded = r.runtime.load_module("fangcheng", c.source);
    // Loading succeeds exactly when the row names a function to call.
    EXPECT_EQ(loaded, *c.function != '\0') << c.source;
    if (loaded) {
      EXPECT_EQ(r.runtime.call("fangcheng", c.function).status, CallStatus::failed) << c.source;
    }
    // Exactly one report either way, from load_module or from call.
    ASSERT_EQ(r.failures.size(), 1u) << c.source << messages(r.failures);
    EXPECT_EQ(r.failures[0].module, c.module) << c.source;
    EXPECT_EQ(r.failures[0].line, c.line) << c.source;
    EXPECT_EQ(r.failures[0].message, c.message) << c.source;
    // The state is sound afterwards.
    ASSERT_TRUE(r.runtime.load_module("daishu", "function Ok() return 'ok' end"));
    EXPECT_EQ(r.runtime.call("daishu", "Ok").value, Variant("ok")) << c.source;
  }
}

TEST(MacroRuntime, ATracebackNamesTheFunctionsOnTheStack) {
  Recorded r;
  ASSERT_TRUE(r.runtime.load_module("tuxiang", "local function inner() error('deep') end\n"
                                               "function Outer() inner() end\n"));
  EXPECT_EQ(r.runtime.call("tuxiang", "Outer").status, CallStatus::failed);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].line, 1);
  EXPECT_NE(r.failures[0].traceback.find("tuxiang:2: in function"), std::string::npos) << r.failures[0].traceback;
  EXPECT_NE(r.failures[0].traceback.find("in upvalue 'inner'"), std::string::npos) << r.failures[0].traceback;
}

// The sheet's change event calls the sheet module's Worksheet_Change while the
// macro that wrote the cell is still running.
struct EventScene {
  // Each write of a cell's Value calls this hook, which counts the event and calls
  // Worksheet_Change with the written range, re-entering the runtime while the writing macro is
  // still on the stack.
  EventScene() {
    r.runtime.set_global("sheet", Variant(sheet));
    sheet->on_change = [this](std::shared_ptr<TestRange> target) {
      ++events;
      const std::array args{Variant(std::move(target))};
      r.runtime.call("fangcheng", "Worksheet_Change", args);
    };
  }
  // The hook captures this, and the sheet is also held by the runtime's global, so the hook is
  // cleared before the scene's members go away.
  ~EventScene() { sheet->on_change = nullptr; }
  Recorded r;
  std::shared_ptr<TestSheet> sheet = std::make_shared<TestSheet>();
  int events = 0;
};

TEST(MacroRuntime, EventHandlersRunInsideTheMacroThatFiredThem) {
  EventScene scene;
  ASSERT_TRUE(scene.r.runtime.load_module("fangcheng", R"(
    trail = {}
    function Worksheet_Change(target)
      trail[#trail + 1] = target.Address
      if target.Address == "b5" then sheet:Range("ac5").Value = target.Value * 2 end
      if target.Address == "b6" then error("bad input in b6") end
    end
    function Type(address, value)
      sheet:Range(address).Value = value
      return table.concat(trail, " ") .. " -> " .. tostring(sheet:Range("ac5").Value)
    end
    function InCoroutine()
      return coroutine.wrap(function() return Type("b5", 4) end)()
    end
  )"));
  // Writing 21 to b5 fires the handler, which records b5 and writes 42 to ac5, firing a nested
  // handler that records ac5; trail is a module global, so later calls still see these entries.
  EXPECT_EQ(scene.r.runtime.call("fangcheng", "Type", std::array{Variant("b5"), Variant(21)}).value,
            Variant("b5 ac5 -> 42"));
  // A failing handler is reported; the macro that fired it goes on.
  EXPECT_EQ(scene.r.runtime.call("fangcheng", "Type", std::array{Variant("b6"), Variant(1)}).value,
            Variant("b5 ac5 b6 -> 42"));
  EXPECT_EQ(messages(scene.r.failures), "fangcheng:6: bad input in b6");
  EXPECT_EQ(scene.r.failures.at(0).line, 6);
  // An event fired from a coroutine runs on that coroutine's thread.
  EXPECT_EQ(scene.r.runtime.call("fangcheng", "InCoroutine").value, Variant("b5 ac5 b6 b5 ac5 -> 8"));
  // Two events for each b5 write (b5, then ac5) and one for b6: 2 + 1 + 2.
  EXPECT_EQ(scene.events, 5);
}

// A nested macro that touches many members of an object while the outer one
// waits inside a read of that object fills the object's member cache anew;
// the outer read must not write what it learnt into an entry now used by
// another member.
TEST(MacroRuntime, NestedMacrosMayRefillTheCallersMemberCache) {
  Recorded r;
  const auto sheet = std::make_shared<TestSheet>();
  r.runtime.set_global("opaque", Variant(std::make_shared<test::OpaqueSheet>(sheet)));
  ASSERT_TRUE(r.runtime.load_module("daishu", R"(
    function Nested()
      local _ = opaque.Name, opaque.Items, opaque.Rows
      return opaque:Range("b5").Address
    end
    function Outer()
      local _ = opaque.Fire
      return opaque:Range("b6").Address
    end
  )"));
  // Reading opaque.Fire in Outer reaches the sheet's Fire member, whose hook runs Nested inside
  // that read; Nested touches Name, Items, Rows and Range before Outer resumes.
  sheet->on_fire = [&](const automation::Args&) { return r.runtime.call("daishu", "Nested").value; };
  // Outer must still get the address of its own range, b6.
  EXPECT_EQ(r.runtime.call("daishu", "Outer").value, Variant("b6"));
  EXPECT_TRUE(r.failures.empty()) << messages(r.failures);
}

TEST(MacroRuntime, AnEventLoopIsStoppedAndReported) {
  EventScene scene;
  ASSERT_TRUE(scene.r.runtime.load_module("fangcheng", R"(
    function Worksheet_Change(target)
      target.Value = target.Value + 1
    end
    function Start()
      sheet:Range("a1").Value = 0
      return sheet:Range("a1").Value
    end
  )"));
  // Start writes 0, firing a handler that writes 1, whose handler writes 2, and so on until the
  // runtime refuses one handler for nesting too deep. That refusal is reported, and the calls
  // already running complete.
  const CallResult result = scene.r.runtime.call("fangcheng", "Start");
  EXPECT_EQ(result.status, CallStatus::completed);
  // Every handler but the refused one wrote the cell once.
  EXPECT_GT(scene.events, 10);
  // With N events, N - 1 handlers each added one to a cell that started at 0, so it ends at N - 1.
  EXPECT_EQ(result.value, Variant(scene.events - 1));
  ASSERT_EQ(scene.r.failures.size(), 1u) << messages(scene.r.failures);
  EXPECT_EQ(scene.r.failures[0].message, "fangcheng: macros nested too deeply (an event handler that fires itself?)");
  // The depth resets once the calls unwind, so a second Start completes too.
  EXPECT_EQ(scene.r.runtime.call("fangcheng", "Start").status, CallStatus::completed);
}

TEST(MacroRuntime, PrintAndMsgBoxWriteLines) {
  Recorded r;
  const ScriptResult result = r.runtime.run_script(
      "print('a', 1, nil, true, 2.5, CVErr(2042))\nprint()\nreturn MsgBox('Done', 0, 'Title')", "script");
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(result.value, Variant(1));
  // print separates its arguments with tabs and shows nil and an error value by name. print()
  // writes an empty line, and MsgBox writes only its prompt, not its title, and returns 1 here.
  const std::vector<std::string> expected{"a\t1\tnil\ttrue\t2.5\t#N/A", "", "Done"};
  EXPECT_EQ(r.lines, expected);
}

TEST(MacroRuntime, ScriptsReturnTheirErrorInsteadOfReportingIt) {
  Recorded r;
  // The chunk may read ..., as any Lua chunk is a vararg function.
  const ScriptResult ok = r.runtime.run_script("local x = ... return 6 * 7", "check.lua");
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.value, Variant(42));
  const ScriptResult failed = r.runtime.run_script("\n\nos.exit(3)", "check.lua");
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->message, "check.lua:3: attempt to call a nil value (field 'exit')");
  EXPECT_EQ(failed.error->module, "check.lua");
  EXPECT_EQ(failed.error->line, 3);
  const ScriptResult syntax = r.runtime.run_script("return (", "check.lua");
  ASSERT_TRUE(syntax.error);
  EXPECT_EQ(syntax.error->line, 1);
  // Neither failed script reached the report callback.
  EXPECT_TRUE(r.failures.empty());
}

TEST(MacroRuntime, CreateObjectActivatesARegisteredClass) {
  TempRegistry registry;
  // Registers the test counter class as an in-process server under its ProgID, so CreateObject can
  // find it by name.
  automation::register_class({automation::ClassId::parse(test_inproc_class_id), test_inproc_prog_id,
                              automation::ServerKind::in_process, TEST_INPROC_LIBRARY});
  Recorded r;
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"local c = CreateObject('automation.testcounter') c.Count = 5 return c:Add(2)", "int32 7"},
      {"local c = CreateObject('Automation.TestCounter') c:Add(2) return c:Add{Times = 3, Amount = 2}", "int32 8"},
      {"return CreateObject('No.Such')",
       "error: script:1: CreateObject(\"No.Such\"): class \"No.Such\" is not registered (0x80040154)"},
      {"return CreateObject(42)", "error: script:1: CreateObject needs a ProgID: CreateObject(\"vek.romvek\")"},
  };
  // The first two rows spell the ProgID in different case and both activate the class. A name that
  // is not registered, or a non-string argument, becomes a Lua error naming CreateObject.
  for (const auto& c : cases) {
    const ScriptResult result = r.runtime.run_script(c.script, "script");
    std::ostringstream out;
    if (result.error)
      out << "error: " << result.error->message;
    else
      out << result.value;
    EXPECT_EQ(out.str(), c.result) << c.script;
  }
}

TEST(MacroRuntime, GetObjectFindsRunningObjects) {
  const auto sheet = std::make_shared<TestSheet>();
  // The returned cookie is passed to revoke_active at the end; only EXPECT checks come between, so
  // that line is always reached.
  const std::uint32_t cookie = automation::register_active("Test.Host", sheet);
  Recorded r;
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"return GetObject(nil, 'Test.Host').Name", R"("fangcheng")"},
      {"return GetObject('', 'test.host').Name", R"("fangcheng")"},
      {"return GetObject('TEST.HOST').Name", R"("fangcheng")"},
      {"return GetObject(nil, 'Not.Running')",
       "error: script:1: GetObject(\"Not.Running\"): no running object registered as \"Not.Running\" "
       "(0x800401E3)"},
      {"return GetObject('book.xls', 'Test.Host')",
       "error: script:1: GetObject opens no files: pass nil as its first argument"},
      {"return GetObject()", "error: script:1: GetObject needs a ProgID: GetObject(nil, \"Excel.Application\")"},
  };
  // The name matches without regard to case, and nil, '' or no first argument at all are accepted
  // before it; a file name as first argument, or no arguments, are refused.
  for (const auto& c : cases) {
    const ScriptResult result = r.runtime.run_script(c.script, "script");
    std::ostringstream out;
    if (result.error)
      out << "error: " << result.error->message;
    else
      out << result.value;
    EXPECT_EQ(out.str(), c.result) << c.script;
  }
  automation::revoke_active(cookie);
}

TEST(MacroRuntime, CancelStopsARunawayMacroButNotALongOne) {
  Recorded r;
  ASSERT_TRUE(r.runtime.load_module("ThisWorkbook", R"(
    function Forever() while true do end end
    function Long() local s = 0 for i = 1, 3000000 do s = s + i % 7 end return s end
  )"));
  // Nothing is running, so the request is dropped and Long completes.
  r.runtime.cancel();  // while nothing runs: dropped
  EXPECT_EQ(r.runtime.call("ThisWorkbook", "Long").status, CallStatus::completed);
  // Asked until it takes, since a request before the macro starts is dropped.
  std::atomic<bool> returned{false};
  // Keeps asking every 20 ms until the call returns, since a request that lands before Forever
  // starts is dropped.
  std::thread canceller([&] {
    while (!returned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      r.runtime.cancel();
    }
  });
  const CallResult result = r.runtime.call("ThisWorkbook", "Forever");
  // A cancel that arrives after the call returned but before this store finds nothing running and
  // is dropped, as the final Long call shows.
  returned = true;
  canceller.join();
  EXPECT_EQ(result.status, CallStatus::failed);
  EXPECT_EQ(messages(r.failures), "ThisWorkbook:2: macro cancelled");
  EXPECT_EQ(r.runtime.call("ThisWorkbook", "Long").status, CallStatus::completed);
}

TEST(MacroRuntime, AMacroMayDestroyItsRuntime) {
  const auto sheet = std::make_shared<TestSheet>();
  // An empty report callback is passed; failures are not checked here.
  auto runtime = std::make_unique<MacroRuntime>(RuntimeOptions{.print = [](std::string_view) {}, .report = {}});
  runtime->set_global("sheet", Variant(sheet));
  ASSERT_TRUE(runtime->load_module("ThisWorkbook", "function Close() sheet:Fire() return sheet.Name end"));
  // The hook destroys the runtime from inside Close's call to sheet:Fire; Close must still go on
  // to read sheet.Name and return it.
  sheet->on_fire = [&](const automation::Args&) {
    runtime.reset();
    return Variant();
  };
  // Taken before the call, since runtime is emptied while the call runs.
  MacroRuntime* raw = runtime.get();
  EXPECT_EQ(raw->call("ThisWorkbook", "Close").value, Variant("fangcheng"));
  EXPECT_EQ(runtime, nullptr);
}

}  // namespace
}  // namespace sheethost::macros
