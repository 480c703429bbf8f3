// A cell value read from a Lua macro: sheet:Range("a1").Value, the read that
// event handlers do most (target: under 2 µs a read). Each iteration of the
// benchmark runs a Lua loop of reads, so the time per read is the loop's time
// over its count.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "automation/conversion.h"
#include "automation/member_table.h"
#include "macros/macro_runtime.h"

namespace {

using namespace automation;
using sheethost::macros::MacroRuntime;

class Cell : public TableDispatch<Cell> {
 public:
  static const MemberTable<Cell>& members() {
    static const MemberTable<Cell> table{
        {"Value", 0, InvokeKind::property_get, [](Cell& c, const Args&) { return Variant(c.value); }},
        {"Value", 0, InvokeKind::property_put,
         [](Cell& c, const Args& a) {
           c.value = to_double(a.value());
           return Variant();
         }},
        {"Address", 1, InvokeKind::property_get, [](Cell&, const Args&) { return Variant("$A$1"); }},
    };
    return table;
  }
  double value = 1.5;
};

// Range(address) makes a new range object on each call, as the host does.
class Sheet : public TableDispatch<Sheet> {
 public:
  static const MemberTable<Sheet>& members() {
    static const MemberTable<Sheet> table{
        {"Range(Cell1, [Cell2])", 1, InvokeKind::property_get,
         [](Sheet&, const Args&) { return Variant(std::make_shared<Cell>()); }},
        {"Name", 2, InvokeKind::property_get, [](Sheet&, const Args&) { return Variant("fangcheng"); }},
    };
    return table;
  }
};

constexpr int reads_per_iteration = 1000;

void run_reads(benchmark::State& state, const char* body) {
  MacroRuntime runtime;
  runtime.set_global("sheet", Variant(std::make_shared<Sheet>()));
  const std::string source = "function Reads(n) local v for i = 1, n do " + std::string(body) + " end return v end";
  if (!runtime.load_module("bench", source)) state.SkipWithError("module failed to load");
  const std::array args{Variant(reads_per_iteration)};
  for (auto _ : state) benchmark::DoNotOptimize(runtime.call("bench", "Reads", args));
  state.counters["per_read"] = benchmark::Counter(reads_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void range_value_read(benchmark::State& state) { run_reads(state, "v = sheet:Range('a1').Value"); }
BENCHMARK(range_value_read);

void sheet_property_read(benchmark::State& state) { run_reads(state, "v = sheet.Name"); }
BENCHMARK(sheet_property_read);

void range_value_write(benchmark::State& state) { run_reads(state, "sheet:Range('a1').Value = i"); }
BENCHMARK(range_value_write);

}  // namespace
