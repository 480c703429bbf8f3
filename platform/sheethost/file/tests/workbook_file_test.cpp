// Workbook files on disk: sealed and plain round trips, files that must not
// open, atomic saving, and the packer that seals readable sources.
#include "file/workbook_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "file/password_envelope.h"
#include "file/tests/file_test_support.h"

namespace sheethost::file {
namespace {

using namespace testing;
using Kind = WorkbookFileError::Kind;

// Checks that a plain file and a sealed file each reopen to the same description, and that only
// the sealed one hides text the workbook contains.
TEST(WorkbookFile, SealedAndPlainFilesReopenWithEverything) {
  TempDir dir;
  Workbook book;
  build_sample(book);
  // The JSON mapping does not keep user_interface_only, so it is cleared first; otherwise
  // describe() would differ after reopening.
  book.sheet(0).objects().protection.user_interface_only = false;
  const std::string before = describe(book);

  save(book, dir / "plain.wb");
  save(book, dir / "sealed.wb", "5217Qwn4093");
  const std::string sealed = read_bytes(dir / "sealed.wb");
  EXPECT_TRUE(sealed.starts_with("SHWBENC1"));
  EXPECT_EQ(sealed.find("Workbook_Open"), std::string::npos) << "the sealed file shows its contents";
  EXPECT_NE(read_bytes(dir / "plain.wb").find("Workbook_Open"), std::string::npos);

  EXPECT_EQ(describe(*load(dir / "plain.wb")), before);
  // load_from_text checks is_sealed before it looks at the password, so a password given for plain
  // JSON is ignored.
  EXPECT_EQ(describe(*load(dir / "plain.wb", "any password")), before) << "a plain file ignores a password";
  EXPECT_EQ(describe(*load(dir / "sealed.wb", "5217Qwn4093")), before);
}

// Seals JSON text directly, without save_to_text, so content and format errors can be placed
// inside a sealed file.
std::string seal_of(std::string_view json) { return seal(json, "pw"); }

// Opens bytes that must fail; returns the error.
WorkbookFileError failure_of(std::string_view bytes, std::string_view password) {
  try {
    auto book = load_from_text(bytes, password);
  } catch (const WorkbookFileError& e) {
    return e;
  }
  // If the bytes load, the test is marked failed and an io error is returned only so the function
  // still has a value.
  ADD_FAILURE() << "opened " << bytes.size() << " bytes";
  return WorkbookFileError(Kind::io, "");
}

TEST(WorkbookFile, DamagedForeignOrWronglyUnlockedFilesFailClearly) {
  Workbook book;
  book.add_sheet("S").set_value(at("A1"), Value::number(1));
  const std::string sealed = save_to_text(book, "right");
  std::string altered = sealed;
  altered[sealed.size() / 2] ^= 0x20;
  // The length 20 is given explicitly because the header bytes contain NULs, which would end a C
  // string early.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);
  const std::string bad_formula =
      R"({"format": "sheethost-workbook", "sheets": [{"name": "S", "cells": {"B5": "=(1"}}]})";

  struct Case {
    const char* what;
    std::string bytes;
    const char* password;
    Kind kind;
    const char* message;  // a part of the message
  };
  // A sealed file with an empty password stops at password_required before any unsealing. The two
  // sealed cases show that format and content errors found after unsealing keep the same kind and
  // message as in plain files.
  const std::vector<Case> cases = {
      {"wrong password", sealed, "Right", Kind::wrong_password_or_altered, "wrong password"},
      {"no password", sealed, "", Kind::password_required, "protected by a password"},
      {"altered byte", altered, "right", Kind::wrong_password_or_altered, "altered"},
      {"cut at the end", sealed.substr(0, sealed.size() - 1), "right", Kind::wrong_password_or_altered, "altered"},
      {"cut in the header", sealed.substr(0, 50), "right", Kind::truncated, "truncated"},
      {"empty file", "", "", Kind::not_a_workbook, "not JSON"},
      {"PNG image", png, "", Kind::not_a_workbook, "not JSON"},
      {"other JSON", R"({"name": "Ada", "tags": [1, 2]})", "", Kind::not_a_workbook, "no \"format\""},
      {"sealed other JSON", seal_of(R"({"format": "x"})"), "pw", Kind::not_a_workbook, "its format is \"x\""},
      {"bad formula", bad_formula, "", Kind::invalid_content, "sheet 'S', cell B5: the formula \"=(1\""},
      {"sealed bad formula", seal_of(bad_formula), "pw", Kind::invalid_content, "sheet 'S', cell B5"},
  };
  for (const Case& c : cases) {
    const WorkbookFileError e = failure_of(c.bytes, c.password);
    EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
        << c.what << ": expected \"" << c.message << "\" in \"" << e.what() << "\"";
  }
}

TEST(WorkbookFile, UnreadablePathsFailAsInputOutputErrors) {
  TempDir dir;
  // Both a missing file and a directory must fail as io errors whose message names the path.
  for (const auto& path : {dir / "missing.wb", dir.path()}) {
    try {
      load(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const WorkbookFileError& e) {
      EXPECT_EQ(e.kind(), Kind::io) << e.what();
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
  Workbook book;
  book.add_sheet("S");
  // The temporary file is created beside the target, so a missing directory makes the save fail
  // before anything is written.
  EXPECT_THROW(save(book, dir / "no such directory" / "x.wb"), WorkbookFileError);
}

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

// Limits the size of files this process writes, as a full disk would.
class FileSizeLimit {
 public:
  // Lowers only the soft limit on file size and keeps the old limits and signal handler so the
  // destructor can restore them.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);  // make the write fail instead of killing the process
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST(WorkbookFile, AFailedSaveLeavesTheOldFileAsItWas) {
  TempDir dir;
  Workbook small;
  small.add_sheet("S").set_value(at("A1"), Value::text("the old file"));
  save(small, dir / "book.wb", "pw");
  const std::string old_bytes = read_bytes(dir / "book.wb");

  Workbook large;
  build_sample(large);
  large.sheet(0).set_values(area("A100:Z200"), Value::text("enough text to outgrow the old file"));
  {
    // The limit is 100 bytes above the old file. The large workbook cannot fit in that, so the
    // write into the temporary file fails.
    const FileSizeLimit limit(old_bytes.size() + 100);
    try {
      save(large, dir / "book.wb", "pw");
      ADD_FAILURE() << "saved beyond the file size limit";
    } catch (const WorkbookFileError& e) {
      EXPECT_EQ(e.kind(), Kind::io) << e.what();
    }
  }
  // The write failed before the rename, so the target still holds the old bytes and still opens
  // with the old password.
  EXPECT_EQ(read_bytes(dir / "book.wb"), old_bytes);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"book.wb"}) << "the temporary file is left behind";
  EXPECT_EQ(show(load(dir / "book.wb", "pw")->sheet(0).value(at("A1"))), "\"the old file\"");

  // With the limit lifted the same save succeeds, which shows the earlier failure came only from
  // the limit.
  save(large, dir / "book.wb", "pw");
  EXPECT_EQ(describe(*load(dir / "book.wb", "pw")), describe(large));
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"book.wb"});
}

TEST(WorkbookFile, ATextThatIsNotUtf8FailsTheSaveAndLeavesTheFile) {
  TempDir dir;
  Workbook book;
  Sheet& sheet = book.add_sheet("S");
  save(book, dir / "book.wb");
  const std::string old_bytes = read_bytes(dir / "book.wb");
  // The lone byte after "caf" is not valid UTF-8. save_to_text fails while serialising, before any
  // temporary file exists.
  sheet.set_value(at("B2"), Value::text("caf\xE9"));
  try {
    save(book, dir / "book.wb");
    ADD_FAILURE() << "saved a text that is not UTF-8";
  } catch (const WorkbookFileError& e) {
    EXPECT_EQ(e.kind(), Kind::invalid_content) << e.what();
    EXPECT_NE(std::string(e.what()).find("not UTF-8"), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_bytes(dir / "book.wb"), old_bytes);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"book.wb"});
}

// Runs the packer with `password` on its standard input; returns its exit status
// and leaves what it wrote to standard error in `errors`.
int run_packer(const std::string& arguments, const std::string& password, const TempDir& dir, std::string& errors) {
  const auto error_file = dir / "packer-errors.txt";
  // printf sends the password plus a newline to the packer's standard input, and standard error
  // goes to a file in dir. Arguments are pasted into the shell command as given, so callers quote
  // each path themselves.
  const std::string command =
      "printf '%s\\n' '" + password + "' | '" PACK_WORKBOOK_PATH "' " + arguments + " 2> '" + error_file.string() + "'";
  const int status = std::system(command.c_str());
  errors = read_bytes(error_file);
  std::filesystem::remove(error_file);
  // A packer killed by a signal gives -1, which matches no expected status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PackWorkbook, PacksASourceDirectoryAndModuleFilesIntoASealedFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "src" / "macros");
  write_bytes(dir / "src" / "workbook.json", R"({
    "format": "sheethost-workbook",
    "sheets": [ { "name": "huaying", "cells": { "A1": 2, "B1": "=A1*21" } } ]
  })");
  // The expected modules show that only .lua files under macros become modules, named by their
  // file stem; notes.txt is left out.
  write_bytes(dir / "src" / "macros" / "huaying.lua", "function Worksheet_Change(target) end\n");
  write_bytes(dir / "src" / "macros" / "notes.txt", "not a module");
  // A module file passed as an argument is added under its stem, here ThisWorkbook, beside the
  // modules found in the source directory.
  write_bytes(dir / "ThisWorkbook.lua", "-- 打开\n");

