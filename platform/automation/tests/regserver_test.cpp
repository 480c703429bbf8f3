/*
 * Runs the regserver program on the two test servers and checks the registry file it leaves
 * behind. The child inherits AUTOMATION_REGISTRY from TempRegistry, so it writes to the temporary
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "automation/registry.h"
#include "run_program.h"
#include "temp_registry.h"
#include "test_servers.h"

namespace automation {
namespace {

namespace fs = std::filesystem;

TEST(Regserver, RegistersAndUnregistersBothKindsOfServer) {
  TempRegistry registry;
  struct Case {
    const char* path;
    const char* prog_id;
    const char* class_id;
    ServerKind kind;
  };
  const Case cases[] = {
      {TEST_INPROC_LIBRARY, test_inproc_prog_id, test_inproc_class_id, ServerKind::in_process},
      {TEST_LOCAL_SERVER, test_local_prog_id, test_local_class_id, ServerKind::local},
  };
  for (const Case& c : cases) {
    // run_program merges standard output and error, so a failure prints whatever regserver
    // reported.
    ProgramResult r = run_program({REGSERVER, c.path});
    ASSERT_EQ(r.status, 0) << c.path << ": " << r.output;
    const auto record = find_class(c.prog_id);
    ASSERT_TRUE(record) << c.path;
    // The stored path must equal the fs::canonical form of the path given.
    EXPECT_EQ(*record, (ClassRecord{ClassId::parse(c.class_id), c.prog_id, c.kind, fs::canonical(c.path)}));
  }
  for (const Case& c : cases) {
    ProgramResult r = run_program({REGSERVER, "--unregister", c.path});
    ASSERT_EQ(r.status, 0) << c.path << ": " << r.output;
    EXPECT_FALSE(find_class(c.prog_id)) << c.path;
  }
  EXPECT_TRUE(read_registry(registry.file()).empty());
}

TEST(Regserver, RelativePathIsRecordedAbsolute) {
  TempRegistry registry;
  const fs::path library = TEST_INPROC_LIBRARY;
  // This path is relative to the working directory, which the child shares, so regserver must make
  // it absolute itself.
  const fs::path relative = fs::relative(library, fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  ProgramResult r = run_program({REGSERVER, relative.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(find_class(test_inproc_prog_id)->path, fs::canonical(library));
}

// Status 2 marks bad usage and status 1 a file that cannot be registered, each with a message
// naming the cause. No case creates the registry file.
TEST(Regserver, RefusesWhatIsNotAServer) {
  TempRegistry registry;
  const fs::path text = registry.directory() / "notes.txt";
  std::ofstream(text) << "not a server\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* in_output;
  };
  const Case cases[] = {
      {{REGSERVER}, 2, "usage"},
      {{REGSERVER, "--bogus", TEST_INPROC_LIBRARY}, 2, "usage"},
      {{REGSERVER, (registry.directory() / "absent.so").string()}, 1, "absent.so"},
      {{REGSERVER, text.string()}, 1, "neither a loadable library nor an executable"},
      // A library without the entry points.
      {{REGSERVER, "--unregister", AUTOMATION_LIBRARY}, 1, "does not export DllUnregisterServer"},
      // An executable that is no server fails its --regserver run.
      {{REGSERVER, "/bin/false"}, 1, "--regserver failed"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_program(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.output;
    EXPECT_NE(r.output.find(c.in_output), std::string::npos) << r.output;
  }
  EXPECT_FALSE(fs::exists(registry.file()));
}

}  // namespace
}  // namespace automation
