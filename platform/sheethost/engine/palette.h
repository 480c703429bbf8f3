// The workbook's 56-colour palette that Font.ColorIndex and chart colour indexes
// point into. Colours are 0xRRGGBB.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class Palette {
 public:
  static constexpr int size = 56;

  Palette();  // the default palette
  // The colour at a 1-based index; throws ModelError outside 1..56.
  std::uint32_t color(int index) const;
  void set_color(int index, std::uint32_t rgb);
  // The index whose colour is nearest to rgb (squared RGB distance, lowest
  // index on ties), as a colour outside the palette reads.
  int nearest_index(std::uint32_t rgb) const;

 private:
  std::array<std::uint32_t, size> colors_;
};

}  // namespace engine
