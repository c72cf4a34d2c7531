// The dotted frame that shows on the design view where a paragraph or a rich text wraps its text,
// while the view asks for paragraph frames. Only for text in the computer's fonts: a printer font
// has its own frame, the printer-element mark's.
#pragma once

#include "objects/TObject.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/GdiObjects.h"
#include "services/TDeskTop.h"
#include "variables/TLabelCore.h"

inline void PaintWrapFrame(const TObject& object, TDC& dc, bool printerFont) {
  const TLabelCore* label = object.Label;
  if (label == nullptr || !DeskTop.ViewParagraphs || printerFont || object.ViewState != ViewNormal ||
      label->DrawsForPrinter() || label->NoDecorations || label->GetProduction() != nullptr)
    return;
  const RECT r = object.DeviceRect();
  dc.SaveDC();
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_DOT));
  dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(r.left, r.top, r.right, r.bottom);
  dc.RestoreDC();
}
