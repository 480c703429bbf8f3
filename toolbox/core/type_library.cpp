/*
 * Defines romvek's fixed operation table, with the interface members first and the private ones
 * last, each with its parameter list. operations exposes the table as it stands, and
 * find_operation looks an entry up by dispatch id.
 */
#include "core/type_library.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

// These arrays have static storage, so the spans the Operations keep stay valid.
constexpr std::array<Parameter, 0> no_parameters{};
constexpr std::array qbys_parameters{Parameter{"m", ValueKind::int32, true}};
constexpr std::array jie_parameters{Parameter{"gzbh", ValueKind::variant, true}};

// Entries follow interface order, not id order; seekroot, plottable and seekpoint are marked
// outside the interface.
constexpr std::array table{
    Operation{"yicifc", dispid::yicifc, no_parameters, ValueKind::none, true},
    Operation{"qbys", dispid::qbys, qbys_parameters, ValueKind::variant, true},
    Operation{"fangcheng", dispid::fangcheng, no_parameters, ValueKind::none, true},
    Operation{"budengshi", dispid::budengshi, no_parameters, ValueKind::none, true},
    Operation{"tuxiang", dispid::tuxiang, no_parameters, ValueKind::none, true},
    Operation{"fjyyzxsys", dispid::fjyyzxsys, no_parameters, ValueKind::none, true},
    Operation{"daisusi", dispid::daisusi, no_parameters, ValueKind::none, true},
    Operation{"daishushi", dispid::daishushi, no_parameters, ValueKind::none, true},
    Operation{"jie", dispid::jie, jie_parameters, ValueKind::variant, true},
    Operation{"seekroot", dispid::seekroot, no_parameters, ValueKind::none, false},
    Operation{"plottable", dispid::plottable, no_parameters, ValueKind::none, false},
    Operation{"seekpoint", dispid::seekpoint, no_parameters, ValueKind::variant, false},
};

}  // namespace

std::span<const Operation> operations() { return table; }

const Operation* find_operation(automation::DispId id) {
  // Linear search over the twelve entries; the first matching id wins, and null is returned when
  // none matches.
  const auto it = std::find_if(table.begin(), table.end(), [id](const Operation& op) { return op.id == id; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace vek
