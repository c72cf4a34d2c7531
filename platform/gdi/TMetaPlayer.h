// Playing a metafile that an OLE part stored as its presentation, stretched into a device
// rectangle. Answers false when the records cannot be played here; the caller then draws its
// placeholder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/WinTypes.h"

class TDC;

bool PlayPresentationMetafile(TDC& dc, const uint8_t* data, size_t size, bool enhanced, const RECT& deviceRect);
