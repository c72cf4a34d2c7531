#include "designwin/TControlBars.h"

TDockingBar::TDockingBar(int id, const std::string& title, TWindow* frame) : TWindow(frame, title) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.Id = id;
}
