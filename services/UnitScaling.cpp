/*
 * Converts lengths between logical units of a hundredth of a millimetre and device pixels, and
 * keeps, writes and reads the record of one axis. InitDeviceScale turns a resolution into pixels
 * per millimetre; ToDevice and ToLogical use these and the zoom in percent for single values. The
 * point, size and rectangle functions call them once per coordinate, choosing the axis. The axis
 * record's Write and Read must keep the same order of fields, as the values carry no names here.
 */
#include "services/UnitScaling.h"

#include "labelfile/TIO.h"
#include "labelfile/TProfileIO.h"

#include <cmath>

namespace {

// 1 / 25.4: millimetres per inch, as a factor.
constexpr long double MmPerInchInverse = 0.039370078740157482516L;

// Half away from zero, the side chosen by the sign of the input rather than of the product,
// so that a zero input never gives -0.5 → 0 trouble and negative inputs mirror positive ones.
int32_t RoundBySign(long double r, bool negative) {
  // trunc cuts towards zero, so the half has to point away from it: 2.5 becomes 3.0 and gives 3,
  // -2.5 becomes -3.0 and gives -3.
  return static_cast<int32_t>(std::trunc(negative ? r - 0.5L : r + 0.5L));
}

}  // namespace

// 203 dots per inch give 203 / 25.4, about 7.992 pixels per millimetre. The zoom is not touched,
// so the caller has to set it, as MakeScale does.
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
  // A zero horizontal factor marks a scale that was not set up, and is tested for vertical values
  // too.
  if (scale.ppmX == 0.0) return 0;
  const long double p = horizontal ? scale.ppmX : scale.ppmY;
  // The first 0.01 turns hundredths of a millimetre into millimetres, the second the percent into
  // a factor. 2540 units (one inch) at 300 dots per inch and zoom 50 give 150 pixels.
  const long double r = static_cast<long double>(logical) * p * 0.01L * scale.zoom * 0.01L;
  return RoundBySign(r, logical < 0);
}

int32_t ToLogical(const TXY& scale, int32_t device, bool horizontal) {
  if (scale.ppmX == 0.0) return 0;
  const long double p = horizontal ? scale.ppmX : scale.ppmY;
  // A vertical scale of 0 (set up on one axis only) must not divide by zero.
  if (p == 0.0L || scale.zoom == 0) return 0;
  // The inverse of ToDevice, but a round trip need not return the same number: at 203 dots per
  // inch and zoom 100 a pixel is about 12.5 units, so 10 becomes pixel 1 and comes back as 13.
  const long double r = static_cast<long double>(device) * 100.0L / p * 100.0L / scale.zoom;
  return RoundBySign(r, device < 0);
}

POINT ToDevicePoint(const TXY& scale, int32_t x, int32_t y) {
  return POINT{ToDevice(scale, x, true), ToDevice(scale, y, false)};
}

SIZE ToDeviceSize(const TXY& scale, int32_t width, int32_t height) {
  return SIZE{ToDevice(scale, width, true), ToDevice(scale, height, false)};
}

// Edges are rounded one by one, so rectangles with a common edge still meet. The width may differ
// from ToDeviceSize by a pixel: at 203 dots per inch and zoom 100, edges 7 and 17 both give 1,
// while width 10 gives 1 rather than 0.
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

// Null or a length below 1 leaves an empty array. The values must not point into multipliers
// itself, which is cleared first.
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
  horizontal = true;
}

void TAxisData::Write(TIO& io) const {
  io.WriteLong(step);
  io.WriteLong(extent);
  io.WriteLong(offset1);
  io.WriteLong(offset2);
  io.WriteBool(horizontal);
  io.WriteInt(count);
  // Null for the other forms, which need no group marks around the numbers.
  auto* profile = dynamic_cast<TProfileIO*>(&io);
  if (count < 1) {
    // The text form keeps a group even when it is empty, so that the positions after it stay.
    if (profile) {
      profile->StartCounter(1);
      // A filler for the empty group; Read takes it off again as its placeholder.
      profile->WriteInt(count);
      profile->StopCounter();
    }
    return;
  }
  if (profile) profile->StartCounter(1);
  // Runs to count, which is already written, and fills up with zeros, so that Read finds as many
  // numbers as it was told.
  for (int i = 0; i < count; ++i)
    io.WriteInt(i < static_cast<int>(multipliers.size()) ? multipliers[static_cast<size_t>(i)] : 0);
  if (profile) profile->StopCounter();
}

// Collects the record in locals and assigns them after the last read, so a failure halfway does
// not mix old and new values.
void TAxisData::Read(TIO& io) {
  try {
    long s = 0, e = 0, o1 = 0, o2 = 0;
    bool h = true;
    int n = 0;
    io.ReadLong(s);
    io.ReadLong(e);
    io.ReadLong(o1);
    io.ReadLong(o2);
    io.ReadBool(h);
    io.ReadInt(n);
    auto* profile = dynamic_cast<TProfileIO*>(&io);
    std::vector<int32_t> values;
    if (n > 0) {
      // A count beyond what any object needs is a damaged record, not a reason to allocate.
      if (n > 1000000) throw TXIO("axis record: too many multipliers");
      if (profile) profile->StartCounter(1);
      values.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        int v = 0;
        io.ReadInt(v);
        values.push_back(v);
      }
      if (profile) profile->StopCounter();
    } else if (profile) {
      int placeholder = 0;
      profile->StartCounter(1);
      profile->ReadInt(placeholder);
      profile->StopCounter();
    }
    step = static_cast<int32_t>(s);
    extent = static_cast<int32_t>(e);
    offset1 = static_cast<int32_t>(o1);
    offset2 = static_cast<int32_t>(o2);
    horizontal = h;
    multipliers = std::move(values);
    // A negative count was read as an empty array, so it is stored as 0 to agree with multipliers.
    count = n > 0 ? n : 0;
  } catch (const TXIO&) {
    // The throw for an excessive count lands here too. The caller gets the defaults instead of an
    // exception, and the stream stays where reading stopped.
    Reset();
  }
}
