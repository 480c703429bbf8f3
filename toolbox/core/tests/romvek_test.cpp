// The romvek class: its dispatch interface, jie's binding and dispatch, and
// daishushi, with recording stand-ins for the tools and the host's own object
// model as the running host.
#include "core/romvek.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/class_id.h"
#include "automation/conversion.h"
#include "core/type_library.h"
#include "core/vb_integer.h"
#include "host_fixture.h"

namespace vek::testing {
namespace {

using automation::AutomationError;
using automation::call;
using automation::DispId;
using automation::named;
namespace codes = automation::codes;

// Converts a status to its text so failures compare as readable strings and test messages show
// which code was raised.
std::string status(automation::Status s) { return automation::status_text(s); }

// Each name must resolve to its fixed dispatch id whatever its letter case, as "JIE" and
// "DaiShuShi" check, and each of those ids must report itself as callable.
TEST(RomvekInterface, MembersByNameInAnyCaseWithTheirDispatchIds) {
  const struct {
    const char* name;
    DispId id;
  } members[] = {
      {"yicifc", 0x60030000}, {"qbys", 0x60030001},    {"fangcheng", 0x60030002},
      {"budengshi", 0x60030004}, {"tuxiang", 0x60030005}, {"fjyyzxsys", 0x60030008},
      {"daisusi", 0x60030009}, {"daishushi", 0x6003000a}, {"jie", 0x6003000b},
      {"JIE", 0x6003000b},    {"DaiShuShi", 0x6003000a},
  };
  romvek object;
  for (const auto& m : members) {
    EXPECT_EQ(object.id_of_name(m.name), m.id) << m.name;
    EXPECT_EQ(object.member_shape(m.id), automation::MemberShape::callable) << m.name;
  }
  // The private operations hold their ids but are not members.
  for (const char* name : {"seekroot", "plottable", "seekpoint", "app", "book", "fangchengsheet"})
    EXPECT_EQ(error_of([&] { object.id_of_name(name); }), status(codes::unknown_name)) << name;
  // These ids fall in the gaps of the member sequence or just past its last id, and invoking them
  // raises member_not_found instead of reaching an operation.
  for (const DispId id : {0x60030003, 0x60030006, 0x60030007, 0x6003000c})
    EXPECT_EQ(error_of([&] { object.invoke(id, automation::InvokeKind::method, {}, {}); }),
              status(codes::member_not_found))
        << std::hex << id;
}

// One pass over operations(): an in_interface entry must not follow any private entry and must
// carry a strictly larger id than the entry before it. Private entries are collected and must be
// exactly seekroot, plottable and seekpoint, in that order.
TEST(RomvekInterface, TheTableListsTheInterfaceInOrderThenThePrivateOperations) {
  DispId previous = 0;
  bool private_seen = false;
  std::vector<DispId> private_ids;
  for (const Operation& op : operations()) {
    if (!op.in_interface) {
      private_seen = true;
      private_ids.push_back(op.id);
      continue;
    }
    EXPECT_FALSE(private_seen) << op.name << " follows a private operation";
    EXPECT_GT(op.id, previous) << op.name;
    previous = op.id;
  }
  EXPECT_EQ(private_ids, (std::vector<DispId>{dispid::seekroot, dispid::plottable, dispid::seekpoint}));
  // The class, interface and library identifiers must parse and differ pairwise; the three
  // comparisons cover every pair.
  const automation::ClassId ids[] = {automation::ClassId::parse(class_id), automation::ClassId::parse(interface_id),
                                     automation::ClassId::parse(library_id)};
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[0], ids[2]);
  EXPECT_NE(ids[1], ids[2]);
}

// qbys is replaced by a recorder, so each case yields either the Long the binder handed the tool
// or the status raised before the tool ran.
TEST(RomvekInterface, ArgumentsAreBoundAndConvertedByTheirKinds) {
  std::vector<std::int32_t> received;
  ToolMethods tools = library_tools();
  tools.qbys = [&](romvek&, std::int32_t m) {
    received.push_back(m);
    return Variant(m);
  };
  const auto object = std::make_shared<romvek>(tools);
  // The cases trace the conversion to Long: 2.5 becomes 2 and 3.5 becomes 4 (halves go to the even
  // neighbour), true becomes -1, 3e10 is beyond the Long range, and an error value is a mismatch.
  const struct {
    Variant m;
    std::string outcome;  // the Long received, or the error's status
  } cases[] = {
      {12, "12"},
      {"12", "12"},
      {2.5, "2"},  // halves round to even
      {3.5, "4"},
      {true, "-1"},
      {"abc", status(codes::type_mismatch)},
      {3e10, status(codes::overflow)},
      {automation::error_na, status(codes::type_mismatch)},
  };
  for (const auto& c : cases) {
    received.clear();
    std::string outcome;
    try {
      const Variant result = call(object, "qbys", c.m);
      EXPECT_EQ(result, Variant(received.at(0))) << show(c.m);
      outcome = std::to_string(received.at(0));
    } catch (const AutomationError& e) {
      outcome = status(e.code());
    }
    EXPECT_EQ(outcome, c.outcome) << "qbys(" << show(c.m) << ")";
  }
  // A named "m" binds like a positional argument. A missing, an extra and a wrongly named argument
  // each raise their own status, and a property put on jie is not a member.
  EXPECT_EQ(call(object, "qbys", named("m", 7)), Variant(7));
  EXPECT_EQ(error_of([&] { call(object, "qbys"); }), status(codes::param_not_optional));
  EXPECT_EQ(error_of([&] { call(object, "qbys", 1, 2); }), status(codes::bad_param_count));
  EXPECT_EQ(error_of([&] { call(object, "qbys", named("n", 1)); }), status(codes::param_not_found));
  EXPECT_EQ(error_of([&] { automation::put(object, "jie", 1); }), status(codes::member_not_found));
}

// A romvek built with no tools raises not_available for tuxiang, with a description that names the
// tool.
TEST(RomvekInterface, ToolsNotBuiltYetRaiseSayingSo) {
  const auto object = std::make_shared<romvek>();
  for (const char* tool : {"tuxiang"}) {
    try {
      call(object, tool);
      ADD_FAILURE() << tool << " succeeded";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), not_available) << tool;
      EXPECT_EQ(e.description(), "romvek." + std::string(tool) + " is not available yet");
    }
  }
}

