// Sheet protection as code meets it.
#include <gtest/gtest.h>

#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

class ProtectionTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Only c1:c9 is unlocked, so the a-column cells stay locked; that is why the first four
    // attempts in code_writes are refused under protection and the last two are not.
    engine_sheet().set_locked(area("c1:c9"), false);
    // a1 holds "kept" so a test can show that a refused ClearContents leaves its value in place.
    put(range("a1"), "Value", "kept");
  }

  // Every way code changes cells, on a locked cell (a1, a2) and on an
  // unlocked one (c1 .. c3), each as "ok" or the error status.
  std::string code_writes() {
    std::string out;
    // error_of reports "no error" or a status text, and attempt folds every status into "refused",
    // so the result tells only whether each write went through, not which error it raised; the
    // space goes before every entry except the first.
    const auto attempt = [&](std::function<void()> body) {
      if (!out.empty()) out += ' ';
      out += error_of(body) == "no error" ? "ok" : "refused";
    };
    attempt([&] { put(range("a2"), "Value", 1.0); });
    attempt([&] { put(range("a2"), "Formula", "=1"); });
    attempt([&] { call(range("a1"), "ClearContents"); });
    // A font change counts as a write too: under protection, Bold on a locked cell is refused like
    // a value.
    attempt([&] { put(get(range("a2"), "Font"), "Bold", true); });
    attempt([&] { put(range("c1"), "Value", 1.0); });
    // The formula cell c3 and the changing cell c2 are both unlocked, so GoalSeek is expected to
    // work under plain protection; six attempts give six words.
    attempt([&] {
      put(range("c3"), "Formula", "=C2^2-2");
      call(range("c3"), "GoalSeek", 0, range("c2"));
    });
    return out;
  }
};

TEST_F(ProtectionTest, PlainProtectionRefusesCodeOnLockedCellsOnly) {
  // A password alone protects contents against code as well, so ProtectionMode reads false.
  call(sheet(), "Protect", named("Password", "Pw1"));
  EXPECT_EQ(show(get(sheet(), "ProtectContents")), show(true));
  EXPECT_EQ(show(get(sheet(), "ProtectionMode")), show(false));
  EXPECT_EQ(code_writes(), "refused refused refused refused ok ok");
  EXPECT_EQ(show(get(range("a1"), "Value")), show("kept"));
  // a2 still reads empty, so the refused Value and Formula writes stored nothing.
  EXPECT_EQ(show(get(range("a2"), "Value")), show(Variant()));
}

TEST_F(ProtectionTest, UserInterfaceOnlyLetsCodeWrite) {
  // The option is named in lower case here, so named arguments must match regardless of case for
  // ProtectionMode to come out true.
  call(sheet(), "Protect", named("Password", "Pw1"), named("userinterfaceonly", true));
  EXPECT_EQ(show(get(sheet(), "ProtectionMode")), show(true));
  EXPECT_EQ(code_writes(), "ok ok ok ok ok ok");
  // Protecting again without the option protects against code as well.
  call(sheet(), "Protect", "Pw1");
  // Protecting again with the same password is accepted and drops UserInterfaceOnly, so code on
  // locked cells is refused again.
  EXPECT_EQ(code_writes(), "refused refused refused refused ok ok");
}

TEST_F(ProtectionTest, PasswordsAreCheckedExactly) {
  call(sheet(), "Protect", named("Password", "Pw1"), named("UserInterfaceOnly", true));
  struct Case {
    const char* what;
    std::function<void()> body;
    std::string error;
  };
  // The password compares case-sensitively, a protected sheet refuses Unprotect without one, and
  // Protect with a different password is refused, while Protect with the same password is
  // accepted.
  const Case cases[] = {
      {"unprotect, wrong case", [&] { call(sheet(), "Unprotect", named("Password", "pw1")); }, error_1004},
      {"unprotect, no password", [&] { call(sheet(), "Unprotect"); }, error_1004},
      {"protect with another password", [&] { call(sheet(), "Protect", named("Password", "other")); }, error_1004},
      {"protect with its password", [&] { call(sheet(), "Protect", named("Password", "Pw1"), named("UserInterfaceOnly", true)); },
       "no error"},
  };
  // The cases run in order on the same sheet, so each refusal must leave it protected; the next
  // check relies on this.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.body), c.error) << c.what;
  EXPECT_EQ(show(get(sheet(), "ProtectContents")), show(true));
  call(sheet(), "Unprotect", named("Password", "Pw1"));
  EXPECT_EQ(show(get(sheet(), "ProtectContents")), show(false));
  call(sheet(), "Unprotect");  // not protected: nothing to do

  // Without a password anyone may unprotect.
  call(sheet(), "Protect");
  EXPECT_EQ(code_writes(), "refused refused refused refused ok ok");
  call(sheet(), "Unprotect");
  EXPECT_EQ(code_writes(), "ok ok ok ok ok ok");
}

}  // namespace
}  // namespace sheethost::objects::testing
