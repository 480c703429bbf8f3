/*
 * Encodes and decodes variants as a kind byte followed by that kind's content, with arrays as
 * bounds, sizes and then cells in row-major order. The kind byte is the Kind enumerator's value,
 * so reader and writer agree only while that enum keeps its order. Decoding goes through
 * read_variant_at, which carries the array nesting depth, and each reading step checks the
 * remaining length before copying, so truncated or inconsistent input becomes invalid_data.
 */
#include "automation/wire.h"

#include <cstring>

#include "automation/error.h"

namespace automation {

namespace {

// read_array refuses to read at this depth, and the outermost array is read at depth 0, so at most
// 32 arrays may nest.
constexpr int max_depth = 32;

[[noreturn]] void invalid(const std::string& why) {
  throw AutomationError(codes::invalid_data, "malformed automation message: " + why);
}

Variant read_variant_at(Reader& in, ObjectMarshal& objects, int depth);

Variant read_array(Reader& in, ObjectMarshal& objects, int depth) {
  if (depth >= max_depth) invalid("arrays nested too deep");
  const std::int32_t row_lower = in.i32();
  const std::int32_t col_lower = in.i32();
  // Sizes are read as 32 bits into 64-bit values, so their product cannot overflow.
  const std::uint64_t rows = in.u32();
  const std::uint64_t cols = in.u32();
  // Every cell takes at least its kind byte: this bounds the allocation.
  if (rows * cols > in.remaining()) invalid("array larger than its message");
  // Allocated only after the size check above.
  Array array(rows, cols, row_lower, col_lower);
  // Cells are filled in the same row-major order in which write_variant emits them.
  for (std::uint64_t r = 0; r < rows; ++r)
    for (std::uint64_t c = 0; c < cols; ++c)
      array.at(row_lower + static_cast<std::int64_t>(r), col_lower + static_cast<std::int64_t>(c)) =
          read_variant_at(in, objects, depth + 1);
  return Variant(std::move(array));
}

Variant read_variant_at(Reader& in, ObjectMarshal& objects, int depth) {
  using K = Variant::Kind;
  // A byte outside the enumerators matches no case and reaches the error below.
  switch (static_cast<K>(in.u8())) {
    case K::empty: return {};
    case K::missing: return Variant::missing();
    case K::int16: return in.fixed<std::int16_t>();
    case K::int32: return in.i32();
    case K::float32: return in.fixed<float>();
    case K::float64: return in.fixed<double>();
    case K::boolean: {
      const std::uint8_t b = in.u8();
      // Only 0 and 1 are accepted, so each Boolean has exactly one encoding.
      if (b > 1) invalid("Boolean out of range");
      return b == 1;
    }
    case K::text: return in.text();
    case K::error: return ErrorValue{in.u32()};
    case K::array: return read_array(in, objects, depth);
    // The marshal reads whatever payload its write_object wrote.
    case K::object: return objects.read_object(in);
  }
  invalid("unknown variant kind");
}

}  // namespace

void Writer::raw(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::byte*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void Writer::text(std::string_view s) {
  u32(static_cast<std::uint32_t>(s.size()));
  raw(s.data(), s.size());
}

void Reader::raw(void* data, std::size_t size) {
  // Checked before copying so a short message never reads past the span; memcpy also copes with
  // unaligned bytes.
  if (size > remaining()) invalid("message ends early");
  std::memcpy(data, bytes_.data() + position_, size);
  position_ += size;
}

std::string Reader::text() {
  const std::uint32_t size = u32();
  // A claimed length longer than what is left fails before any string is allocated; the bytes are
  // copied without validation.
  if (size > remaining()) invalid("text longer than its message");
  std::string s(reinterpret_cast<const char*>(bytes_.data() + position_), size);
  position_ += size;
  return s;
}

void Reader::expect_end() const {
  if (remaining() != 0) invalid("unexpected bytes at the end");
}

void write_variant(Writer& out, const Variant& v, ObjectMarshal& objects) {
  using K = Variant::Kind;
  // The kind byte is written for every kind; empty and missing have nothing after it.
  out.u8(static_cast<std::uint8_t>(v.kind()));
  switch (v.kind()) {
    case K::empty:
    case K::missing: return;
    case K::int16: return out.fixed(v.as_int16());
    case K::int32: return out.i32(v.as_int32());
    case K::float32: return out.fixed(v.as_float());
    case K::float64: return out.fixed(v.as_double());
    case K::boolean: return out.u8(v.as_bool() ? 1 : 0);
    case K::text: return out.text(v.as_text());
    case K::error: return out.u32(v.as_error().code);
    case K::array: {
      const Array& a = v.as_array();
      out.i32(a.row_lower());
      out.i32(a.col_lower());
      out.u32(static_cast<std::uint32_t>(a.rows()));
      out.u32(static_cast<std::uint32_t>(a.cols()));
      // Each cell writes its own kind byte, and writing has no depth limit.
      for (const Variant& cell : a.cells()) write_variant(out, cell, objects);
      return;
    }
    case K::object: return objects.write_object(out, v.as_object());
  }
}

// A top-level value starts at depth 0.
Variant read_variant(Reader& in, ObjectMarshal& objects) { return read_variant_at(in, objects, 0); }

}  // namespace automation
