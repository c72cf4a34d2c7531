// The stream form of an axis record: step, extent, both offsets, the axis flag, the count, then
// the multipliers (in the text form inside a counter group of 1, with one placeholder value when
// there are none).
#pragma once

#include "platform/utility/DeviceScale.h"

class TIO;

void WriteAxisData(TIO& io, const TAxisData& axis);
// A damaged record reads as the reset values.
void ReadAxisData(TIO& io, TAxisData& axis);
