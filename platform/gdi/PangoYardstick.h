// Text set and drawn by pango alone into a 1-bit raster, with none of the label's machinery: the
// yardstick the text objects' own layout and drawing are timed against.
#pragma once

#include <string>

namespace kadro::platform::gdi {

// Lays out UTF-8 text (lines split at "\n") in a family at a pixel height and draws it black on a
// fresh monochrome raster of its own size. Answers the number of set bytes of the raster, so
// that the work cannot be optimised away.
int DrawWithPangoOnly(const std::string& utf8, const std::string& family, int pixelHeight);

}  // namespace kadro::platform::gdi
