// The byte encoding of channel messages: fixed-size numbers in native byte
// order, texts as a 32-bit length and UTF-8 bytes, variants as a kind byte
// and their content. Object references are left to an ObjectMarshal, since
// only the connection knows its object tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"

namespace automation {

class Writer {
 public:
  template <class T>
  void fixed(T v) {
    raw(&v, sizeof v);
  }
  void u8(std::uint8_t v) { fixed(v); }
  void u32(std::uint32_t v) { fixed(v); }
  void i32(std::int32_t v) { fixed(v); }
  void u64(std::uint64_t v) { fixed(v); }
  void text(std::string_view s);
  void raw(const void* data, std::size_t size);

  std::span<const std::byte> bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// Reads what a Writer wrote; AutomationError invalid_data past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::uint8_t u8() { return fixed<std::uint8_t>(); }
  std::uint32_t u32() { return fixed<std::uint32_t>(); }
  std::int32_t i32() { return fixed<std::int32_t>(); }
  std::uint64_t u64() { return fixed<std::uint64_t>(); }
  std::string text();
  void raw(void* data, std::size_t size);

  template <class T>
  T fixed() {
    T v;
    raw(&v, sizeof v);
    return v;
  }

  std::size_t remaining() const { return bytes_.size() - position_; }
  // Raises invalid_data when bytes are left over.
  void expect_end() const;

 private:

  std::span<const std::byte> bytes_;
  std::size_t position_ = 0;
};

class ObjectMarshal {
 public:
  virtual void write_object(Writer& out, const std::shared_ptr<Dispatch>& object) = 0;
  virtual std::shared_ptr<Dispatch> read_object(Reader& in) = 0;

 protected:
  ~ObjectMarshal() = default;
};

void write_variant(Writer& out, const Variant& v, ObjectMarshal& objects);
// Raises invalid_data for an unknown kind, an array larger than its message
// or arrays nested deeper than 32.
Variant read_variant(Reader& in, ObjectMarshal& objects);

}  // namespace automation
