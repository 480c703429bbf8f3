/*
 * Tests ClassId parsing and the class registry file shared by register_class, unregister_class,
 * find_class, read_registry and write_registry. Each test makes a TempRegistry, which points
 * AUTOMATION_REGISTRY at a file in a fresh directory. The functions under test then use that file,
 * while the test reads it or plants text in it directly. Cases cover round trips, replacement by
 * class id and by ProgID, validation when writing and reading, replacement by rename, and path
 * selection from the environment.
 */
#include "automation/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "automation/error.h"
#include "temp_registry.h"

namespace automation {
namespace {

namespace fs = std::filesystem;

const ClassId first_id = ClassId::parse("{00000000-0000-0000-0000-000000000001}");
const ClassId second_id = ClassId::parse("{00000000-0000-0000-0000-000000000002}");

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes text straight to the file, past write_registry's checks, so tests can plant malformed
// lines.
void write_text(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Lowercase hex parses and prints back as uppercase, and bytes[0] comes from the first two hex
// digits while bytes[15] comes from the last two. Unbraced, short, non-hex and misplaced-hyphen
// strings all give invalid_class_string.
TEST(ClassId, ParsesAndFormatsTheBracedForm) {
  const ClassId id = ClassId::parse("{6b29fc40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(id.to_string(), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(id.bytes[0], 0x6B);
  EXPECT_EQ(id.bytes[15], 0xDA);
  const char* bad[] = {"", "6B29FC40-CA47-1067-B31D-00DD010662DA", "{6B29FC40-CA47-1067-B31D-00DD010662D}",
                       "{6B29FC40-CA47-1067-B31D-00DD010662DG}", "{6B29FC40CCA47-1067-B31D-00DD010662DA}"};
  for (const char* text : bad) {
    try {
      ClassId::parse(text);
      ADD_FAILURE() << text << " parsed";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::invalid_class_string) << text;
    }
  }
}

// Each record becomes one tab-separated line, with in-process written as inproc. A missing file
// reads as no records rather than an error.
TEST(Registry, FileRoundTripsRecords) {
  TempRegistry registry;
  const std::vector<ClassRecord> records = {
      {first_id, "Excel.Application", ServerKind::local, "/usr/bin/sheet host"},
      {second_id, "vek.romvek", ServerKind::in_process, "/opt/vek/libvek.so"},
  };
  write_registry(registry.file(), records);
  EXPECT_EQ(read_registry(registry.file()), records);
  EXPECT_NE(read_text(registry.file()).find("{00000000-0000-0000-0000-000000000002}\tvek.romvek\tinproc\t/opt/vek/libvek.so\n"),
            std::string::npos)
      << read_text(registry.file());
  EXPECT_TRUE(read_registry(registry.directory() / "absent").empty());
}

// A record with the same class id is replaced, and find_class ignores case. unregister_class
// returns true only when it actually removed a record.
TEST(Registry, RegisterReplacesTheClassAndItsProgIdAndUnregisterRemoves) {
  TempRegistry registry;
  register_class({first_id, "Test.One", ServerKind::local, "/bin/one"});
  register_class({second_id, "Test.Two", ServerKind::in_process, "/lib/two.so"});
  register_class({first_id, "Test.One", ServerKind::local, "/bin/one-moved"});
  ASSERT_TRUE(find_class("test.one"));
  EXPECT_EQ(find_class("TEST.ONE")->path, "/bin/one-moved");
  // The ProgID now names another class: the older record goes.
  register_class({first_id, "Test.Two", ServerKind::local, "/bin/three"});
  EXPECT_EQ(read_registry(registry.file()),
            (std::vector<ClassRecord>{{first_id, "Test.Two", ServerKind::local, "/bin/three"}}));
  EXPECT_FALSE(find_class("Test.One"));
  EXPECT_TRUE(unregister_class(first_id));
  EXPECT_FALSE(unregister_class(first_id));
  EXPECT_FALSE(find_class("Test.Two"));
}

// Each record is refused with invalid_argument before any write, so the file never comes to exist.
TEST(Registry, RejectsRecordsItCouldNotReadBack) {
  TempRegistry registry;
  const ClassRecord bad[] = {
      {first_id, "", ServerKind::local, "/bin/x"},
      {first_id, "Tab\tName", ServerKind::local, "/bin/x"},
      {first_id, "Test.X", ServerKind::local, "relative/x"},
      {first_id, "Test.X", ServerKind::local, "/bin/line\nbreak"},
  };
  for (const ClassRecord& r : bad) {
    try {
      register_class(r);
      ADD_FAILURE() << r.prog_id << " " << r.path << " registered";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::invalid_argument) << r.prog_id << " " << r.path;
    }
  }
  EXPECT_FALSE(fs::exists(registry.file()));
}

TEST(Registry, MalformedLinesNameTheirLine) {
  TempRegistry registry;
  const std::string good = "{00000000-0000-0000-0000-000000000001}\tA.B\tlocal\t/bin/a\n";
  struct Case {
    std::string line;
    const char* expected_in_message;
  };
  const Case cases[] = {
      {"{00000000-0000-0000-0000-000000000002}\tC.D\tlocal\n", "four tab-separated fields"},
      {"{00000000-0000-0000-0000-00000000000}\tC.D\tlocal\t/bin/c\n", "invalid class id"},
      {"{00000000-0000-0000-0000-000000000002}\tC.D\tremote\t/bin/c\n", "unknown server kind"},
      {"{00000000-0000-0000-0000-000000000002}\t\tlocal\t/bin/c\n", "empty ProgID"},
      {"{00000000-0000-0000-0000-000000000002}\tC.D\tinproc\tlib/c.so\n", "not absolute"},
  };
  for (const Case& c : cases) {
    write_text(registry.file(), "# comment\n\n" + good + c.line);
    try {
      read_registry(registry.file());
      ADD_FAILURE() << c.line << " was read";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::registry_invalid) << c.line;
      EXPECT_NE(e.description().find(":4: "), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.expected_in_message), std::string::npos) << e.description();
    }
  }
}

