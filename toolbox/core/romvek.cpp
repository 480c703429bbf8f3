/*
 * Exposes romvek through late-bound dispatch. A member index, built once from the type library's
 * interface operations, resolves names and binds arguments. invoke converts int32 parameters and
 * hands the call to run, which picks jie, qbys, daishushi or a plain tool in tools_ by dispatch
 * id. jie starts a worksheet's tool through call_own, which re-enters invoke, so nested calls bind
 * and wrap errors as outside calls do.
 */
#include "core/romvek.h"

#include <array>
#include <compare>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automation/conversion.h"
#include "automation/error.h"
#include "automation/member_table.h"
#include "core/type_library.h"
#include "core/vb_compare.h"

namespace vek {

using automation::AutomationError;
using automation::DispId;
using automation::Variant;
namespace codes = automation::codes;

namespace {

// Raised by the constructor that takes tools and lowered by the destructor, so alive() reads zero
// once every object is gone.
std::size_t live_objects = 0;

// Name lookup and argument binding over the interface's members.
const automation::MemberIndex& interface_members() {
  // Built on the first call only, as a function-local static; operations whose in_interface is
  // false get no entry, so id_of_name cannot reach them.
  static const automation::MemberIndex index = [] {
    std::vector<automation::MemberInfo> members;
    for (const Operation& op : operations()) {
      if (!op.in_interface) continue;
      automation::MemberInfo info{
          .name = std::string(op.name), .id = op.id, .kind = automation::InvokeKind::method, .params = {}};
      for (const Parameter& p : op.parameters) info.params.emplace_back(p.name);
      // Every parameter is declared required; none is optional.
      info.required = info.params.size();
      members.push_back(std::move(info));
    }
    return automation::MemberIndex(std::move(members));
  }();
  return index;
}

// The bound arguments converted to their parameters' kinds.
std::vector<Variant> convert(const Operation& op, const automation::Args& args) {
  // args is read at each parameter's index, so it needs one entry per parameter; only int32
  // parameters are converted, the rest pass unchanged.
  std::vector<Variant> values;
  for (std::size_t i = 0; i < op.parameters.size(); ++i)
    values.push_back(op.parameters[i].kind == ValueKind::int32 ? Variant(automation::to_int32(args[i])) : args[i]);
  return values;
}

// jie's table: the worksheet whose name selects each tool.
constexpr std::array<std::pair<std::string_view, DispId>, 4> tools_of_sheets{{
    {"daishushi", dispid::daishushi},
    {"fangcheng", dispid::fangcheng},
    {"budengshi", dispid::budengshi},
    {"tuxiang", dispid::tuxiang},
}};

// The tool that serves the worksheet named `gzbh`, which is compared with
// each name as the macro language compares a Variant with a text: exactly,
// letter case included; an error value raises a type mismatch.
std::optional<DispId> tool_of_sheet(const Variant& gzbh) {
  for (const auto& [sheet, tool] : tools_of_sheets)
    if (compare(gzbh, Typed(sheet)) == std::partial_ordering::equivalent) return tool;
  return std::nullopt;
}

}  // namespace

romvek::romvek() : romvek(library_tools()) {}

romvek::romvek(ToolMethods tools) : tools_(std::move(tools)) { ++live_objects; }

romvek::~romvek() { --live_objects; }

std::size_t romvek::alive() { return live_objects; }

DispId romvek::id_of_name(std::string_view name) { return interface_members().id_of_name(name); }

automation::MemberShape romvek::member_shape(DispId id) { return interface_members().shape(id); }

Variant romvek::invoke(DispId id, automation::InvokeKind kind, std::span<const Variant> args,
                       std::span<const automation::NamedArg> named) {
  const automation::MemberIndex& members = interface_members();
  // The member for id and kind is found and the positional and named arguments matched to it
  // before any tool runs.
  const automation::Args bound = members.bind(members.find(id, kind), args, named);
  const Operation& op = *find_operation(id);
  const std::vector<Variant> values = convert(op, bound);
  try {
    return run(id, values);
  } catch (const AutomationError&) {
    throw;
  } catch (const std::exception& e) {
    throw AutomationError(codes::exception, "romvek." + std::string(op.name) + ": " + e.what());
  }
}

Variant romvek::run(DispId id, std::span<const Variant> args) {
  using Tool = std::function<void(romvek&)> ToolMethods::*;
  static constexpr std::pair<DispId, Tool> plain_tools[] = {
      {dispid::yicifc, &ToolMethods::yicifc},       {dispid::fangcheng, &ToolMethods::fangcheng},
      {dispid::budengshi, &ToolMethods::budengshi}, {dispid::tuxiang, &ToolMethods::tuxiang},
      {dispid::fjyyzxsys, &ToolMethods::fjyyzxsys}, {dispid::daisusi, &ToolMethods::daisusi},
  };
  // jie and qbys read one argument, daishushi none; every other id is looked up in plain_tools,
  // which return Empty.
  if (id == dispid::jie) return jie(args[0]);
  if (id == dispid::qbys) return tools_.qbys(*this, args[0].as_int32());
  if (id == dispid::daishushi) {
    daishushi();
    return {};
  }
  for (const auto& [tool_id, tool] : plain_tools) {
    if (tool_id != id) continue;
    (tools_.*tool)(*this);
    return {};
  }
  throw AutomationError(codes::member_not_found, "romvek has no member with dispatch id " + std::to_string(id));
}

Variant romvek::call_own(DispId id, std::span<const Variant> args) {
  // Going through the Dispatch base runs the virtual invoke, with its binding, conversion and
  // error wrapping, instead of run directly.
  automation::Dispatch& self = *this;
  return self.invoke(id, automation::InvokeKind::method, args, {});
}

Variant romvek::jie(const Variant& gzbh) {
  app = host::Application::running();
  book = app.this_workbook();
  huayingsheet = book.worksheets("huaying");
  daishushisheet = book.worksheets("daishushi");
  tuxiangsheet = book.worksheets("tuxiang");
  budengshisheet = book.worksheets("budengshi");
  fangchengsheet = book.worksheets("fangcheng");
  daishusheet = book.worksheets("daishu");
  // jie restores neither switch; only daishushi turns events back on, and only after both its
  // tools succeed.
  app.set_enable_events(false);
  app.set_enable_cancel_key(0);
  if (const std::optional<DispId> tool = tool_of_sheet(gzbh)) call_own(*tool);
  book = {};
  return {};
}

void romvek::daishushi() {
  app.set_enable_events(false);
  app.set_screen_updating(false);
  // Both go through dispatch, so they run whatever tools_ holds for these ids.
  call_own(dispid::fjyyzxsys);
  call_own(dispid::daisusi);
  app.set_screen_updating(true);
  app.set_enable_events(true);
}

}  // namespace vek
