// One guide line of the design view: a horizontal line lies at its y, a vertical one at its x.
#pragma once

#include <cstdint>

#include "platform/utility/TUnit.h"

struct TGuideLine {
  int32_t x = 0;
  int32_t y = 0;
  TUnit Position;
  bool Horizontal = true;

  int32_t GetPosition() const { return Horizontal ? y : x; }
  // The position as a value in a unit; the horizontal resolution serves both directions.
  void SetupUnit(int unit, int resX) { Position.Setup(unit, GetPosition(), resX); }
};
