// The "fangcheng" sheet end to end: each iteration is one pupil's edit of an
// input cell, from the change event through the sheet's macro, jie, fangcheng
// and yicifc (or seekroot) to the last write. The edit alternates between two
// inputs so that every iteration really solves.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>

#include "automation/conversion.h"
#include "automation/variant.h"
#include "toolbox_session.h"

namespace {

using automation::Variant;

struct Edit {
  const char* cell;
  std::array<const char*, 2> texts;  // typed in turn
};

// Types `fixed` once, then `edit` on every iteration; afterwards `check`
// reads the answer of the last edit and names what is wrong, or gives "".
template <class Check>
void solve_repeatedly(benchmark::State& state, std::initializer_list<std::pair<const char*, const char*>> fixed,
                      const Edit& edit, Check check) {
  ToolboxSession session;
  for (const auto& [cell, text] : fixed) session.type("fangcheng", cell, Variant(text));
  std::size_t i = 0;
  for (auto _ : state) session.type("fangcheng", edit.cell, Variant(edit.texts[i++ % 2]));
  if (const std::string wrong = check(session, edit.texts[(i - 1) % 2]); !wrong.empty()) state.SkipWithError(wrong.c_str());
}

std::string expect_near(const ToolboxSession& session, const char* cell, double expected) {
  const Variant v = session.value("fangcheng", cell);
  if (v.kind() != Variant::Kind::float64 || std::fabs(automation::to_double(v) - expected) > 1e-3) {
    return std::string(cell) + " reads " + automation::to_text(v) + ", not " + std::to_string(expected);
  }
  return "";
}

void BM_system_2x2(benchmark::State& state) {
  solve_repeatedly(state, {{"B6", "x-y=1"}}, {"B5", {"2x+3y=12", "2x+3y=17"}},
                   [](const ToolboxSession& s, const std::string& last) {
                     return expect_near(s, "H5", last == "2x+3y=12" ? 3 : 4);
                   });
}

void BM_system_5x5(benchmark::State& state) {
  solve_repeatedly(state, {{"B6", "2a-b+c=7"}, {"B7", "b+2d-e=0"}, {"B8", "3c-4e+a=14"}, {"B9", "d-a+2b=-4.5"}},
                   {"B5", {"a+b+c+d+e=1.5", "a+b+c+d+e=2.5"}},
                   [](const ToolboxSession& s, const std::string& last) {
                     return last == "a+b+c+d+e=1.5" ? expect_near(s, "H7", 3) : expect_near(s, "H9", 0);
                   });
}

// A singular system: the consistency test decides between 无解 and 无数个解.
void BM_singular_3x3(benchmark::State& state) {
  solve_repeatedly(state, {{"B6", "2x+2y+2z=2"}, {"B7", "3x+3y+3z=3"}}, {"B5", {"x+y+z=1", "x+y+z=2"}},
                   [](const ToolboxSession& s, const std::string& last) {
                     const std::string shown = automation::to_text(s.value("fangcheng", "H5"));
                     const std::string expected = last == "x+y+z=1" ? "无数个解" : "无解";
                     return shown == expected ? "" : "H5 reads " + shown + ", not " + expected;
                   });
}

void BM_one_unknown_cubic(benchmark::State& state) {
  solve_repeatedly(state, {}, {"B12", {"x^3-2x-5=0", "x^3-2x-4=0"}},
                   [](const ToolboxSession& s, const std::string& last) {
                     return expect_near(s, "Y1", last == "x^3-2x-5=0" ? 2.0945514815 : 2);
                   });
}

}  // namespace

BENCHMARK(BM_system_2x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_system_5x5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_singular_3x3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_one_unknown_cubic)->Unit(benchmark::kMicrosecond);
