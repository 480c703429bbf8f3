// Opening and saving a toolbox-sized workbook: six sheets of about 500 cells,
// mostly formulas, some filled down columns and some written one by one.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/workbook.h"
#include "file/workbook_file.h"
#include "file/workbook_json.h"

namespace {

constexpr const char* password = "5217Qwn4093";
constexpr int rows = 60;

void build_toolbox_sized(engine::Workbook& book) {
  for (const char* name : {"huaying", "daishushi", "tuxiang", "budengshi", "fangcheng", "daishu"}) {
    engine::Sheet& sheet = book.add_sheet(name);
    sheet.set_value({1, 1}, engine::Value::text("输入 x 的值"));
    sheet.set_value({1, 2}, engine::Value::text("=x^2-1"));
    for (int row = 2; row <= rows + 1; ++row) {
      sheet.set_value({row, 1}, engine::Value::number(row * 0.25 - 3));
      const std::string r = std::to_string(row);
      // Formulas that differ from row to row, as a hand-built computation area has them.
      sheet.set_formula(engine::CellPos{row, 6}, "=IF(ISERROR(C" + r + "),\"\",ROUND(C" + r + "*" + r + ",2))");
      sheet.set_formula(engine::CellPos{row, 7}, "=SUBSTITUTE(\"a" + r + "b\",\"b\",\"c\")&LEN($B$1)");
    }
    const std::string last = std::to_string(rows + 1);
    sheet.set_formula(engine::Area{{2, 2}, {rows + 1, 2}}, "=A2*A2-1");
    sheet.set_formula(engine::Area{{2, 3}, {rows + 1, 3}}, "=IF(B2<0,\"negative\",SQRT(B2))");
    sheet.set_formula(engine::Area{{2, 4}, {rows + 1, 4}}, "=COUNTIF($B$2:$B$" + last + ",\">\"&B2)");
    sheet.set_formula(engine::Area{{2, 5}, {rows + 1, 5}},
                      "=INDEX($A$2:$A$" + last + ",MATCH(B2,$B$2:$B$" + last + ",0))");
    sheet.set_formula(engine::Area{{2, 8}, {rows + 1, 8}}, "=ROUNDDOWN(A2/3,1)+MAX($A$2:A2)");
    sheet.set_style({{1, 1}, {1, 8}}, {.font = {.name = "SimSun", .bold = true}, .locked = false});
  }
}

const std::string& plain_file() {
  static const std::string text = [] {
    engine::Workbook book;
    build_toolbox_sized(book);
    return sheethost::file::save_to_text(book);
  }();
  return text;
}

const std::string& sealed_file() {
  static const std::string bytes = [] {
    engine::Workbook book;
    build_toolbox_sized(book);
    return sheethost::file::save_to_text(book, password);
  }();
  return bytes;
}

// What the host does to open the toolbox: derive the key, decrypt, read the JSON.
void BM_open_sealed_toolbox_workbook(benchmark::State& state) {
  const std::string& bytes = sealed_file();
  for (auto _ : state) benchmark::DoNotOptimize(sheethost::file::load_from_text(bytes, password));
}
BENCHMARK(BM_open_sealed_toolbox_workbook)->Unit(benchmark::kMillisecond);

// The same without the password: the format's own share.
void BM_open_plain_toolbox_workbook(benchmark::State& state) {
  const std::string& text = plain_file();
  for (auto _ : state) benchmark::DoNotOptimize(sheethost::file::load_from_text(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_open_plain_toolbox_workbook)->Unit(benchmark::kMillisecond);

// Opening followed by the first evaluation of every formula, as a first display needs.
void BM_open_and_recalculate_toolbox_workbook(benchmark::State& state) {
  const std::string& text = plain_file();
  for (auto _ : state) {
    auto book = sheethost::file::load_from_text(text);
    book->recalculate_all();
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_open_and_recalculate_toolbox_workbook)->Unit(benchmark::kMillisecond);

void BM_save_toolbox_workbook_as_json(benchmark::State& state) {
  engine::Workbook book;
  build_toolbox_sized(book);
  int cells = 0;
  for (int i = 0; i < book.sheet_count(); ++i) book.sheet(i).for_each_cell([&](const engine::CellRecord&) { ++cells; });
  for (auto _ : state) benchmark::DoNotOptimize(sheethost::file::workbook_to_json(book));
  state.counters["cells"] = cells;
}
BENCHMARK(BM_save_toolbox_workbook_as_json)->Unit(benchmark::kMillisecond);

}  // namespace
