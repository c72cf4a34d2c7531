/*
 * Converts lengths between hundredths of a millimetre and device pixels, and implements the
 * per-axis resize record. A TXY has to pass through InitDeviceScale or MakeScale before
 * converting. The point, size and rectangle forms send each coordinate through ToDevice or
 * ToLogical on its own axis, so they share one rounding rule.
 */
#include "platform/utility/DeviceScale.h"

#include <cmath>

namespace {

// 1 / 25.4: millimetres per inch, as a factor.
constexpr long double MmPerInchInverse = 0.039370078740157482516L;

// Half away from zero, the side chosen by the sign of the input rather than of the product,
// so that a zero input never gives -0.5 → 0 trouble and negative inputs mirror positive ones.
int32_t RoundBySign(long double r, bool negative) {
  // Truncation drops toward zero, so the half is added away from zero first: -2.5 becomes -3.0 and
  // gives -3.
  return static_cast<int32_t>(std::trunc(negative ? r - 0.5L : r + 0.5L));
}

}  // namespace

void InitDeviceScale(TXY& scale, int logPixelsX, int logPixelsY) {
  scale.dpiX = logPixelsX;
  scale.dpiY = logPixelsY;
  scale.ppmX = static_cast<double>(logPixelsX * MmPerInchInverse);
  scale.ppmY = static_cast<double>(logPixelsY * MmPerInchInverse);
}

TXY MakeScale(int dpi, int zoom) {
  TXY scale;
  scale.zoom = zoom;
  InitDeviceScale(scale, dpi, dpi);
  return scale;
}

int32_t ToDevice(const TXY& scale, int32_t logical, bool horizontal) {
  if (scale.ppmX == 0.0) return 0;
  const long double p = horizontal ? scale.ppmX : scale.ppmY;
  // The first 0.01 turns logical units into millimetres, the second applies the percent: 2540 at
  // 96 dpi and zoom 50 gives 48 pixels.
  const long double r = static_cast<long double>(logical) * p * 0.01L * scale.zoom * 0.01L;
  return RoundBySign(r, logical < 0);
}

int32_t ToLogical(const TXY& scale, int32_t device, bool horizontal) {
  if (scale.ppmX == 0.0) return 0;
  const long double p = horizontal ? scale.ppmX : scale.ppmY;
  // A vertical scale of 0 (set up on one axis only) must not divide by zero.
  if (p == 0.0L || scale.zoom == 0) return 0;
  // Inverts ToDevice, but pixels already rounded away stay lost: at 96 dpi and zoom 100, logical
  // 10 becomes 0 pixels and returns as 0.
  const long double r = static_cast<long double>(device) * 100.0L / p * 100.0L / scale.zoom;
  return RoundBySign(r, device < 0);
}

POINT ToDevicePoint(const TXY& scale, int32_t x, int32_t y) {
  return POINT{ToDevice(scale, x, true), ToDevice(scale, y, false)};
}

SIZE ToDeviceSize(const TXY& scale, int32_t width, int32_t height) {
  return SIZE{ToDevice(scale, width, true), ToDevice(scale, height, false)};
}

// Edges are rounded separately, so the width can differ from ToDeviceSize: at 96 dpi and zoom 100,
// edges 10 and 20 give 0 and 1, while a width of 10 gives 0.
RECT ToDeviceRect(const TXY& scale, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return RECT{ToDevice(scale, left, true), ToDevice(scale, top, false), ToDevice(scale, right, true),
              ToDevice(scale, bottom, false)};
}

POINT ToLogicalPoint(const TXY& scale, int32_t x, int32_t y) {
  return POINT{ToLogical(scale, x, true), ToLogical(scale, y, false)};
}

SIZE ToLogicalSize(const TXY& scale, int32_t width, int32_t height) {
  return SIZE{ToLogical(scale, width, true), ToLogical(scale, height, false)};
}

RECT ToLogicalRect(const TXY& scale, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return RECT{ToLogical(scale, left, true), ToLogical(scale, top, false), ToLogical(scale, right, true),
              ToLogical(scale, bottom, false)};
}

TAxisData::TAxisData(bool horizontalAxis) : horizontal(horizontalAxis) {}

// Unlike assignment, copy construction takes the axis too.
TAxisData::TAxisData(const TAxisData& other) = default;

TAxisData& TAxisData::operator=(const TAxisData& other) {
  if (this == &other) return *this;
  step = other.step;
  extent = other.extent;
  offset1 = other.offset1;
  offset2 = other.offset2;
  multipliers = other.multipliers;
  count = other.count;
  return *this;
}

void TAxisData::SetArray(const int32_t* values, int n) {
  multipliers.clear();
  count = 0;
  if (!values || n < 1) return;
  multipliers.assign(values, values + n);
  count = n;
}

void TAxisData::Reset() {
  step = 100;
  extent = 0;
  offset1 = 0;
  offset2 = 0;
  multipliers.clear();
  count = 0;
  // A vertical record also turns horizontal here.
  horizontal = true;
}

std::vector<int32_t> TAxisData::Sizes() const {
  std::vector<int32_t> sizes;
  // With step 100, offsets 5 and 10, multipliers 1 and 3 give 115 and 315; extent does not cap
  // them.
  for (int32_t m : multipliers) sizes.push_back(m * step + offset1 + offset2);
  return sizes;
}
