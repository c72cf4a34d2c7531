// The label drawn on a device context.
#include "label/TLabel.h"

#include "objects/TObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"

// The label's shape in its colour and the objects over it in z-order, at the current scale and
// origin; nothing is drawn while painting is disabled. The design view's page, grid, guide lines
// and handles are not drawn here.
void TLabel::Paint(TDC& dc, const RECT& clip) {
  if (PaintDisabled) return;
  const TXY& scale = CurrentScale ? *CurrentScale : ScreenScale;
  const POINT origin = GetOrigin();
  RECT shape = ToDeviceRect(scale, 0, 0, Settings.LabelSizeX, Settings.LabelSizeY);
  shape.left -= origin.x, shape.right -= origin.x;
  shape.top -= origin.y, shape.bottom -= origin.y;
  dc.FillRect(shape, TBrush(LabelColor));
  for (TObject* o : ZOrder) o->Paint(dc, clip);
}
