/*
 * Checks how a member table binds calls to handlers. Recorder declares its members by signature
 * strings, and its record handler writes the arguments it received as one line of text. run
 * resolves a name, invokes it, and returns either that text or the thrown error's status text, so
 * one table of cases covers both outcomes. Later tests cover which invoke kinds reach which
 * entries, the by-name wrappers, and signature parsing.
 */
#include "automation/member_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "automation/conversion.h"
#include "automation/error.h"

namespace automation {
namespace {

// Records the arguments each call received.
class Recorder : public TableDispatch<Recorder> {
 public:
  static const MemberTable<Recorder>& members() {
    // Value has two entries under id 2, one for each invoke kind. Bracketed parameters are
    // optional, and a trailing ... makes CountA variadic.
    static const MemberTable<Recorder> table{
        {"Open(Filename, [UpdateLinks], [ReadOnly], [Format], [Password])", 1, InvokeKind::method, record},
        {"Value", 2, InvokeKind::property_get, [](Recorder& r, const Args&) { return r.value; }},
        {"Value", 2, InvokeKind::property_put,
         [](Recorder& r, const Args& a) {
           r.value = a.value();
           return Variant();
         }},
        {"Item(Row, [Column])", 3, InvokeKind::property_put, record},
        {"CountA(Value1, ...)", 4, InvokeKind::method, record},
        {"Activate", 5, InvokeKind::method, [](Recorder&, const Args&) { return Variant("activated"); }},
    };
    return table;
  }

  // Joins the printed arguments with spaces and adds " = value" for a put. For example, Open given
  // only Filename prints "a.xls" followed by missing four times, because omitted optional
  // parameters arrive as missing.
  static Variant record(Recorder& r, const Args& a) {
    std::ostringstream out;
    for (std::size_t i = 0; i < a.size(); ++i) out << (i ? " " : "") << a[i];
    if (!a.value().is_empty()) out << " = " << a.value();
    r.seen = out.str();
    return Variant();
  }

