// A local test server: an application object with properties, named
// arguments, errors, child objects, and calls back into its client's objects.
// Started by create_object with --automation-fd N; registers itself with
// --regserver / --unregserver. Once its client has gone it exits, unless it
// was made visible: then it waits for a signal (or a minute, so that a failed
// test leaves nothing behind).
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "automation/channel.h"
#include "automation/conversion.h"
#include "automation/error.h"
#include "automation/local_server.h"
#include "automation/member_table.h"
#include "automation/registry.h"
#include "automation/remote.h"
#include "test_servers.h"

namespace {

using namespace automation;

// Child's constructor raises this count and its destructor lowers it. LiveChildren reports the
// count, so tests can see children destroyed once they are released.
int live_children = 0;

class Child : public TableDispatch<Child> {
 public:
  explicit Child(std::string label) : label_(std::move(label)) { ++live_children; }
  ~Child() override { --live_children; }

  // Label, under id 0, is Child's only member.
  static const MemberTable<Child>& members() {
    static const MemberTable<Child> table{
        {"Label", 0, InvokeKind::property_get, [](Child& c, const Args&) { return Variant(c.label_); }},
    };
    return table;
  }

  const std::string& label() const { return label_; }

 private:
  std::string label_;
};

class App : public TableDispatch<App> {
 public:
  static const MemberTable<App>& members() {
    static const MemberTable<App> table{
        {"Name", 1, InvokeKind::property_get, [](App& a, const Args&) { return a.name_; }},
        {"Name", 1, InvokeKind::property_put,
         [](App& a, const Args& args) {
           // Name holds whatever Variant is put, not only text.
           a.name_ = args.value();
           return Variant();
         }},
        {"Visible", 2, InvokeKind::property_get, [](App& a, const Args&) { return Variant(a.visible_); }},
        {"Visible", 2, InvokeKind::property_put,
         [](App& a, const Args& args) {
           // to_bool converts the put value, and main passes visible() to serve as the callback.
           a.visible_ = to_bool(args.value());
           return Variant();
         }},
        {"Pid", 3, InvokeKind::property_get,
         [](App&, const Args&) { return Variant(static_cast<std::int32_t>(::getpid())); }},
        {"Greet(Name, [Greeting], [Punctuation])", 4, InvokeKind::method,
         [](App&, const Args& a) {
           // Greeting and Punctuation have defaults when omitted. Greet("World") gives "Hello,
           // World.", and Greet("World", "Hi", "!") gives "Hi, World!".
           const std::string greeting = a.given(1) ? to_text(a[1]) : "Hello";
           const std::string punctuation = a.given(2) ? to_text(a[2]) : ".";
           return Variant(greeting + ", " + to_text(a[0]) + punctuation);
         }},
        {"Fail(Code, Description)", 5, InvokeKind::method,
         [](App&, const Args& a) -> Variant {
           // The code arrives as any number and is cast to Status, so a client can raise any
           // status with its own description.
           throw AutomationError(static_cast<Status>(to_double(a[0])), to_text(a[1]));
         }},
        {"Echo(Value)", 6, InvokeKind::method, [](App&, const Args& a) { return a[0]; }},
        // Calls back into the client while the client waits for this call.
        {"Apply(Callback, Value)", 7, InvokeKind::method,
         [](App&, const Args& a) { return call(a[0], "Transform", a[1]); }},
        {"MakeChild(Label)", 8, InvokeKind::method,
         [](App&, const Args& a) { return Variant(std::make_shared<Child>(to_text(a[0]))); }},
        {"ChildLabel(Child)", 9, InvokeKind::method,
         [](App&, const Args& a) {
           // Our own object must come back as itself, not as a proxy.
           const auto* child = dynamic_cast<const Child*>(&target(a[0]));
           // dynamic_cast fails for any object that is not a Child of this process, which gives
           // type_mismatch.
           if (!child) throw AutomationError(codes::type_mismatch, "not a child of this server");
           return Variant(child->label());
         }},
        {"LiveChildren", 10, InvokeKind::property_get, [](App&, const Args&) { return Variant(live_children); }},
        {"Keeper", 11, InvokeKind::property_get, [](App& a, const Args&) { return a.keeper_; }},
        {"Keeper", 11, InvokeKind::property_put,
         [](App& a, const Args& args) {
           // The stored Variant may hold a client object, which UseKeeper calls later, after this
           // put has returned.
           a.keeper_ = args.value();
           return Variant();
         }},
        {"UseKeeper(Value)", 12, InvokeKind::method,
         [](App& a, const Args& args) { return call(a.keeper_, "Transform", args[0]); }},
    };
    return table;
  }

  bool visible() const { return visible_; }

 private:
  Variant name_ = "TestServer";
  bool visible_ = false;
  Variant keeper_;
};

}  // namespace

// Register and unregister exit at once with status 0, and a plain start exits with 2. Only serve
// goes on to run an App.
int main(int argc, char** argv) {
  try {
    // argv[0], the program name, is left out.
    const auto command = parse_server_command_line({argv + 1, static_cast<std::size_t>(argc - 1)});
    const ClassId class_id = ClassId::parse(test_local_class_id);
    switch (command.action) {
      case ServerCommandLine::Action::register_server: register_local_server(class_id, test_local_prog_id); return 0;
      case ServerCommandLine::Action::unregister_server: unregister_class(class_id); return 0;
      case ServerCommandLine::Action::none: std::cerr << "not started as an automation server\n"; return 2;
      case ServerCommandLine::Action::serve: break;
    }
    const auto app = std::make_shared<App>();
    // The lambda lets serve read the App's Visible property. A true result keeps the process alive
    // below.
    if (serve(Channel(command.fd), app, [&] { return app->visible(); })) {
      ::alarm(60);
      // pause returns after any caught signal, so the loop waits again. The alarm's default action
      // ends the process.
      for (;;) ::pause();
    }
  } catch (const AutomationError& e) {
    // Any automation error, from command-line parsing onward, is printed, and the process exits
    // with status 1.
    std::cerr << "test server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
