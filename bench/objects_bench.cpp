// The host's object model through Dispatch, as the toolbox calls it: a cell
// read with cached dispatch ids, and the Range(...) lookup that precedes most
// of its calls.
#include <benchmark/benchmark.h>

#include <array>

#include "automation/dispatch.h"
#include "engine/workbook.h"
#include "objects/application.h"

namespace {

using namespace automation;

struct Host {
  Host() {
    auto model = std::make_unique<engine::Workbook>();
    model->add_sheet("fangcheng").set_value({1, 1}, engine::Value::number(1.5));
    app->open_workbook(std::move(model), {"bench.wb", "", false});
    sheet = get(app, "Worksheets", "fangcheng").as_object();
    range_id = sheet->id_of_name("Range");
    cell = get(sheet, "Range", "a1").as_object();
    value_id = cell->id_of_name("Value");
  }
  ~Host() { app->quit(); }

  std::shared_ptr<sheethost::objects::Application> app = sheethost::objects::Application::create();
  std::shared_ptr<Dispatch> sheet;
  std::shared_ptr<Dispatch> cell;
  DispId range_id = 0;
  DispId value_id = 0;
};

// Range("a1").Value on a Range already held, by cached id.
void range_value_cached_id(benchmark::State& state) {
  Host host;
  for (auto _ : state) benchmark::DoNotOptimize(host.cell->invoke(host.value_id, InvokeKind::property_get, {}, {}));
}
BENCHMARK(range_value_cached_id);

// sheet.Range("a1") by cached id: parsing the address and making the object.
void range_lookup(benchmark::State& state) {
  Host host;
  const std::array<Variant, 1> address{Variant("a1")};
  for (auto _ : state)
    benchmark::DoNotOptimize(host.sheet->invoke(host.range_id, InvokeKind::property_get, address, {}));
}
BENCHMARK(range_lookup);

// sheet.Range("b5:b9") by cached id, then its Value as a 5 x 1 array.
void range_lookup_and_block_read(benchmark::State& state) {
  Host host;
  const std::array<Variant, 1> address{Variant("b5:b9")};
  for (auto _ : state) {
    const Variant r = host.sheet->invoke(host.range_id, InvokeKind::property_get, address, {});
    benchmark::DoNotOptimize(r.as_object()->invoke(host.value_id, InvokeKind::property_get, {}, {}));
  }
}
BENCHMARK(range_lookup_and_block_read);

// Range("a1").Value = x by cached ids, a write with its change notification.
void range_value_write(benchmark::State& state) {
  Host host;
  double x = 0;
  for (auto _ : state) {
    const std::array<Variant, 1> value{Variant(x += 1)};
    host.cell->invoke(host.value_id, InvokeKind::property_put, value, {});
  }
}
BENCHMARK(range_value_write);

}  // namespace
