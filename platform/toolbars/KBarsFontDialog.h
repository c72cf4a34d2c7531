// The font selection of the toolbar library: a dialog over the fonts of a device context (the
// label printer's device fonts first, then the fonts the system offers), with the point size in
// tenths of a point and the colour.
#pragma once

#include <cstdint>

#include "platform/core/WinTypes.h"
#include "platform/gdi/WinGdi.h"

class TDC;
class TModule;
class TWindow;

struct KBarsFontData {
  // 0x2 printer fonts, 0x40 start from Font, 0x10000 the font must exist.
  uint32_t Flags = 0;
  TDC* PrinterDC = nullptr;  // whose fonts are offered; null: the system's
  LOGFONT Font{};
  int32_t PointSize = 100;  // tenths of a point
  COLORREF Color = 0;
  // Limits of the size in tenths (0: none).
  int32_t SizeMin = 0, SizeMax = 0;
};

// The dialog's template in the language module.
constexpr unsigned KBarsFontDialogId = 4310;

// Runs the dialog; IDOK (the choice in `data`) or IDCANCEL.
int KBarsSelectFontDialog(TModule* module, TWindow* parent, KBarsFontData& data);