TEST(Registry, ReplacementIsAtomic) {
  TempRegistry registry;
  register_class({first_id, "Test.One", ServerKind::local, "/bin/one"});
  const std::string before = read_text(registry.file());
  // A reader that opened the old file keeps reading all of it: the new file
  // is renamed over the name, never written in place.
  std::ifstream reader(registry.file());
  register_class({second_id, "Test.Two", ServerKind::local, "/bin/two"});
  std::stringstream seen;
  // Read only now, after the replacement, from the stream opened on the old file.
  seen << reader.rdbuf();
  EXPECT_EQ(seen.str(), before);
  EXPECT_EQ(read_registry(registry.file()).size(), 2u);
  // No temporary file with .tmp. in its name may remain after a successful write.
  for (const auto& entry : fs::directory_iterator(registry.directory()))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "left behind: " << entry.path();
}

TEST(Registry, FailedWriteLeavesTheOldFile) {
  TempRegistry registry;
  register_class({first_id, "Test.One", ServerKind::local, "/bin/one"});
  const std::string before = read_text(registry.file());
  // A directory where the temporary file would go makes the write fail.
  const fs::path blocker = registry.file().string() + ".tmp." + std::to_string(::getpid());
  fs::create_directory(blocker);
  try {
    register_class({second_id, "Test.Two", ServerKind::local, "/bin/two"});
    ADD_FAILURE() << "write succeeded";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.code(), codes::registry_write);
  }
  EXPECT_EQ(read_text(registry.file()), before);
}

// AUTOMATION_REGISTRY wins when it is set and non-empty. Otherwise an absolute XDG_DATA_HOME gives
// XDG_DATA_HOME/automation/registry, and an unset or relative one falls back to
// HOME/.local/share/automation/registry. The three variables are saved and restored so other tests
// see the environment as before.
TEST(Registry, PathFollowsTheEnvironment) {
  // Copies the value at once, since the pointer getenv returns need not survive later setenv
  // calls.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto automation_registry = saved("AUTOMATION_REGISTRY");
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  // A null value unsets the variable, which is how the cases express an unset variable.
  const auto set = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  struct Case {
    const char* automation_registry;
    const char* xdg_data_home;
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/r/registry", "/data", "/tmp/r/registry"},
      {nullptr, "/data", "/data/automation/registry"},
      {"", "/data", "/data/automation/registry"},
      {nullptr, nullptr, "/home/pupil/.local/share/automation/registry"},
      {nullptr, "relative", "/home/pupil/.local/share/automation/registry"},
  };
  ::setenv("HOME", "/home/pupil", 1);
  for (const Case& c : cases) {
    set("AUTOMATION_REGISTRY", c.automation_registry);
    set("XDG_DATA_HOME", c.xdg_data_home);
    EXPECT_EQ(registry_path(), c.expected) << (c.automation_registry ? c.automation_registry : "(unset)") << ", "
                                           << (c.xdg_data_home ? c.xdg_data_home : "(unset)");
  }
  set("AUTOMATION_REGISTRY", automation_registry ? automation_registry->c_str() : nullptr);
  set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace automation
