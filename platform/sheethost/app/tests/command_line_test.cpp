// How sheethost reads its command line, and its registration as the local
// server of "Excel.Application".
#include <regex>

#include "automation/registry.h"
#include "host_test_support.h"

namespace sheethost::app::testing {
namespace {

// Each case runs the real program. out and err are regex patterns searched in its output, so "^$"
// requires no output at all, and errors are checked only for their message followed by the usage
// text.
TEST(HostCommandLine, UsageAndBadUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // patterns that standard output and error match
    const char* err;
  };
  // Every malformed command exits with 2 and writes nothing on standard output. For example, --run
  // without --headless, or a second workbook, is refused, and so is "--help extra", even though
  // --help alone exits with 0.
  const Case cases[] = {
      {{"--help"}, 0, "^usage: sheethost --headless --run SCRIPT FILE\n", "^$"},
      {{}, 2, "^$", "no action given\nusage: "},
      {{"book.wb"}, 2, "^$", "no action given\nusage: "},
      {{"--run", "a.lua", "b.wb"}, 2, "^$", "--run needs --headless\nusage: "},
      {{"--headless", "--run", "a.lua"}, 2, "^$", "needs one workbook FILE\nusage: "},
      {{"--headless", "--run", "a.lua", "b.wb", "c.wb"}, 2, "^$", "needs one workbook FILE\nusage: "},
      {{"--headless", "--run", "a.lua", "b.wb", "--password", "x"}, 2, "^$", "unknown option --password\nusage: "},
      {{"--automation-fd", "x"}, 2, "^$", "--automation-fd needs a descriptor number.*\nusage: "},
      {{"--regserver", "extra"}, 2, "^$", "--regserver takes no other options\nusage: "},
      {{"--help", "extra"}, 2, "^$", "usage: "},
  };
  // One folder serves every case because none of them registers anything; each run overwrites the
  // stdin, stdout and stderr files.
  const HostFolder folder;
  for (const Case& c : cases) {
    const HostRun run = run_sheethost(folder, c.args, "");
    const std::string shown = c.args.empty() ? "(no arguments)" : c.args.front() + " ...";
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(c.out))) << shown << ": " << run.out;
    EXPECT_TRUE(std::regex_search(run.err, std::regex(c.err))) << shown << ": " << run.err;
  }
}

// AUTOMATION_REGISTRY points at the folder's registry, so --regserver writes exactly one
// local-server record carrying the canonical path of the binary. The lookup in lower case is
// expected to find it.
TEST(HostCommandLine, RegistersAndUnregistersAsTheLocalServer) {
  const HostFolder folder;
  ASSERT_EQ(run_sheethost(folder, {"--regserver"}, "").status, 0);
  const auto records = automation::read_registry(folder.registry_file());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].prog_id, "Excel.Application");
  EXPECT_EQ(records[0].kind, automation::ServerKind::local);
  EXPECT_EQ(records[0].path, fs::canonical(SHEETHOST));
  EXPECT_EQ(automation::find_class("excel.application"), records[0]);

  // Unregistering removes the record and leaves the registry empty.
  ASSERT_EQ(run_sheethost(folder, {"--unregserver"}, "").status, 0);
  EXPECT_TRUE(automation::read_registry(folder.registry_file()).empty());
}

}  // namespace
}  // namespace sheethost::app::testing
