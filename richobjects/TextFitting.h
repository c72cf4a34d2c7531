// How a paragraph or a rich text fits its text into its frame, as the user sets it: sizes in
// tenths of a point, widths in percent of the font's own. A rich text fits by size only, in whole
// points, and takes no part in shared sizes: it leaves the fields it has no use for alone.
#pragma once

#include <cstdint>

struct TTextFitting {
  bool BestFit = false;
  bool BySize = true;
  int32_t MinSize = 40, MaxSize = 480;
  int32_t MinWidth = 20, MaxWidth = 200;
  bool ShareSize = false;
  bool GrowToText = false;
  bool operator==(const TTextFitting&) const = default;
};
