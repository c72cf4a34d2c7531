// Conversions between DIBs and cairo image surfaces, for the platform code that hands pictures
// to cairo (PDF output, previews, the image library).
#pragma once

#include "platform/gdi/TDib.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kadro::platform::gdi {

// A new RGB24 image surface with the DIB's pixels (the caller destroys it).
cairo_surface_t* DibToSurface(const TDib& dib);

// Releases a surface made here; the size of an image surface.
void ReleaseSurface(cairo_surface_t* surface);
SIZE SurfaceSize(cairo_surface_t* surface);

// A DIB of the given depth from an image surface (RGB24 or ARGB32; transparent pixels become
// white). At palette depths the colours go to the nearest entry of the given table, or of a
// black-and-white (1 bit) or grey (4 and 8 bits) table when none is given.
TDib SurfaceToDib(cairo_surface_t* surface, int bitsPerPixel, const std::vector<RGBQUAD>& colors = {});

}  // namespace kadro::platform::gdi