// yicifc needs the worksheet that jie binds: before jie it cannot even write
// its message, and says so by raising.
TEST(RomvekInterface, YicifcBeforeJieRaises) {
  const auto object = std::make_shared<romvek>();
  EXPECT_THROW(call(object, "yicifc"), AutomationError);
}

// A romvek whose tools record what they find when they run.
class Romvek : public HostFixture {
 protected:
  // The state one tool invocation observed: whether book was bound, and the host's EnableEvents
  // and ScreenUpdating at that moment.
  struct Run {
    std::string tool;
    bool book_bound;
    bool events;
    bool screen_updating;
  };

  // Each returned body appends one Run when called, so runs lists the tools in the order they ran
  // along with what each saw.
  std::function<void(romvek&)> recorder(const char* tool) {
    return [this, tool](romvek& self) {
      runs.push_back({tool, !self.book.empty(), app->enable_events(), app->screen_updating()});
    };
  }

  // The designated initializers must follow ToolMethods' declaration order. qbys returns a value,
  // so it gets a plain echoing body instead of a recorder.
  ToolMethods recording_tools() {
    return {
        .yicifc = recorder("yicifc"),
        .qbys = [](romvek&, std::int32_t m) { return Variant(m); },
        .fangcheng = recorder("fangcheng"),
        .budengshi = recorder("budengshi"),
        .tuxiang = recorder("tuxiang"),
        .fjyyzxsys = recorder("fjyyzxsys"),
        .daisusi = recorder("daisusi"),
    };
  }

