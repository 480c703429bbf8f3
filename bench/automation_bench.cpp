// Late-bound calls through Dispatch: the cost the toolbox pays for every host
// member it uses. Its facade caches dispatch ids, so the call with a cached id
// is the one that counts (target: under 200 ns in-process).
#include <benchmark/benchmark.h>

#include "automation/dispatch.h"
#include "automation/member_table.h"

namespace {

using namespace automation;

// Cell answers late-bound calls through the table that members() returns, where each entry pairs a
// member name and dispatch id with an invoke kind and a handler taking the object and its
// arguments.
class Cell : public TableDispatch<Cell> {
 public:
  static const MemberTable<Cell>& members() {
    // The table is a function-local static, so it is built once on the first call and shared by
    // every Cell; both Value entries carry id 0, so one id serves reading and writing and the
    // invoke kind picks the handler.
    static const MemberTable<Cell> table{
        {"Value", 0, InvokeKind::property_get, [](Cell& c, const Args&) { return Variant(c.value); }},
        {"Value", 0, InvokeKind::property_put,
         [](Cell& c, const Args& a) {
           c.value = a.value().as_double();
           // A property put yields no result, so the handler returns an empty Variant.
           return Variant();
         }},
        {"Formula", 1, InvokeKind::property_get, [](Cell&, const Args&) { return Variant("=2*b50+3*b51-(12)"); }},
        {"Characters([Start], [Length])", 2, InvokeKind::property_get, [](Cell&, const Args& a) { return a[0]; }},
    };
    return table;
  }
  // The Value getter returns this field, so a read gives 1.5 until a put changes it.
  double value = 1.5;
};

void property_read_cached_id(benchmark::State& state) {
  // The object is held as a Dispatch pointer, so invoke is reached through the base interface.
  const std::shared_ptr<Dispatch> cell = std::make_shared<Cell>();
  // The id is looked up once, outside the timed loop, so each iteration times invoke alone.
  const DispId value = cell->id_of_name("Value");
  for (auto _ : state) benchmark::DoNotOptimize(cell->invoke(value, InvokeKind::property_get, {}, {}));
}
BENCHMARK(property_read_cached_id);

void property_read_by_name(benchmark::State& state) {
  const std::shared_ptr<Dispatch> cell = std::make_shared<Cell>();
  // get resolves the name on every iteration, so the gap from property_read_cached_id is the cost
  // of that lookup.
  for (auto _ : state) benchmark::DoNotOptimize(get(cell, "Value"));
}
BENCHMARK(property_read_by_name);

void text_property_read_cached_id(benchmark::State& state) {
  const std::shared_ptr<Dispatch> cell = std::make_shared<Cell>();
  const DispId formula = cell->id_of_name("Formula");
  // Formula returns text, so this read also builds a string Variant.
  for (auto _ : state) benchmark::DoNotOptimize(cell->invoke(formula, InvokeKind::property_get, {}, {}));
}
BENCHMARK(text_property_read_cached_id);

void property_read_with_named_args(benchmark::State& state) {
  const std::shared_ptr<Dispatch> cell = std::make_shared<Cell>();
  const DispId characters = cell->id_of_name("Characters");
  const NamedArg named[] = {{"Start", 3}, {"Length", 1}};
  // No positional arguments are passed; Start and Length reach the handler only by name.
  for (auto _ : state) benchmark::DoNotOptimize(cell->invoke(characters, InvokeKind::property_get, {}, named));
}
BENCHMARK(property_read_with_named_args);

}  // namespace
