#include "platform/framework/TClientDC.h"

#include "platform/framework/TWindow.h"
#include "platform/gdi/TBitmap.h"

TClientDC::TClientDC(TWindow& window) : TWindowDC(window.GetBacking()), window_(window) {}

TClientDC::~TClientDC() {
  // The drawing must reach the pixels before the back end shows them.
  DropCairo();
  window_.BackingChanged(window_.GetClientRect());
}