  // The tool names separated by blanks, empty when nothing ran, so an expected sequence compares
  // as one string.
  std::string tools_run() const {
    std::string out;
    for (const Run& r : runs) out += (out.empty() ? "" : " ") + r.tool;
    return out;
  }

  // The host's switches as a macro finds them before it calls jie.
  void reset_switches() {
    // EnableEvents is set true after idle(), so every case starts with events on and the test can
    // see jie switch them off.
    app->idle();
    automation::put(app, "EnableEvents", true);
  }

  // An unbound field has no object to ask for Name, so it prints "(empty)".
  static std::string name_of(const host::Worksheet& sheet) {
    return sheet.empty() ? "(empty)" : automation::to_text(automation::get(sheet.object(), "Name"));
  }

  // The six worksheet fields in declaration order, by the names of the sheets
  // they hold.
  static std::string sheet_fields(const romvek& o) {
    std::string out;
    for (const host::Worksheet* field : {&o.daishusheet, &o.fangchengsheet, &o.budengshisheet, &o.tuxiangsheet,
                                         &o.daishushisheet, &o.huayingsheet})
      out += (out.empty() ? "" : " ") + name_of(*field);
    return out;
  }

  std::vector<Run> runs;
  // Each fixture instance gets its own object, whose recording tools append to this instance's
  // runs through the captured this.
  std::shared_ptr<romvek> object = std::make_shared<romvek>(recording_tools());
};

// The names the six fields hold after jie binds against the fixture's workbook, in the order
// sheet_fields reads them.
constexpr const char* bound_sheets = "daishu fangcheng budengshi tuxiang daishushi huaying";

// Every case starts from the same switches. Only the exact lowercase names of the four tool sheets
// run anything, and "daishushi" runs two tools. Other names still bind all six sheets and return
// Empty: another bound sheet, a case variant, a trailing blank, "", Empty or a number.
TEST_F(Romvek, JieBindsTheSheetsAndRunsTheToolOfTheSheetNamedExactly) {
  const struct {
    Variant gzbh;
    const char* tools;
    bool events_after;  // only daishushi switches events back on here
  } cases[] = {
      {"fangcheng", "fangcheng", false},
      {"budengshi", "budengshi", false},
      {"tuxiang", "tuxiang", false},
      {"daishushi", "fjyyzxsys daisusi", true},
      {"Fangcheng", "", false},
      {"TUXIANG", "", false},
      {"fangcheng ", "", false},
      {"huaying", "", false},
      {"daishu", "", false},
      {"", "", false},
      {Variant(), "", false},
      {7, "", false},
  };
  for (const auto& c : cases) {
    runs.clear();
    reset_switches();
    EXPECT_EQ(call(object, "jie", c.gzbh), Variant()) << show(c.gzbh);
    EXPECT_EQ(tools_run(), c.tools) << "jie(" << show(c.gzbh) << ")";
    // While a tool runs, book is bound and events are off. After jie returns, book is empty again,
    // the cancel key is 0 and screen updating is on. Events stay off except after daishushi.
    for (const Run& r : runs) {
      EXPECT_TRUE(r.book_bound) << r.tool << ": book is set while the tool runs";
      EXPECT_FALSE(r.events) << r.tool << ": events are off while the tool runs";
    }
    EXPECT_EQ(app->enable_events(), c.events_after) << show(c.gzbh);
    EXPECT_EQ(app->enable_cancel_key(), 0) << show(c.gzbh);
    EXPECT_TRUE(app->screen_updating()) << show(c.gzbh);
    EXPECT_TRUE(object->book.empty()) << show(c.gzbh);
    EXPECT_FALSE(object->app.empty()) << show(c.gzbh);
    EXPECT_EQ(sheet_fields(*object), bound_sheets) << show(c.gzbh);
  }
  // gzbh can also be passed by name.
  EXPECT_EQ(call(object, "jie", named("gzbh", "budengshi")), Variant());
  EXPECT_EQ(runs.back().tool, "budengshi");
}

