// The built libvek.so as an in-process server: registration with regserver,
// creation by ProgID, the host found through the running-object table, and
// unloading once no object is alive.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "automation/activation.h"
#include "automation/registry.h"
#include "automation/server_abi.h"
#include "core/tool_methods.h"
#include "core/type_library.h"
#include "host_fixture.h"
#include "run_program.h"
#include "temp_registry.h"

namespace vek::testing {
namespace {

bool library_loaded() {
  void* handle = ::dlopen(VEK_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);  // NOLOAD still counts a reference
  return handle != nullptr;
}

class Library : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    const ProgramResult r = run_program({REGSERVER, VEK_LIBRARY});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  TempRegistry registry_;
};

TEST_F(Library, RegistersTheClassAtTheLibrarysLocationAndUnregisters) {
  const auto record = automation::find_class(prog_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->class_id, automation::ClassId::parse(class_id));
  EXPECT_EQ(record->prog_id, "vek.romvek");
  EXPECT_EQ(record->kind, automation::ServerKind::in_process);
  EXPECT_EQ(record->path, std::filesystem::canonical(VEK_LIBRARY));

  const ProgramResult r = run_program({REGSERVER, "--unregister", VEK_LIBRARY});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(automation::find_class(prog_id));
}

TEST_F(Library, AnObjectCreatedByProgIdFindsTheRunningHost) {
  auto object = automation::create_object("VEK.ROMVEK");
  app->idle();
  // jie binds the host it finds in the running-object table and switches its
  // events and interrupt key off; "huaying" has no tool to run.
  EXPECT_EQ(automation::call(object, "jie", "huaying"), Variant());
  EXPECT_FALSE(app->enable_events());
  EXPECT_EQ(app->enable_cancel_key(), 0);
}

TEST_F(Library, UnloadsOnlyWhenNoObjectIsAlive) {
  auto object = automation::create_object(prog_id);
  auto second = automation::create_object(prog_id);
  ASSERT_TRUE(library_loaded());
  automation::free_unused_libraries();
  EXPECT_TRUE(library_loaded());
  object.reset();
  automation::free_unused_libraries();
  EXPECT_TRUE(library_loaded()) << "one object is still alive";
  EXPECT_EQ(automation::call(second, "jie", "daishu"), Variant());
  second.reset();
  automation::free_unused_libraries();
  EXPECT_FALSE(library_loaded());
}

TEST_F(Library, HandsOutOnlyTheFactoryOfRomvek) {
  void* handle = ::dlopen(VEK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(handle) << ::dlerror();
  const auto get_class_object = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(handle, "DllGetClassObject"));
  ASSERT_TRUE(get_class_object);
  automation::ClassFactory* factory = nullptr;
  const auto other = automation::ClassId::parse(interface_id);
  EXPECT_EQ(get_class_object(&other, &factory), automation::codes::class_not_available);
  EXPECT_EQ(factory, nullptr);
  EXPECT_NE(automation::take_error_info().find("romvek"), std::string::npos);
  // Nothing but the four entry points is visible from outside.
  EXPECT_EQ(::dlsym(handle, "_ZN3vek6romvek5aliveEv"), nullptr);
  ::dlclose(handle);
}

}  // namespace
}  // namespace vek::testing
