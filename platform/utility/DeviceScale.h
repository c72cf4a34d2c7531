// Conversion between logical units (0.01 mm) and the pixels of a device (screen, printer,
// bitmap) at a zoom percent, and the per-axis layout record of an object's resize data: the one
// device scale that the label, its objects and the barcode engine share.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/gdi/WinGdi.h"  // LOGPIXELSX, LOGPIXELSY

#include <cstdint>
#include <vector>

// The scale of one device.
struct TXY {
  int zoom = 100;      // zoom percent, 100 = actual size; always positive
  double ppmX = 0.0;   // pixels per millimetre across (LOGPIXELSX / 25.4)
  double ppmY = 0.0;   // pixels per millimetre down (LOGPIXELSY / 25.4)
  int dpiX = 0;        // LOGPIXELSX
  int dpiY = 0;        // LOGPIXELSY
};


// Sets the dpi and pixels-per-mm fields from a device's pixels per inch; the zoom stays.
void InitDeviceScale(TXY& scale, int logPixelsX, int logPixelsY);
// The same from a device context (anything that answers GetDeviceCaps).
template <class DC>
void InitDeviceScale(TXY& scale, DC& dc) {
  InitDeviceScale(scale, dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}
// A scale at a fixed resolution on both axes and the given zoom (the font scale is 720 dpi, 100%).
TXY MakeScale(int dpi, int zoom = 100);

// Both give 0 while the scale's X pixels per mm is 0 (a scale not yet initialised); both round
// half away from zero.
int32_t ToDevice(const TXY& scale, int32_t logical, bool horizontal);
int32_t ToLogical(const TXY& scale, int32_t device, bool horizontal);

POINT ToDevicePoint(const TXY& scale, int32_t x, int32_t y);
SIZE ToDeviceSize(const TXY& scale, int32_t width, int32_t height);
RECT ToDeviceRect(const TXY& scale, int32_t left, int32_t top, int32_t right, int32_t bottom);
inline RECT ToDeviceRect(const TXY& scale, const RECT& r) { return ToDeviceRect(scale, r.left, r.top, r.right, r.bottom); }
POINT ToLogicalPoint(const TXY& scale, int32_t x, int32_t y);
SIZE ToLogicalSize(const TXY& scale, int32_t width, int32_t height);
RECT ToLogicalRect(const TXY& scale, int32_t left, int32_t top, int32_t right, int32_t bottom);
inline RECT ToLogicalRect(const TXY& scale, const RECT& r) { return ToLogicalRect(scale, r.left, r.top, r.right, r.bottom); }

// Per-axis layout of an object's resize data: the smallest step, the largest extent, two
// offsets added to every size, and optional multipliers of the step that list the allowed sizes.
class TAxisData {
 public:
  explicit TAxisData(bool horizontal = true);
  TAxisData(const TAxisData& other);
  // Copies everything but the axis: a vertical record stays vertical.
  TAxisData& operator=(const TAxisData& other);

  // Replaces the multipliers by a copy of count values (none when count < 1 or values is null).
  void SetArray(const int32_t* values, int count);

  // The values a damaged record reads as: step 100, horizontal, no array.
  void Reset();
  // The allowed sizes: multiplier * step + both offsets, one for each multiplier.
  std::vector<int32_t> Sizes() const;
  // Drops the multipliers: the axis then sizes freely.
  void Clear() {
    multipliers.clear();
    count = 0;
  }

  int32_t step = 100;
  int32_t extent = 0;
  int32_t offset1 = 0;
  int32_t offset2 = 0;
  std::vector<int32_t> multipliers;
  int count = 0;
  bool horizontal = true;
};
