// The workbook model: writing and recalculating, goal seek, and the memory a
// constant or formula cell costs (heap bytes in use, from mallinfo2).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "engine/workbook.h"

namespace {

using engine::Area;
using engine::CellPos;
using engine::Value;
using engine::Workbook;

std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// One formula written over B55:J55, read through a chain of twenty cells.
void BM_FillAreaThenReadChain(benchmark::State& state) {
  Workbook book;
  auto& sheet = book.add_sheet("Sheet1");
  for (int col = 2; col <= 10; ++col) sheet.set_value({50, col}, Value::number(col));
  sheet.set_formula(CellPos{60, 1}, "=B55+C55+D55+E55+F55+G55+H55+I55+J55");
  sheet.set_formula(Area{{61, 1}, {80, 1}}, "=A60+1");
  const Area row{{55, 2}, {55, 10}};
  bool twice = false;
  for (auto _ : state) {
    sheet.set_formula(row, twice ? "=B50*3" : "=B50*2");
    twice = !twice;
    benchmark::DoNotOptimize(sheet.value({80, 1}));
  }
}
BENCHMARK(BM_FillAreaThenReadChain);

// A 100-row table of =SIN(N4)*N4^2+1 whose inputs follow one cell.
void BM_RecalculateTableAfterInputChange(benchmark::State& state) {
  Workbook book;
  auto& sheet = book.add_sheet("Sheet1");
  sheet.set_formula(Area{{4, 14}, {103, 14}}, "=$A$1*ROW()/100");
  sheet.set_formula(Area{{4, 15}, {103, 15}}, "=SIN(N4)*N4^2+1");
  double input = 1;
  for (auto _ : state) {
    sheet.set_value({1, 1}, Value::number(input));
    input += 0.5;
    for (int row = 4; row <= 103; ++row) benchmark::DoNotOptimize(sheet.value({row, 15}));
  }
}
BENCHMARK(BM_RecalculateTableAfterInputChange);

void BM_GoalSeekSquareMinusTwo(benchmark::State& state) {
  Workbook book;
  auto& sheet = book.add_sheet("Sheet1");
  sheet.set_formula(CellPos{1, 25}, "=X1^2-2");
  for (auto _ : state) {
    sheet.set_value({1, 24}, Value::number(0.2));
    benchmark::DoNotOptimize(book.goal_seek({0, {1, 25}}, 0, {0, {1, 24}}));
  }
}
BENCHMARK(BM_GoalSeekSquareMinusTwo);

// 100,000 formulas over 50,000 constants, recalculated from scratch.
void BM_RecalculateAllFromScratch(benchmark::State& state) {
  constexpr int rows = 50000;
  Workbook book;
  auto& sheet = book.add_sheet("Sheet1");
  for (int row = 1; row <= rows; ++row) sheet.set_value({row, 1}, Value::number(row));
  sheet.set_formula(Area{{1, 2}, {rows, 2}}, "=A1*2+1");
  sheet.set_formula(Area{{1, 3}, {rows, 3}}, "=B1-A1");
  for (auto _ : state) book.recalculate_all();
  state.SetItemsProcessed(state.iterations() * 2 * rows);
}
BENCHMARK(BM_RecalculateAllFromScratch)->Unit(benchmark::kMillisecond);

// Heap bytes per cell for 100,000 numeric constants in a 100 x 1000 block.
void BM_MemoryPerNumericCell(benchmark::State& state) {
  constexpr int rows = 1000, cols = 100;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    auto book = std::make_unique<Workbook>();
    auto& sheet = book->add_sheet("Sheet1");
    for (int col = 1; col <= cols; ++col)
      for (int row = 1; row <= rows; ++row) sheet.set_value({row, col}, Value::number(row * 0.5 + col));
    state.counters["bytes_per_cell"] = static_cast<double>(heap_in_use() - before) / (rows * cols);
  }
}
BENCHMARK(BM_MemoryPerNumericCell)->Iterations(1)->Unit(benchmark::kMillisecond);

// Heap bytes per formula cell for 100,000 short formulas ("=A1*2+B1" down two
// columns), with their dependencies and evaluated results; the constants they
// read are not counted. Arg 0 writes one formula over the area (one shared
// parse); arg 1 writes cell by cell as a file loads (shared with the
// neighbour it matches); arg 2 writes formulas that all differ.
void BM_MemoryPerFormulaCell(benchmark::State& state) {
  constexpr int rows = 50000;
  for (auto _ : state) {
    auto book = std::make_unique<Workbook>();
    auto& sheet = book->add_sheet("Sheet1");
    for (int row = 1; row <= rows; ++row) {
      sheet.set_value({row, 1}, Value::number(row));
      sheet.set_value({row, 2}, Value::number(-row));
    }
    const std::size_t before = heap_in_use();
    if (state.range(0) == 0) {
      sheet.set_formula(Area{{1, 3}, {rows, 4}}, "=A1*2+B1");
    } else {
      for (int col = 3; col <= 4; ++col) {
        for (int row = 1; row <= rows; ++row) {
          const std::string r = std::to_string(row);
          const std::string factor = state.range(0) == 1 ? "2" : std::to_string(row);
          const std::string first = col == 3 ? "A" : "B", second = col == 3 ? "B" : "C";
          sheet.set_formula(CellPos{row, col}, "=" + first + r + "*" + factor + "+" + second + r);
        }
      }
    }
    book->recalculate_all();
    state.counters["bytes_per_cell"] = static_cast<double>(heap_in_use() - before) / (2 * rows);
  }
}
BENCHMARK(BM_MemoryPerFormulaCell)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
