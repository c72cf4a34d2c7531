// Windows metafiles (with or without the placeable header) and enhanced metafiles, checked and
// played onto a device context into a target rectangle. The player covers the records label
// pictures and the presentations of OLE parts are made of: window origin and extent, pens,
// brushes, fonts, stock objects, selection and deletion, fill and background modes, text colour
// and alignment, rectangles, ellipses, polygons, polylines, move-to and line-to, text out and
// stretched device-independent bitmaps. Other records are passed over; objects the player does
// not draw with still take their slot. Every record length is checked against the data, so a
// damaged or hostile file is refused, never read past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

class TDC;

namespace kadro::platform {

enum class MetafileKind { Wmf, PlaceableWmf, Emf };

struct MetafileInfo {
  MetafileKind Kind = MetafileKind::Wmf;
  // The picture's logical frame: window origin and extent of a WMF (the placeable header's
  // rectangle when there is one), the bounds of an EMF's frame in device units.
  RECT Frame{0, 0, 0, 0};
  // Placeable WMF: units per inch of Frame. EMF: the frame in 0.01 mm.
  int UnitsPerInch = 0;
  RECT FrameMm100{0, 0, 0, 0};
  size_t Records = 0;
};

// Checks the bytes as one of the three forms; nothing with the reason in error.
std::optional<MetafileInfo> InspectMetafile(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Plays the metafile so that its frame fills target (device coordinates of dc). False when the
// bytes are not a metafile the player can read; the device context's state is left as it was.
bool PlayMetafile(TDC& dc, const std::vector<uint8_t>& bytes, const RECT& target);

// The 22-byte placeable header for a frame (left and top 0) and its units per inch, followed by
// the plain metafile bytes.
std::vector<uint8_t> MakePlaceableWmf(const std::vector<uint8_t>& plainWmf, int16_t right, int16_t bottom,
                                      uint16_t unitsPerInch);

}  // namespace kadro::platform
