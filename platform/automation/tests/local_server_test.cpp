/*
 * Tests local servers, which run as separate processes. SetUp registers the test server program,
 * creates its application object and reads the server's process id. TearDown drops that object and
 * requires the process to exit within five seconds, killing it otherwise. The tests cover values
 * and errors crossing the channel, named and omitted arguments, nested callbacks from server to
 * client, references held across processes, proxy identity, the exit rule for visible servers, and
 * failures once the server dies or cannot start.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "automation/activation.h"
#include "automation/conversion.h"
#include "automation/error.h"
#include "automation/member_table.h"
#include "automation/registry.h"
#include "process_watch.h"
#include "run_program.h"
#include "temp_registry.h"
#include "test_servers.h"

namespace automation {
namespace {

using namespace std::chrono_literals;

// The client's side of a callback: doubles a number, and while doing so
// reads the server's name, a call back into the server inside the server's
// call back into us.
class Doubler : public TableDispatch<Doubler> {
 public:
  static const MemberTable<Doubler>& members() {
    static const MemberTable<Doubler> table{
        {"Transform(Value)", 1, InvokeKind::method,
         [](Doubler& d, const Args& a) {
           // Each call counts itself, and when server is set it reads the server's Name before
           // returning twice its argument; that read is a call into the server made while the
           // server is still waiting on its own call to the client.
           ++d.calls;
           if (d.server) d.seen_name = get(d.server, "Name");
           return Variant(2 * to_double(a[0]));
         }},
    };
    return table;
  }

  std::shared_ptr<Dispatch> server;
  Variant seen_name;
  int calls = 0;
};

class LocalServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProgramResult r = run_program({REGSERVER, TEST_LOCAL_SERVER});
    ASSERT_EQ(r.status, 0) << r.output;
    app_ = create_object(test_local_prog_id);
    pid_ = to_int32(get(app_, "Pid"));
  }
  void TearDown() override {
    app_.reset();
    // pid_ stays 0 when SetUp failed before reading Pid, so no process is waited for then.
    if (pid_ > 0 && !gone_within(pid_, 5s)) {
      ::kill(pid_, SIGKILL);
      ADD_FAILURE() << "the server outlived its client";
    }
  }

  TempRegistry registry_;
  std::shared_ptr<Dispatch> app_;
  int pid_ = 0;
};

TEST_F(LocalServer, RunsInItsOwnProcess) {
  EXPECT_NE(pid_, ::getpid());
  EXPECT_FALSE(process_gone(pid_));
}

TEST_F(LocalServer, PropertiesRoundTripByName) {
  Array block(2, 2, 1, 1);
  block.at(1, 1) = "x+1";
  block.at(1, 2) = error_div0;
  block.at(2, 1) = 0.5;
  // Every kind of value must come back equal, including text outside ASCII, an array holding an
  // error cell, Empty and an error value, while the property name matches in any letter case.
  const Variant values[] = {Variant("方程"), Variant(std::int16_t{-2}), Variant(70000), Variant(0.25f),
                            Variant(1e-300), Variant(false), Variant(), Variant(error_na), Variant(block)};
  for (const Variant& v : values) {
    put(app_, "Name", v);
    EXPECT_EQ(get(app_, "nAmE"), v);
  }
}

TEST_F(LocalServer, NamedAndOmittedArgumentsCrossTheChannel) {
  struct Case {
    std::vector<Variant> args;
    std::vector<NamedArg> named;
    const char* expected;
  };
  // Named arguments match parameter names in any letter case and order. Variant::missing() in the
  // second position leaves that parameter at its default, so the greeting stays "Hello" while the
  // third argument sets the punctuation.
  const Case cases[] = {
      {{"Ann"}, {}, "Hello, Ann."},
      {{"Ann"}, {{"Punctuation", "!"}}, "Hello, Ann!"},
      {{}, {{"punctuation", "?"}, {"NAME", "Bo"}, {"Greeting", "Hi"}}, "Hi, Bo?"},
      {{"Cy", Variant::missing(), "!!"}, {}, "Hello, Cy!!"},
  };
  const DispId greet = app_->id_of_name("Greet");
  for (const Case& c : cases)
    EXPECT_EQ(app_->invoke(greet, InvokeKind::method, c.args, c.named), Variant(c.expected)) << c.expected;
}

TEST_F(LocalServer, ErrorsCrossWithCodeAndDescription) {
  struct Case {
    std::function<void()> action;
    Status code;
    const char* description;
  };
  // Each code travels to the server as a number argument of Fail and must come back as the same
  // Status. Descriptions are matched as substrings, so surrounding text added on the way does not
  // matter.
  const Case cases[] = {
      {[&] { call(app_, "Fail", double{codes::application_defined}, "Unable to set the Value property"); }, codes::application_defined,
       "Unable to set the Value property"},
      {[&] { call(app_, "Fail", double{codes::type_mismatch}, "类型不匹配"); }, codes::type_mismatch, "类型不匹配"},
      {[&] { get(app_, "NoSuchMember"); }, codes::unknown_name, "NoSuchMember"},
      {[&] { call(app_, "Greet"); }, codes::param_not_optional, "Name"},
      {[&] { call(app_, "Greet", named("Colour", 1)); }, codes::param_not_found, "Colour"},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << "no error for " << c.description;
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), c.code) << e.what();
      EXPECT_NE(e.description().find(c.description), std::string::npos) << e.description();
    }
  }
  // The channel survives its errors.
  EXPECT_EQ(get(app_, "Name"), Variant("TestServer"));
}

TEST_F(LocalServer, ServerCallsBackIntoTheClientDuringACall) {
  const auto doubler = std::make_shared<Doubler>();
  doubler->server = app_;
  // Apply hands 21 to the client's Doubler, which calls the server for Name before returning 42.0;
  // the whole nesting completes inside this one call.
  EXPECT_EQ(call(app_, "Apply", doubler, 21), Variant(42.0));
  EXPECT_EQ(doubler->calls, 1);
  EXPECT_EQ(doubler->seen_name, Variant("TestServer"));
  // Sent back, the client's object arrives as itself.
  EXPECT_EQ(call(app_, "Echo", doubler), Variant(doubler));
  doubler->server.reset();
}

TEST_F(LocalServer, ServerHoldsAClientObjectUntilItLetsGo) {
  auto doubler = std::make_shared<Doubler>();
  const std::weak_ptr<Doubler> watch = doubler;
  put(app_, "Keeper", doubler);
  put(app_, "Keeper", doubler);  // sent twice, released once
  // After this reset, only the references the server holds keep the Doubler alive, which watch
  // reveals.
  doubler.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(call(app_, "UseKeeper", 4), Variant(8.0));
  // The server's release reaches us before the reply to this call.
  put(app_, "Keeper", Variant());
  // Expiry here shows the connection had held the Doubler's last reference for the server, and
  // that it dropped it on the release.
  EXPECT_TRUE(watch.expired());
}

TEST_F(LocalServer, ServerObjectsAreProxiedAndReleased) {
  auto child = call(app_, "MakeChild", "first").as_object();
  auto second = call(app_, "MakeChild", "second").as_object();
  EXPECT_EQ(get(child, "Label"), Variant("first"));
  // LiveChildren counts the server's child objects still alive; it falls as each client proxy is
  // reset, so dropping a proxy releases its server object.
  EXPECT_EQ(get(app_, "LiveChildren"), Variant(2));
  // Passed back, the server sees its own object, not a proxy of a proxy.
  EXPECT_EQ(call(app_, "ChildLabel", second), Variant("second"));
  // The same server object comes back as the same proxy.
  EXPECT_EQ(call(app_, "Echo", child).as_object(), child);
  child.reset();
  EXPECT_EQ(get(app_, "LiveChildren"), Variant(1));
  second.reset();
  EXPECT_EQ(get(app_, "LiveChildren"), Variant(0));
}

TEST_F(LocalServer, ExitsWhenItsClientGoesUnlessVisible) {
  // Visible is not set, so once the client drops its last reference the server process must exit
  // on its own.
  app_.reset();
  EXPECT_TRUE(gone_within(pid_, 5s));

  auto visible = create_object(test_local_prog_id);
  const int visible_pid = to_int32(get(visible, "Pid"));
  put(visible, "Visible", true);
  visible.reset();
  // The pause gives a server that was going to exit the time to do so before the check.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(process_gone(visible_pid)) << "a visible server stays for its user";
  ::kill(visible_pid, SIGTERM);
  EXPECT_TRUE(gone_within(visible_pid, 5s));
}

TEST_F(LocalServer, ProxiesFailOnceTheServerHasGone) {
  const auto child = call(app_, "MakeChild", "orphan").as_object();
  ::kill(pid_, SIGKILL);
  // The server was killed without closing its channel, so both the root proxy and a child proxy
  // must find the channel gone and raise disconnected.
  ASSERT_TRUE(gone_within(pid_, 5s));
  for (const auto& object : {app_, child}) {
    try {
      get(object, "Label");
      ADD_FAILURE() << "a call reached a dead server";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::disconnected) << e.what();
    }
  }
}

TEST(LocalServerStart, FailuresAreServerExecFailures) {
  TempRegistry registry;
  // This path does not exist, while /bin/true starts but exits without offering an application
  // object; both creations must report server_exec_failure.
  register_class({ClassId::parse("{22222222-0000-0000-0000-000000000001}"), "Test.Missing", ServerKind::local,
                  "/nonexistent/server"});
  register_class({ClassId::parse("{22222222-0000-0000-0000-000000000002}"), "Test.Silent", ServerKind::local,
                  "/bin/true"});
  for (const char* prog_id : {"Test.Missing", "Test.Silent"}) {
    try {
      create_object(prog_id);
      ADD_FAILURE() << prog_id << " created";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::server_exec_failure) << prog_id << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace automation
