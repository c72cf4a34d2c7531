/*
 * Loads a whole PNG into memory, decodes it and sorts the dots of the scaled rectangle, clipped to
 * the picture, into red, dark or neither.
 */
#include "tests/support/PictureInks.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/imaging/ImageLibrary.h"

namespace kadro::test {

Inks InksIn(const std::string& png, const RECT& area, int dpi) {
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Inks inks;
  auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  if (!dib) return inks;
  // An inch is 2540 units of 0.01 mm: at 300 dpi, 1000 gives 300000 / 2540 = 118, fraction
  // dropped.
  auto dot = [dpi](long v) { return static_cast<int>(v * dpi / 2540); };
  for (int y = std::max(0, dot(area.top)); y < std::min<int>(dib->Height(), dot(area.bottom)); ++y)
    for (int x = std::max(0, dot(area.left)); x < std::min<int>(dib->Width(), dot(area.right)); ++x) {
      const COLORREF c = dib->GetPixel(x, y);
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // Red is tested first, since (220, 10, 10) sums to 240 and would also count as dark.
      if (r > 200 && g < 80 && b < 80) ++inks.red;
      else if (r + g + b < 300) ++inks.dark;
    }
  return inks;
}

}  // namespace kadro::test
