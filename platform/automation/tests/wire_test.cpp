/*
 * Round-trip and rejection tests for the variant byte encoding. A vector-backed ObjectMarshal
 * writes each object as its position in the vector, so object variants read back as the same
 * pointer, and a do-nothing Dispatch supplies an object to send. The tests cover every kind,
 * including a nested array with non-default bounds, malformed messages that must raise
 * invalid_data, and nesting deeper than the reader allows.
 */
#include "automation/wire.h"

#include <gtest/gtest.h>

#include "automation/dispatch.h"
#include "automation/error.h"

namespace automation {
namespace {

// Objects travel as an index into a list, enough to see them round trip.
class ListMarshal : public ObjectMarshal {
 public:
  // Appends the object, null included, and writes its position; read_object looks the position up,
  // and at() throws on a position past the end.
  void write_object(Writer& out, const std::shared_ptr<Dispatch>& object) override {
    objects.push_back(object);
    out.u64(objects.size() - 1);
  }
  std::shared_ptr<Dispatch> read_object(Reader& in) override { return objects.at(in.u64()); }

  std::vector<std::shared_ptr<Dispatch>> objects;
};

class Dummy : public Dispatch {
 public:
  DispId id_of_name(std::string_view) override { return 0; }
  Variant invoke(DispId, InvokeKind, std::span<const Variant>, std::span<const NamedArg>) override { return {}; }
};

// expect_end makes the round trip fail if the reader consumed fewer bytes than the writer
// produced.
Variant round_trip(const Variant& v, ListMarshal& objects) {
  Writer out;
  write_variant(out, v, objects);
  Reader in(out.bytes());
  Variant back = read_variant(in, objects);
  in.expect_end();
  return back;
}

TEST(Wire, EveryKindRoundTrips) {
  Array inner(1, 2, 0, 0);
  inner.at(0, 0) = "nested";
  inner.at(0, 1) = error_ref;
  // Rows 1..2 and columns 5..6, so both bounds must survive, along with an array nested inside a
  // cell.
  Array outer(2, 2, 1, 5);
  outer.at(1, 5) = 1.25;
  outer.at(1, 6) = Variant(inner);
  outer.at(2, 5) = error_na;
  outer.at(2, 6) = std::int16_t{-3};
  const auto object = std::make_shared<Dummy>();
  // Includes extremes of the numeric kinds, empty and non-ASCII text, an empty array and a null
  // object.
  const Variant values[] = {
      Variant(), Variant::missing(), Variant(std::int16_t{-32768}), Variant(2147483647), Variant(0.1f),
      Variant(-1e308), Variant(true), Variant(false), Variant(""), Variant("方程 x²"),
      Variant(ErrorValue{0x800A07D7}), Variant(outer), Variant(Array(0, 0)), Variant(object),
      Variant(std::shared_ptr<Dispatch>()),
  };
  ListMarshal objects;
  // One marshal serves every value, so object positions keep counting across iterations.
  for (const Variant& v : values) EXPECT_EQ(round_trip(v, objects), v);
}

TEST(Wire, MalformedInputIsInvalidData) {
  auto bytes = [](std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
  };
  struct Case {
    const char* what;
    std::vector<std::byte> data;
  };
  // Each case is cut short or inconsistent in one way the reader must detect; the huge array must
  // be refused by the size check before anything is allocated.
  const Case cases[] = {
      {"nothing", bytes({})},
      {"unknown kind", bytes({200})},
      {"truncated double", bytes({4, 0, 0, 0})},
      {"Boolean 2", bytes({5, 2})},
      {"text longer than message", bytes({6, 9, 0, 0, 0, 'a'})},
      {"array claiming 65535 x 65535 cells", bytes({8, 1, 0, 0, 0, 1, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0})},
  };
  ListMarshal objects;
  for (const Case& c : cases) {
    Reader in(c.data);
    try {
      read_variant(in, objects);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::invalid_data) << c.what;
    }
  }
}

TEST(Wire, DeeplyNestedArraysAreRefused) {
  Variant v = 1;
  // Forty levels of single-cell arrays, more than the 32 nested arrays the reader accepts.
  for (int depth = 0; depth < 40; ++depth) {
    Array a(1, 1);
    a.at(1, 1) = v;
    v = Variant(std::move(a));
  }
  ListMarshal objects;
  Writer out;
  // Writing applies no depth limit, so the refusal comes only from the reader.
  write_variant(out, v, objects);
  Reader in(out.bytes());
  EXPECT_THROW(read_variant(in, objects), AutomationError);
}

}  // namespace
}  // namespace automation