// Stands between the toolbox and the host, logging every call by member name
// ("Worksheets(\"huaying\")", "EnableEvents := False") and wrapping the
// objects it hands back, so that the log is the toolbox's whole conversation
// with the host.
class LoggingProxy : public automation::Dispatch {
 public:
  // Nested proxies share log through the shared_ptr, so calls on every object reached from the
  // host land in one list.
  LoggingProxy(std::shared_ptr<automation::Dispatch> inner, std::shared_ptr<std::vector<std::string>> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}

  // Records the name each id was looked up by, so invoke can log calls by member name instead of
  // by id.
  DispId id_of_name(std::string_view name) override {
    const DispId id = inner_->id_of_name(name);
    names_[id] = std::string(name);
    return id;
  }

  Variant invoke(DispId id, automation::InvokeKind kind, std::span<const Variant> args,
                 std::span<const automation::NamedArg> named) override {
    // For a property_put the last argument is the assigned value. It is kept out of the bracketed
    // list and shown after " := ", so putting false on EnableEvents logs "EnableEvents := False",
    // while an indexed get logs "Worksheets(\"huaying\")".
    std::string entry = names_[id];
    const bool assigns = kind == automation::InvokeKind::property_put;
    const auto given = assigns ? args.first(args.size() - 1) : args;
    if (!given.empty() || !named.empty()) {
      entry += "(";
      for (std::size_t i = 0; i < given.size(); ++i) entry += (i ? ", " : "") + show(given[i]);
      // A named argument gets a ", " separator only when something already follows the opening
      // bracket.
      for (const auto& n : named) entry += (entry.back() == '(' ? "" : ", ") + n.name + ":=" + show(n.value);
      entry += ")";
    }
    if (assigns) entry += " := " + show(args.back());
    log_->push_back(entry);
    const Variant result = inner_->invoke(id, kind, args, named);
    // A returned object is wrapped in a proxy that shares the log, so calls on the workbook and
    // its sheets are recorded too. A null object passes through unwrapped.
    if (result.is_object() && result.as_object()) return Variant(std::make_shared<LoggingProxy>(result.as_object(), log_));
    return result;
  }

 private:
  std::shared_ptr<automation::Dispatch> inner_;
  std::shared_ptr<std::vector<std::string>> log_;
  std::map<DispId, std::string> names_;
};

// The registered host is swapped for a logging proxy around app. The expected log shows jie taking
// ThisWorkbook, then the six sheets in the reverse of sheet_fields' order, then events off and
// cancel key 0. After that, daishushi switches events and screen updating off around its tools and
// back on in the reverse order.
TEST_F(Romvek, JieAndDaishushiTalkToTheHostInTheirOrder) {
  const auto log = std::make_shared<std::vector<std::string>>();
  automation::revoke_active(cookie);
  cookie = automation::register_active("Excel.Application", std::make_shared<LoggingProxy>(app, log));
  call(object, "jie", "daishushi");
  const std::vector<std::string> expected = {
      "ThisWorkbook",
      "Worksheets(\"huaying\")",
      "Worksheets(\"daishushi\")",
      "Worksheets(\"tuxiang\")",
      "Worksheets(\"budengshi\")",
      "Worksheets(\"fangcheng\")",
      "Worksheets(\"daishu\")",
      "EnableEvents := False",
      "EnableCancelKey := int16 0",
      // daishushi, around its two tools (which make no host calls here)
      "EnableEvents := False",
      "ScreenUpdating := False",
      "ScreenUpdating := True",
      "EnableEvents := True",
  };
  EXPECT_EQ(*log, expected);
  EXPECT_EQ(tools_run(), "fjyyzxsys daisusi");
}

