// subscriptname on the host's own cells: which characters end up in
// subscript, and that the rest of the cell keeps its font.
#include "core/subscriptname.h"

#include <gtest/gtest.h>

#include <string>

#include "automation/conversion.h"
#include "core/host_application.h"
#include "host_fixture.h"

namespace vek::testing {
namespace {

using SubscriptName = HostFixture;

// The cell's text with each subscript character marked by '_' before it, as
// the host reads the characters' fonts one by one.
std::string marked(const host::Range& cell) {
  const std::string text = automation::to_text(cell.value());
  std::string out;
  std::int32_t position = 1;
  for (std::size_t i = 0; i < text.size(); ++position) {
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    if (cell.characters(position, 1).font().subscript() == Variant(true)) out += '_';
    out += text.substr(i, length);
    i += length;
  }
  return out;
}

TEST_F(SubscriptName, SetsTheDigitsOfTheNameInSubscript) {
  const struct {
    const char* text;
    std::int32_t count;
    const char* shown;
  } cases[] = {
      {"x=", 0, "x="},          // a one-letter name gets none
      {"x1=", 1, "x_1="},       // name length - 1
      {"a12=", 2, "a_1_2="},
      {"x1=", 1, "x_1="},       // the quadratic labels of x: text length - 2
      {"x2=", 1, "x_2="},
      {"x11=", 2, "x_1_1="},    // ... and of x1: its digit and the root's number
      {"x12=", 2, "x_1_2="},
      {"y=", -1, "y="},         // nothing for a count below zero
  };
  const host::Worksheet sheet = host::Application::running().this_workbook().worksheets("fangcheng");
  std::int32_t row = 4;
  for (const auto& c : cases) {
    const host::Range cell = sheet.cells(++row, 7);
    cell.set_value(c.text);
    subscriptname(cell, c.count);
    EXPECT_EQ(marked(cell), c.shown) << c.text << " with count " << c.count;
  }
}

TEST_F(SubscriptName, TheRestOfTheCellKeepsItsFont) {
  const host::Range cell = host::Application::running().this_workbook().worksheets("daishushi").range("a18");
  cell.set_value("a12=");
  cell.font().set_size(14);
  cell.font().set_color_index(5);
  subscriptname(cell, 2);
  for (std::int32_t position = 1; position <= 4; ++position) {
    const host::Font font = cell.characters(position, 1).font();
    EXPECT_EQ(font.size(), Variant(14.0)) << "character " << position;
    EXPECT_EQ(font.color_index(), Variant(5)) << "character " << position;
    EXPECT_EQ(font.subscript(), Variant(position == 2 || position == 3)) << "character " << position;
  }
}

}  // namespace
}  // namespace vek::testing
