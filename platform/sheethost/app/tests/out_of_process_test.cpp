// A client in this process creates "Excel.Application", which starts
// sheethost as a local server, and drives it by member name.
#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "automation/activation.h"
#include "automation/conversion.h"
#include "automation/error.h"
#include "host_test_support.h"
#include "process_watch.h"
#include "run_program.h"

namespace sheethost::app::testing {
namespace {

using namespace std::chrono_literals;
using automation::AutomationError;
using automation::call;
using automation::Dispatch;
using automation::get;
using automation::named;
using automation::put;
using automation::Variant;

// The sheethost processes started with this test's registry: the server is
// detached, so its id is found by its program and its environment.
std::set<int> hosts_of(const fs::path& registry_file) {
  std::set<int> found;
  const fs::path program = fs::canonical(SHEETHOST);
  const std::string marker = "AUTOMATION_REGISTRY=" + registry_file.string();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) != program || error) continue;
    const std::string environment = read_text(entry.path() / "environ");
    for (std::size_t start = 0; start < environment.size();) {
      const std::size_t end = environment.find('\0', start);
      if (environment.compare(start, end - start, marker) == 0 && !process_gone(std::stoi(name)))
        found.insert(std::stoi(name));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return found;
}

// "ok", or "error: " and the automation error's description.
std::string outcome(const std::function<void()>& body) {
  try {
    body();
    return "ok";
  } catch (const AutomationError& e) {
    return "error: " + e.description();
  }
}

class OutOfProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProgramResult registered = run_program({REGSERVER, SHEETHOST});
    ASSERT_EQ(registered.status, 0) << registered.output;
    app_ = start_host();
  }

  void TearDown() override {
    app_.reset();
    for (const int pid : pids_) {
      if (gone_within(pid, 5s)) continue;
      ::kill(pid, SIGKILL);
      if (!lingering_.contains(pid)) ADD_FAILURE() << "the host " << pid << " outlived its client";
    }
    // Whatever else a host wrote on its way out (a complaint at exit, say) is a fault.
    const std::string unexpected = std::regex_replace(host_stderr(), std::regex(expected_host_errors_), "");
    EXPECT_EQ(unexpected, "") << "the hosts' standard error";
  }

  // A new host process. Its standard error, inherited from us, goes to a
  // file of the test folder, where its reports of failing macros are read.
  std::shared_ptr<Dispatch> start_host() {
    const int saved = ::dup(STDERR_FILENO);
    const int host_err = ::open(folder_.path("host-stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(host_err, STDERR_FILENO);
    ::close(host_err);
    std::shared_ptr<Dispatch> app;
    try {
      app = automation::create_object("Excel.Application");
    } catch (...) {
      ::dup2(saved, STDERR_FILENO);
      ::close(saved);
      throw;
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::set<int> started = hosts_of(folder_.registry_file());
    for (const int known : pids_) started.erase(known);
    EXPECT_EQ(started.size(), 1u) << "cannot tell the new host's process";
    if (!started.empty()) pids_.push_back(*started.begin());
    return app;
  }

  std::string host_stderr() const { return read_text(folder_.path("host-stderr.txt")); }

  Variant open_book(const std::shared_ptr<Dispatch>& app, const fs::path& path, const std::string& password) {
    return call(get(app, "Workbooks"), "Open", path.string(), Variant::missing(), Variant::missing(),
                Variant::missing(), password);
  }

  HostFolder folder_;
  std::shared_ptr<Dispatch> app_;
  std::vector<int> pids_;
  std::set<int> lingering_;                  // hosts expected to outlive their client, killed at the end
  std::string expected_host_errors_ = "^$";  // lines the hosts are expected to write on standard error
};

TEST_F(OutOfProcess, OpensTheWorkbookWithItsPasswordOnly) {
  const Variant workbooks = get(app_, "Workbooks");
  const std::string path = folder_.book().string();
  const Variant missing = Variant::missing();
  struct Case {
    const char* what;
    std::function<void()> open;
    const char* expected;  // a pattern the outcome matches
  };
  const Case cases[] = {
      {"wrong password, fifth argument", [&] { call(workbooks, "Open", path, missing, missing, missing, "wrong"); },
       "^error: .*the password for '.*book\\.wb' is not correct"},
      {"no password", [&] { call(workbooks, "Open", path); }, "^error: .*protected by a password"},
      {"right password, fifth argument",
       [&] { call(workbooks, "Open", path, missing, missing, missing, workbook_password); }, "^ok$"},
      {"right password, named", [&] { call(workbooks, "Open", path, named("Password", workbook_password)); }, "^ok$"},
  };
  for (const Case& c : cases) {
    const std::string result = outcome(c.open);
    EXPECT_TRUE(std::regex_search(result, std::regex(c.expected))) << c.what << ": " << result;
  }
  // Opening the open file again hands back the same workbook; Workbook_Open ran once.
  EXPECT_EQ(get(workbooks, "Count"), Variant(1));
  const Variant calc = get(get(workbooks, "Item", 1), "Worksheets", "calc");
  EXPECT_EQ(get(get(calc, "Range", "B5"), "Value"), Variant(1.0));
  EXPECT_EQ(get(get(app_, "ActiveWorkbook"), "Name"), Variant("book.wb"));
}

TEST_F(OutOfProcess, PropertiesAndMethodsRoundTripByName) {
  const Variant book = open_book(app_, folder_.book(), workbook_password);
  const Variant calc = get(book, "Worksheets", "calc");
  const auto range = [&](const char* address) { return get(calc, "Range", address); };

  EXPECT_EQ(get(app_, "Visible"), Variant(false));
  put(app_, "Visible", true);
  EXPECT_EQ(get(app_, "visible"), Variant(true));
  put(app_, "Visible", false);

  automation::Array block(2, 2);
  block.at(1, 1) = "a";
  block.at(1, 2) = 2.5;
  block.at(2, 2) = true;
  struct Case {
    const char* address;
    const char* write;  // member written
    Variant value;
    const char* read;  // member read back
    Variant expected;
  };
  const Case cases[] = {
      {"B1", "Value", 3.0, "Value", 3.0},
      {"B2", "Value", Variant(), "Value", 7.0},  // B2 is =B1^2-2: nothing written
      {"C1", "Formula", "=B1*4", "Value", 12.0},
      {"C1", "Formula", "=B1*4", "Formula", "=B1*4"},
      {"C2:C3", "Formula", "=B1+1", "Formula",
       [] {
         automation::Array filled(2, 1);
         filled.at(1, 1) = "=B1+1";
         filled.at(2, 1) = "=B2+1";
         return Variant(filled);
       }()},
      {"D1:E2", "Value", block, "Value", block},
      {"F1", "Value", "x+1", "Text", "x+1"},
  };
  for (const Case& c : cases) {
    if (!c.value.is_empty()) put(range(c.address), c.write, c.value);
    EXPECT_EQ(get(range(c.address), c.read), c.expected) << c.address << "." << c.read;
  }

  // GoalSeek by named arguments: x^2-2 = 0 from x = 3.
  EXPECT_EQ(call(range("B2"), "GoalSeek", named("Goal", 0), named("ChangingCell", range("B1"))), Variant(true));
  EXPECT_NEAR(automation::to_double(get(range("B1"), "Value")), std::sqrt(2.0), 0.001);
  EXPECT_LE(std::abs(automation::to_double(get(range("B2"), "Value"))), 0.001);

  // The sheet module's function and the sheet's control, as members of the worksheet.
  const double f = automation::to_double(get(range("B2"), "Value"));
  EXPECT_EQ(automation::to_double(call(calc, "jxms")), 2 * f);
  EXPECT_EQ(automation::to_double(get(range("B6"), "Value")), 2 * f);
  EXPECT_EQ(get(get(calc, "OptionButton1"), "Value"), Variant(true));
}

TEST_F(OutOfProcess, ChangeMacroReactsToClientWritesWhileEventsAreOn) {
  const Variant calc = get(open_book(app_, folder_.book(), workbook_password), "Worksheets", "calc");
  struct Step {
    bool events;
    double x;
    const char* seen;  // calc!B3 afterwards
    double count;      // calc!B4 afterwards
  };
  const Step steps[] = {
      {true, 5, "x is 5", 1},
      {false, 6, "x is 5", 1},
      {true, 7, "x is 7", 2},
  };
  for (const Step& s : steps) {
    put(app_, "EnableEvents", s.events);
    put(get(calc, "Range", "B1"), "Value", s.x);
    EXPECT_EQ(get(get(calc, "Range", "B3"), "Value"), Variant(s.seen)) << "x = " << s.x;
    EXPECT_EQ(get(get(calc, "Range", "B4"), "Value"), Variant(s.count)) << "x = " << s.x;
  }
}

TEST_F(OutOfProcess, FailingMacrosAreReportedWhileTheHostKeepsServing) {
  const Variant calc = get(open_book(app_, folder_.book(), workbook_password), "Worksheets", "calc");
  // An event macro fails where the client cannot hear of it: the host reports it.
  expected_host_errors_ = R"(calc:\d+: E1 refuses 'fail'\n)";
  put(get(calc, "Range", "E1"), "Value", "fail");
  EXPECT_TRUE(std::regex_search(host_stderr(), std::regex(expected_host_errors_))) << host_stderr();
  // A macro called by name fails in its caller.
  const std::string failure = outcome([&] { call(calc, "broken"); });
  EXPECT_TRUE(std::regex_search(failure, std::regex(R"(^error: .*calc:\d+: attempt to index a nil value)"))) << failure;
  // The host still serves, macros included.
  put(get(calc, "Range", "B1"), "Value", 4.0);
  EXPECT_EQ(get(get(calc, "Range", "B3"), "Value"), Variant("x is 4"));
  EXPECT_EQ(get(app_, "Name"), Variant("sheethost"));
}

TEST_F(OutOfProcess, HostExitsWithItsClientUnlessVisible) {
  struct Case {
    const char* what;
    std::function<void(const std::shared_ptr<Dispatch>&)> before_release;
    bool stays;
  };
  const Case cases[] = {
      {"never visible", [](const auto&) {}, false},
      {"visible", [](const auto& app) { put(app, "Visible", true); }, true},
      {"visible, then Quit",
       [](const auto& app) {
         put(app, "Visible", true);
         call(app, "Quit");
       },
       false},
  };
  for (const Case& c : cases) {
    auto app = start_host();
    const int pid = pids_.back();
    open_book(app, folder_.book(), workbook_password);
    c.before_release(app);
    app.reset();
    if (!c.stays) {
      EXPECT_TRUE(gone_within(pid, 5s)) << c.what;
      continue;
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(process_gone(pid)) << c.what << ": a visible host stays for its user";
    lingering_.insert(pid);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(gone_within(pid, 5s)) << c.what << ": SIGTERM ends a host with no client";
  }
}

TEST_F(OutOfProcess, SavesWithANewPasswordAndReopens) {
  const fs::path copy = folder_.path("saved copy.wb");
  const Variant book = open_book(app_, folder_.book(), workbook_password);
  put(get(get(book, "Worksheets", "calc"), "Range", "B1"), "Value", 9.0);
  call(book, "SaveAs", copy.string(), named("Password", "another secret"));
  EXPECT_EQ(get(book, "FullName"), Variant(copy.string()));
  call(book, "Close");
  EXPECT_EQ(get(get(app_, "Workbooks"), "Count"), Variant(0));

  const std::string refused = outcome([&] { open_book(app_, copy, workbook_password); });
  EXPECT_TRUE(std::regex_search(refused, std::regex("^error: .*is not correct"))) << refused;
  const Variant calc = get(open_book(app_, copy, "another secret"), "Worksheets", "calc");
  struct Cell {
    const char* address;
    Variant expected;
  };
  const Cell cells[] = {
      {"B1", 9.0},       // the edit was saved
      {"B2", 79.0},      // and the formula over it
      {"B3", "x is 9"},  // so was what its change macro wrote
      {"B5", 2.0},       // Workbook_Open ran again on the saved count
  };
  for (const Cell& c : cells) EXPECT_EQ(get(get(calc, "Range", c.address), "Value"), c.expected) << c.address;
  // The original file is as it was.
  const Variant original = get(open_book(app_, folder_.book(), workbook_password), "Worksheets", "calc");
  EXPECT_EQ(get(get(original, "Range", "B1"), "Value"), Variant(1.0));
}

}  // namespace
}  // namespace sheethost::app::testing
