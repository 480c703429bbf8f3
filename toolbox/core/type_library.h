// The type library "vek" 1.0, compiled into the library: the creatable class
// romvek, its default dispatch interface _romvek (dual, hidden,
// non-extensible, automation-compatible) and the class's table of
// operations. The class dispatches from this table, so what the library
// declares and what it answers are one list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "automation/dispatch.h"

namespace vek {

// Fixed for good: the toolbox workbook and the class registry refer to them.
inline constexpr std::string_view library_name = "vek";
inline constexpr std::uint16_t library_major_version = 1;
inline constexpr std::uint16_t library_minor_version = 0;
inline constexpr std::string_view library_id = "{286CB116-AA51-4975-938D-5755F54F4082}";
inline constexpr std::string_view class_id = "{FCA49B60-B122-4165-9443-E8DC6B6405DB}";
inline constexpr std::string_view interface_id = "{323F29F8-59CB-487F-9A58-655872835184}";
inline constexpr std::string_view prog_id = "vek.romvek";

// Dispatch ids. The gaps at 3, 6 and 7 belong to the private operations.
namespace dispid {
inline constexpr automation::DispId yicifc = 0x60030000;
inline constexpr automation::DispId qbys = 0x60030001;
inline constexpr automation::DispId fangcheng = 0x60030002;
inline constexpr automation::DispId seekroot = 0x60030003;
inline constexpr automation::DispId budengshi = 0x60030004;
inline constexpr automation::DispId tuxiang = 0x60030005;
inline constexpr automation::DispId plottable = 0x60030006;
inline constexpr automation::DispId seekpoint = 0x60030007;
inline constexpr automation::DispId fjyyzxsys = 0x60030008;
inline constexpr automation::DispId daisusi = 0x60030009;
inline constexpr automation::DispId daishushi = 0x6003000a;
inline constexpr automation::DispId jie = 0x6003000b;
}  // namespace dispid

// What a parameter or a result holds.
enum class ValueKind : std::uint8_t {
  none,     // no result (a Sub)
  int32,    // Long: a call converts its argument as late binding does
  variant,  // Variant: passed as it is
};

struct Parameter {
  std::string_view name;
  ValueKind kind;
  bool by_reference;
};

struct Operation {
  std::string_view name;
  automation::DispId id;
  std::span<const Parameter> parameters;
  ValueKind result;
  // False for the class's private operations, which the interface does not
  // offer: their ids are reserved, and a call by id or name fails.
  bool in_interface;
};

// The class's operations: the members of _romvek in interface order, then the
// private operations.
std::span<const Operation> operations();

// The operation with dispatch id `id`, or null.
const Operation* find_operation(automation::DispId id);

}  // namespace vek