  // run clears this before each call, so a handler that does not record yields empty text rather
  // than the previous case's.
  std::string seen;
  Variant value;
};

struct Call {
  const char* member;
  InvokeKind kind;
  std::vector<Variant> args;
  std::vector<NamedArg> named;
};

// The arguments as the handler saw them, or the error code.
std::string run(Recorder& r, const Call& c) {
  try {
    r.seen.clear();
    // The lookup sits inside the try, so an unknown name such as Close also comes back as status
    // text.
    r.invoke(r.id_of_name(c.member), c.kind, c.args, c.named);
    return r.seen;
  } catch (const AutomationError& e) {
    return status_text(e.code());
  }
}

TEST(MemberTable, BindsPositionalAndNamedArguments) {
  const auto m = InvokeKind::method;
  const auto put = InvokeKind::property_put;
  struct Case {
    Call call;
    std::string expected;
  };
  // Names match in any case, and named arguments fill their slots by name. An explicit missing
  // counts as omitted, so a missing Filename fails even when Password is given. Naming Filename
  // again after giving it by position is invalid_argument. Item's last positional argument is the
  // put value, so {"v"} leaves Row empty. CountA needs at least one value and takes no named
  // arguments.
  const Case cases[] = {
      {{"Open", m, {"a.xls"}, {}}, "\"a.xls\" missing missing missing missing"},
      {{"open", m, {"a.xls"}, {{"Password", "pw"}}}, "\"a.xls\" missing missing missing \"pw\""},
      {{"OPEN", m, {}, {{"password", "pw"}, {"FILENAME", "b"}}}, "\"b\" missing missing missing \"pw\""},
      {{"Open", m, {"a", Variant::missing(), true}, {}}, "\"a\" missing True missing missing"},
      {{"Open", m, {}, {}}, status_text(codes::param_not_optional)},
      {{"Open", m, {Variant::missing()}, {{"Password", "x"}}}, status_text(codes::param_not_optional)},
      {{"Open", m, {"a", 1, 2, 3, 4, 5}, {}}, status_text(codes::bad_param_count)},
      {{"Open", m, {"a"}, {{"Passwort", "x"}}}, status_text(codes::param_not_found)},
      {{"Open", m, {"a"}, {{"Filename", "b"}}}, status_text(codes::invalid_argument)},
      {{"Item", put, {2, "v"}, {}}, "int32 2 missing = \"v\""},
      {{"Item", put, {2, 3, "v"}, {}}, "int32 2 int32 3 = \"v\""},
      {{"Item", put, {"v"}, {}}, status_text(codes::param_not_optional)},
      {{"Item", put, {}, {}}, status_text(codes::bad_param_count)},
      {{"CountA", m, {1, 2, 3}, {}}, "int32 1 int32 2 int32 3"},
      {{"CountA", m, {}, {}}, status_text(codes::param_not_optional)},
      {{"CountA", m, {1}, {{"Value1", 2}}}, status_text(codes::no_named_args)},
      {{"Close", m, {}, {}}, status_text(codes::unknown_name)},
  };
  // One Recorder serves every case, which is why run clears seen first.
  Recorder r;
  for (const Case& c : cases) EXPECT_EQ(run(r, c.call), c.expected) << c.call.member;
}

// Reads and method calls serve each other for both Value and Activate, but a put needs a
// property_put entry. Activate has none and id 99 has no entry at all, so both give
// member_not_found.
TEST(MemberTable, MethodsAndPropertyReadsServeEachOtherButWritesAreSeparate) {
  Recorder r;
  const DispId value = r.id_of_name("value");
  const DispId activate = r.id_of_name("Activate");
  r.invoke(value, InvokeKind::property_put, std::vector<Variant>{7}, {});
  EXPECT_EQ(r.invoke(value, InvokeKind::property_get, {}, {}), Variant(7));
  EXPECT_EQ(r.invoke(value, InvokeKind::method, {}, {}), Variant(7));
  EXPECT_EQ(r.invoke(activate, InvokeKind::property_get, {}, {}), Variant("activated"));
  for (const DispId id : {activate, 99}) {
    try {
      r.invoke(id, InvokeKind::property_put, std::vector<Variant>{1}, {});
      ADD_FAILURE() << "put on dispatch id " << id << " succeeded";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::member_not_found) << id;
    }
  }
}

// The wrappers look names up in any case and accept an object, a shared pointer, or a Variant
// holding one. A Variant holding a number gives object_required.
TEST(MemberTable, WrappersCallByName) {
  Recorder r;
  put(r, "VALUE", "x");
  EXPECT_EQ(get(r, "Value"), Variant("x"));
  call(r, "Open", "c.xls", named("ReadOnly", true));
  EXPECT_EQ(r.seen, "\"c.xls\" missing True missing missing");
  const auto shared = std::make_shared<Recorder>();
  put(shared, "Value", 1);
  EXPECT_EQ(get(Variant(shared), "Value"), Variant(1));
  try {
    get(Variant(3), "Value");
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.code(), codes::object_required);
  }
}

TEST(MemberTable, RejectsMalformedSignatures) {
  const char* bad[] = {"", "1x", "Open(", "Open(a, [b], c)", "Open(..., a)", "Open(a b)", "Open([])"};
  for (const char* signature : bad)
    EXPECT_THROW(MemberIndex::parse(signature, 1, InvokeKind::method), std::invalid_argument) << signature;
  // Spaces around names are trimmed and the optional and variadic marks are stripped. required
  // counts only the leading plain parameters.
  const MemberInfo info = MemberIndex::parse("Sort( Key1 , [Order1], ...)", 7, InvokeKind::method);
  EXPECT_EQ(info.name, "Sort");
  EXPECT_EQ(info.params, (std::vector<std::string>{"Key1", "Order1"}));
  EXPECT_EQ(info.required, 1u);
  EXPECT_TRUE(info.variadic);
  // The index refuses names that are equal apart from case, and it refuses exact duplicates.
  EXPECT_THROW(MemberIndex({MemberIndex::parse("A", 1, InvokeKind::method), MemberIndex::parse("a", 2, InvokeKind::method)}),
               std::invalid_argument);
  EXPECT_THROW(MemberIndex({MemberIndex::parse("A", 1, InvokeKind::method), MemberIndex::parse("A", 1, InvokeKind::method)}),
               std::invalid_argument);
}

}  // namespace
}  // namespace automation
