/*
 * Tests in-process servers end to end. Before each test, the register-server program runs on the
 * test library inside a temporary registry. The tests then check the recorded class entry,
 * creation by ProgID and calls by name, the library's view of this process's running-object table,
 * unloading once no object is alive, and the error codes of failed creations.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "automation/activation.h"
#include "automation/error.h"
#include "automation/registry.h"
#include "automation/running_objects.h"
#include "automation/member_table.h"
#include "run_program.h"
#include "temp_registry.h"
#include "test_servers.h"

namespace automation {
namespace {

bool library_loaded() {
  // RTLD_NOLOAD never loads the library and only looks for one already loaded, so a non-null
  // handle means the library is in the process.
  void* handle = ::dlopen(TEST_INPROC_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);  // NOLOAD still counts a reference
  return handle != nullptr;
}

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // registry_ is constructed before SetUp runs, so the registration this program writes lands in
    // the temporary registry that the test then reads.
    const ProgramResult r = run_program({REGSERVER, TEST_INPROC_LIBRARY});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  TempRegistry registry_;
};

TEST_F(InProcess, RegistrationRecordsTheLibraryPath) {
  const auto record = find_class(test_inproc_prog_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->class_id, ClassId::parse(test_inproc_class_id));
  EXPECT_EQ(record->kind, ServerKind::in_process);
  EXPECT_EQ(record->path, std::filesystem::canonical(TEST_INPROC_LIBRARY));
}

TEST_F(InProcess, CreatedByProgIdAndCalledByName) {
  const auto counter = create_object("automation.testcounter");
  put(counter, "Count", 5);
  EXPECT_EQ(call(counter, "Add", 2), Variant(7));
  // Named arguments may come in any order, and member and argument names ignore letter case: Add
  // with Amount 2 and Times 3 adds 6, taking Count from 7 to 13.
  EXPECT_EQ(call(counter, "add", named("Times", 3), named("Amount", 2)), Variant(13));
  EXPECT_EQ(get(counter, "COUNT"), Variant(13));
  // Each creation is a new object.
  EXPECT_EQ(get(create_object(test_inproc_prog_id), "Count"), Variant(0));
}

TEST_F(InProcess, LibrarySeesTheProcessRunningObjectTable) {
  class Host : public TableDispatch<Host> {
   public:
    static const MemberTable<Host>& members() {
      static const MemberTable<Host> table{
          {"Name", 1, InvokeKind::property_get, [](Host&, const Args&) { return Variant("the host"); }},
      };
      return table;
    }
  };
  const auto counter = create_object(test_inproc_prog_id);
  // With nothing registered yet, the library's lookup of its host fails, and the
  // operation_unavailable code reaches this caller.
  try {
    call(counter, "HostName");
    ADD_FAILURE() << "found a host before one was registered";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.code(), codes::operation_unavailable);
  }
  const auto cookie = register_active(test_host_prog_id, std::make_shared<Host>());
  EXPECT_EQ(call(counter, "HostName"), Variant("the host"));
  revoke_active(cookie);
}

TEST_F(InProcess, LibraryUnloadsOnlyWhenNoObjectIsAlive) {
  auto counter = create_object(test_inproc_prog_id);
  ASSERT_TRUE(library_loaded());
  // While counter still holds the object, the library must stay loaded through
  // free_unused_libraries.
  free_unused_libraries();
  EXPECT_TRUE(library_loaded());
  EXPECT_EQ(call(counter, "Add", 1), Variant(1));
  counter.reset();
  free_unused_libraries();
  EXPECT_FALSE(library_loaded());
  // It loads again on the next creation.
  EXPECT_EQ(get(create_object(test_inproc_prog_id), "Count"), Variant(0));
}

TEST_F(InProcess, CreationFailuresCarryTheirCodes) {
  const ClassId other = ClassId::parse("{11111111-2222-3333-4444-555555555555}");
  // This library exists but serves a different class id, so creation reaches it and fails inside
  // it. The next record names a library that cannot be loaded at all.
  register_class({other, "Test.WrongClass", ServerKind::in_process, TEST_INPROC_LIBRARY});
  register_class({ClassId::parse("{11111111-2222-3333-4444-555555555556}"), "Test.NoLibrary", ServerKind::in_process,
                  "/nonexistent/libnothing.so"});
  struct Case {
    const char* prog_id;
    Status code;
    const char* in_description;
  };
  const Case cases[] = {
      {"Test.Unknown", codes::class_not_registered, "Test.Unknown"},
      {"Test.WrongClass", codes::class_not_available, "only the counter class"},
      {"Test.NoLibrary", codes::module_not_found, "libnothing.so"},
  };
  for (const Case& c : cases) {
    try {
      create_object(c.prog_id);
      ADD_FAILURE() << c.prog_id << " created";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), c.code) << c.prog_id << ": " << e.what();
      EXPECT_NE(e.description().find(c.in_description), std::string::npos) << e.description();
    }
  }
}

}  // namespace
}  // namespace automation
