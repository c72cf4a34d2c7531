// How much of each ink a printed picture shows inside a part of the label.
#pragma once

#include <string>

#include "platform/core/WinTypes.h"

namespace kadro::test {

struct Inks {
  int red = 0;   // strongly red dots
  int dark = 0;  // black or dark grey dots
};

// The dots of a PNG the label driver wrote, inside a label rectangle given in 0.01 mm at the
// picture's resolution; nothing when the picture cannot be read.
Inks InksIn(const std::string& png, const RECT& area, int dpi);

}  // namespace kadro::test