// The error value is rejected only after binding and switching events off. That leaves book bound
// and events off, and no tool runs.
TEST_F(Romvek, AnErrorValueForTheSheetNameIsATypeMismatch) {
  reset_switches();
  EXPECT_EQ(error_of([&] { call(object, "jie", automation::error_na); }), status(vb_type_mismatch));
  EXPECT_EQ(tools_run(), "");
  EXPECT_FALSE(object->book.empty()) << "jie failed before emptying book";
  EXPECT_FALSE(app->enable_events());
}

// An AutomationError from a tool leaves jie unchanged. Any other C++ exception becomes
// codes::exception, with "romvek.<tool>: " before its message. In both cases book stays bound and
// events stay off.
TEST_F(Romvek, AToolsFailurePassesOutOfJieWithBookSetAndEventsOff) {
  const struct {
    std::function<void()> failure;
    automation::Status code;
    const char* description;
  } cases[] = {
      {[] { throw AutomationError(codes::application_defined, "Range.Formula: refused"); }, codes::application_defined,
       "Range.Formula: refused"},
      {[] { throw std::length_error("too long"); }, codes::exception, "romvek.fangcheng: too long"},
  };
  for (const auto& c : cases) {
    ToolMethods tools = recording_tools();
    tools.fangcheng = [&](romvek&) { c.failure(); };
    const auto failing = std::make_shared<romvek>(tools);
    reset_switches();
    try {
      call(failing, "jie", "fangcheng");
      ADD_FAILURE() << c.description << ": jie succeeded";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_FALSE(failing->book.empty()) << c.description;
    EXPECT_FALSE(app->enable_events()) << c.description;
  }
}

// The first jie binds the fixture's workbook. The second binds against an active workbook without
// "tuxiang" whose sheets all hold "other" in a1. It rebinds huaying and daishushi, then raises
// runtime error 9 at tuxiang. The four later fields keep the first workbook's sheets, book points
// at the other workbook, and the switches are never touched.
TEST_F(Romvek, AFailedBindingKeepsWhatItSetAndLeavesTheRest) {
  call(object, "jie", "huaying");
  // A workbook without "tuxiang", active, so that it is ThisWorkbook.
  const auto other = open_book("other.wb", {"huaying", "daishushi", "budengshi", "fangcheng", "daishu"});
  for (const char* name : {"huaying", "daishushi", "budengshi", "fangcheng", "daishu"})
    other->model().sheet(name).set_value(*engine::parse_cell("a1"), engine::Value::text("other"));
  reset_switches();
  EXPECT_EQ(error_of([&] { call(object, "jie", "fangcheng"); }), status(automation::runtime_error_status(9)));
  EXPECT_EQ(tools_run(), "");
  EXPECT_TRUE(app->enable_events());
  EXPECT_EQ(app->enable_cancel_key(), 1);
  const auto from_other = [](const host::Worksheet& sheet) { return sheet.range("a1").value() == Variant("other"); };
  EXPECT_TRUE(from_other(object->huayingsheet));
  EXPECT_TRUE(from_other(object->daishushisheet));
  EXPECT_FALSE(from_other(object->tuxiangsheet));
  EXPECT_FALSE(from_other(object->budengshisheet));
  EXPECT_FALSE(from_other(object->fangchengsheet));
  EXPECT_FALSE(from_other(object->daishusheet));
  EXPECT_TRUE(from_other(object->book.worksheets("budengshi")));
}

// With no running host registered, jie raises operation_unavailable before setting app or any
// sheet field. The host is registered again straight after the failing call.
TEST_F(Romvek, WithoutARunningHostJieBindsNothing) {
  automation::revoke_active(cookie);
  EXPECT_EQ(error_of([&] { call(object, "jie", "fangcheng"); }), status(codes::operation_unavailable));
  cookie = automation::register_active("Excel.Application", app);
  EXPECT_TRUE(object->app.empty());
  EXPECT_EQ(sheet_fields(*object), "(empty) (empty) (empty) (empty) (empty) (empty)");
  EXPECT_EQ(tools_run(), "");
}

// A tool called directly works on whatever the last jie bound. Before any jie, fangchengsheet is
// empty and the write raises object_required. jie("huaying") runs no tool but binds the sheets,
// after which "=2*3" lands in fangcheng!b50 and reads back as 6.
TEST_F(Romvek, ToolsCalledDirectlyUseTheSheetsTheLastJieBound) {
  ToolMethods tools = recording_tools();
  tools.yicifc = [](romvek& self) { self.fangchengsheet.range("b50").set_formula("=2*3"); };
  const auto solver = std::make_shared<romvek>(tools);
  // Before the first jie the fields are empty: the tool's first host call fails.
  EXPECT_EQ(error_of([&] { call(solver, "yicifc"); }), status(codes::object_required));
  call(solver, "jie", "huaying");
  EXPECT_EQ(value("fangcheng", "b50"), Variant());
  call(solver, "yicifc");
  EXPECT_EQ(value("fangcheng", "b50"), Variant(6.0));
}

// daishushi keeps events and screen updating off for both tools. It runs daisusi even after
// fjyyzxsys has written its message, then switches both settings back on.
TEST_F(Romvek, DaishushiRunsBothToolsAndSwitchesEventsAndScreenBackOn) {
  ToolMethods tools = recording_tools();
  // The factorisation ends with a message for the pupil, as it does on bad input.
  tools.fjyyzxsys = [this](romvek& self) {
    runs.push_back({"fjyyzxsys", true, app->enable_events(), app->screen_updating()});
    self.daishushisheet.range("b23").set_value("message");
  };
  const auto both = std::make_shared<romvek>(tools);
  call(both, "jie", "huaying");
  reset_switches();
  EXPECT_EQ(call(both, "daishushi"), Variant());
  EXPECT_EQ(tools_run(), "fjyyzxsys daisusi");
  for (const Run& r : runs) {
    EXPECT_FALSE(r.events) << r.tool;
    EXPECT_FALSE(r.screen_updating) << r.tool;
  }
  EXPECT_EQ(value("daishushi", "b23"), Variant("message"));
  EXPECT_TRUE(app->enable_events());
  EXPECT_TRUE(app->screen_updating());
}

// A failing tool ends daishushi at that call. Later tools do not run, and neither switch is turned
// back on. A std::runtime_error arrives as codes::exception, while an AutomationError keeps its
// code.
TEST_F(Romvek, AFailingToolEndsDaishushiAtItsCallWithTheSettingsLeftOff) {
  const struct {
    const char* failing;
    const char* tools_run;
    automation::Status code;
  } cases[] = {
      {"fjyyzxsys", "", codes::exception},  // a C++ failure arrives as an automation error
      {"daisusi", "fjyyzxsys", codes::application_defined},
  };
  for (const auto& c : cases) {
    runs.clear();
    ToolMethods tools = recording_tools();
    if (std::string(c.failing) == "fjyyzxsys")
      tools.fjyyzxsys = [](romvek&) { throw std::runtime_error("no memory for the candidates"); };
    else
      tools.daisusi = [](romvek&) { throw AutomationError(codes::application_defined, "Range.Value: locked"); };
    const auto failing = std::make_shared<romvek>(tools);
    call(failing, "jie", "huaying");
    reset_switches();
    EXPECT_EQ(error_of([&] { call(failing, "daishushi"); }), status(c.code)) << c.failing;
    EXPECT_EQ(tools_run(), c.tools_run) << c.failing;
    EXPECT_FALSE(app->enable_events()) << c.failing;
    EXPECT_FALSE(app->screen_updating()) << c.failing;
  }
}

}  // namespace
}  // namespace vek::testing
