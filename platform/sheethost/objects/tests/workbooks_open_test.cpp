// Workbooks.Open of workbook files, sealed and plain, and saving them back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "file/workbook_file.h"
#include "object_test_support.h"

namespace sheethost::objects::testing {
namespace {

namespace fs = std::filesystem;

// The same password seals the file in SetUp and opens it in the tests; the wrong-password case
// differs from it only in letter case.
constexpr const char* password = "5217Qwn4093";

class WorkbooksOpenTest : public HostTest {
 protected:
  // SetUp saves a sealed file holding one sheet, "daishu", protected with UserInterfaceOnly, plus
  // a ThisWorkbook macro module. It also defines Workbook_Open so each run records which book
  // ThisWorkbook is at that moment.
  void SetUp() override {
    HostTest::SetUp();
    // The process id keeps folders of test processes running at the same time apart.
    folder = fs::temp_directory_path() / ("objects_open_test_" + std::to_string(getpid()));
    fs::create_directories(folder);
    engine::Workbook source;
    engine::Sheet& s = source.add_sheet("daishu");
    s.set_value(at("a1"), engine::Value::text("hello"));
    s.objects().protection = {.is_protected = true, .password = "p", .user_interface_only = true};
    source.macro_modules()["ThisWorkbook"] = "function Workbook_Open() end";
    sealed = (folder / "toolbox.wb").string();
    file::save(source, sealed, password);
    runner->define("ThisWorkbook", "Workbook_Open", [this](std::span<const Variant>) {
      opened.push_back(automation::to_text(get(get(app, "ThisWorkbook"), "Name")));
      return MacroOutcome{};
    });
  }

  void TearDown() override {
    // The base TearDown runs first, then the folder and every file saved into it are removed.
    HostTest::TearDown();
    fs::remove_all(folder);
  }

  Variant workbooks() { return get(app, "Workbooks"); }

  // Unlike error_of, this adds the error description after the status text, so a case can check
  // both.
  std::string description_of(const std::function<void()>& body) {
    try {
      body();
    } catch (const automation::AutomationError& e) {
      return automation::status_text(e.code()) + " " + e.description();
    }
    return "no error";
  }

  fs::path folder;
  std::string sealed;
  std::vector<std::string> opened;
};

TEST_F(WorkbooksOpenTest, OpensASealedFileWithThePasswordAsFifthArgument) {
  const Variant missing = Variant::missing();
  // The password is the fifth positional argument, so Variant::missing() fills the three before
  // it.
  const Variant wb = call(workbooks(), "Open", sealed, missing, missing, missing, password);
  EXPECT_EQ(show(get(wb, "Name")), show("toolbox.wb"));
  EXPECT_EQ(show(get(wb, "FullName")), show(sealed));
  // Workbook_Open ran once, and during it ThisWorkbook was already the opened book.
  EXPECT_EQ(opened, std::vector<std::string>{"toolbox.wb"});
  EXPECT_EQ(show(get(get(app, "ActiveWorkbook"), "Name")), show("toolbox.wb"));
  const Variant s = get(wb, "Worksheets", "Daishu");
  EXPECT_EQ(show(get(get(s, "Range", "A1"), "Value")), show("hello"));
  // The file does not keep UserInterfaceOnly: code is refused until it protects again.
  EXPECT_EQ(show(get(s, "ProtectContents")), show(true));
  EXPECT_EQ(show(get(s, "ProtectionMode")), show(false));
  EXPECT_EQ(error_of([&] { put(get(s, "Range", "b2"), "Value", 1.0); }), error_1004);

  // Opening the same file again gives the open workbook.
  const Variant again = call(workbooks(), "Open", sealed, named("Password", password));
  EXPECT_EQ(show(get(workbooks(), "Count")), show(std::int32_t{2}));
  EXPECT_EQ(show(again), show(wb));
  EXPECT_EQ(show(get(workbooks(), "Item", "toolbox.WB")), show(wb));
}

TEST_F(WorkbooksOpenTest, RefusesAWrongOrMissingPasswordClearly) {
  struct Case {
    const char* what;
    std::function<void()> open;
    const char* says;
  };
  const Case cases[] = {
      {"wrong password", [&] { call(workbooks(), "Open", sealed, named("Password", "5217qwn4093")); }, "not correct"},
      {"no password", [&] { call(workbooks(), "Open", sealed); }, "password"},
      {"no file", [&] { call(workbooks(), "Open", (folder / "none.wb").string()); }, "cannot open"},
  };
  for (const Case& c : cases) {
    const std::string d = description_of(c.open);
    // rfind at position 0 returns 0 only when the description starts with the 1004 status text.
    EXPECT_EQ(d.rfind(error_1004, 0), 0u) << c.what << ": " << d;
    EXPECT_NE(d.find(c.says), std::string::npos) << c.what << ": " << d;
  }
  // No failed Open added a workbook or ran Workbook_Open.
  EXPECT_EQ(show(get(workbooks(), "Count")), show(std::int32_t{1}));
  EXPECT_TRUE(opened.empty());
}

TEST_F(WorkbooksOpenTest, SavedChangesSurviveReopening) {
  Variant wb = call(workbooks(), "Open", sealed, named("Password", password));
  const Variant s = get(wb, "Worksheets", 1);
  // Protecting again with UserInterfaceOnly lets code write to the locked sheet, since the option
  // is not kept in the file.
  call(s, "Protect", named("Password", "p"), named("UserInterfaceOnly", true));
  put(get(s, "Cells", 2, 1), "Value", "changed");
  automation::Dispatch& w = automation::target(wb);
  const std::vector<Variant> colour{3, 0x00FF80};  // &HBBGGRR
  // Colors takes an index, so the put goes through invoke with the index and the value as
  // positional arguments.
  w.invoke(w.id_of_name("Colors"), automation::InvokeKind::property_put, colour, {});
  call(wb, "Close", named("SaveChanges", true));
  EXPECT_EQ(show(get(workbooks(), "Count")), show(std::int32_t{1}));

  wb = call(workbooks(), "Open", sealed, named("Password", password));
  EXPECT_EQ(show(get(get(get(wb, "Worksheets", 1), "Range", "a2"), "Value")), show("changed"));
  EXPECT_EQ(show(get(wb, "Colors", 3)), show(std::int32_t{0x00FF80}));

  const std::string copy = (folder / "copy.wb").string();
  // SaveAs moves the workbook to the new path and seals it with the new password, so the old
  // password no longer opens the copy.
  call(wb, "SaveAs", copy, named("Password", "other"));
  EXPECT_EQ(show(get(wb, "FullName")), show(copy));
  call(wb, "Close");
  EXPECT_EQ(error_of([&] { call(workbooks(), "Open", copy, named("Password", password)); }), error_1004);
  call(workbooks(), "Open", copy, named("Password", "other"));

  // A workbook opened read-only, or never saved, is not saved in place.
  const Variant read_only = call(workbooks(), "Open", sealed, Variant::missing(), true, Variant::missing(), password);
  EXPECT_EQ(error_of([&] { call(read_only, "Save"); }), error_1004);
  EXPECT_EQ(error_of([&] { call(book, "Save"); }), error_1004);
}

}  // namespace
}  // namespace sheethost::objects::testing