  const std::string arguments = "'" + (dir / "src").string() + "' '" + (dir / "ThisWorkbook.lua").string() + "' '" +
                                (dir / "toolbox.wb").string() + "' --password-stdin";
  std::string errors;
  ASSERT_EQ(run_packer(arguments, "5217Qwn4093", dir, errors), 0) << errors;
  EXPECT_TRUE(read_bytes(dir / "toolbox.wb").starts_with("SHWBENC1"));

  auto book = load(dir / "toolbox.wb", "5217Qwn4093");
  // B1 is =A1*21 with A1 = 2, so it shows 42.
  EXPECT_EQ(show(book->sheet("huaying").value(at("B1"))), "42");
  EXPECT_EQ(book->macro_modules(),
            (std::map<std::string, std::string>{{"ThisWorkbook", "-- 打开\n"},
                                                {"huaying", "function Worksheet_Change(target) end\n"}}));
}

TEST(PackWorkbook, StopsWithTheSourceErrorsPlaceAndWritesNothing) {
  TempDir dir;
  write_bytes(dir / "workbook.json",
              R"({"format": "sheethost-workbook", "sheets": [{"name": "daishu", "cells": {"C3": "=SUM(1"}}]})");
  const std::string json = "'" + (dir / "workbook.json").string() + "'";
  const std::string output = "'" + (dir / "out.wb").string() + "'";
  struct Case {
    std::string arguments;
    std::string password;
    int status;
    const char* message;
  };
  // A source error ends with status 1 and names the sheet and cell. A missing --password-stdin or
  // a missing source path is a usage error with status 2.
  const std::vector<Case> cases = {
      {json + " " + output + " --password-stdin", "pw", 1, "sheet 'daishu', cell C3: the formula"},
      {json + " " + output, "pw", 2, "usage: pack-workbook"},
      {output + " --password-stdin", "pw", 2, "usage: pack-workbook"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(run_packer(c.arguments, c.password, dir, errors), c.status) << c.arguments;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.arguments << "\n" << errors;
    // No case may leave an out.wb behind, whatever its status.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wb")) << c.arguments;
  }

  // Module m is given both in the JSON macros and as m.lua, which must be refused rather than one
  // overriding the other.
  write_bytes(dir / "workbook.json", R"({"format": "sheethost-workbook", "macros": {"m": ""}})");
  write_bytes(dir / "m.lua", "");
  std::string errors;
  EXPECT_EQ(run_packer(json + " '" + (dir / "m.lua").string() + "' " + output + " --password-stdin", "pw", dir, errors),
            1);
  EXPECT_NE(errors.find("the macro module 'm' is given twice"), std::string::npos) << errors;
  // The empty password reaches the packer as an empty line and is refused with status 1 before
  // anything is written.
  EXPECT_EQ(run_packer(json + " " + output + " --password-stdin", "", dir, errors), 1);
  EXPECT_NE(errors.find("no password"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.wb"));
}

}  // namespace
}  // namespace sheethost::file
