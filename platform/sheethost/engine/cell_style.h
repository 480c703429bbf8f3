// Cell formatting: fonts, number formats, the locked flag, and the per-workbook
// table that interns them so a cell stores only a small style index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Palette indexes with a meaning of their own (Font.ColorIndex).
inline constexpr int color_index_automatic = -4105;
inline constexpr int color_index_none = -4142;

struct Font {
  std::string name = "Calibri";
  double size = 11;  // points
  bool bold = false;
  bool italic = false;
  int color_index = color_index_automatic;  // 1..56 into the workbook palette, or automatic
  bool subscript = false;
  bool superscript = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// A partial font assignment, as the object model sets one property at a time.
// Turning subscript on turns superscript off, and the reverse.
struct FontChange {
  std::optional<std::string> name{};
  std::optional<double> size{};
  std::optional<bool> bold{};
  std::optional<bool> italic{};
  std::optional<int> color_index{};
  std::optional<bool> subscript{};
  std::optional<bool> superscript{};

  void apply_to(Font& font) const;
};

struct CellStyle {
  std::string number_format = "General";
  Font font;
  bool locked = true;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Interns styles: equal styles share one index, and index 0 is the default
// style. Indexes stay valid for the table's lifetime.
class StyleTable {
 public:
  StyleTable();
  std::uint32_t intern(const CellStyle& style);
  const CellStyle& at(std::uint32_t index) const { return styles_[index]; }

 private:
  std::vector<CellStyle> styles_;
  std::unordered_map<std::string, std::uint32_t> index_of_;  // keyed by a serialisation of the style
};

}  // namespace engine
