/*
 * Hosts one toolbar library bar at an edge of the frame and passes sizes both ways between them.
 * The bar's KBM_BARSIZE message goes to the frame as a new thickness, and a WM_SIZE of this window
 * stretches the bar over its client area. CreateLibraryBar needs this window's handle, so the
 * window must have been created first.
 */
#include "designwin/TSideBarWindow.h"

#include "designwin/TKadroFrame.h"
#include "platform/toolbars/ToolbarLibrary.h"

namespace tb = kadro::platform::toolbars;

DEFINE_RESPONSE_TABLE1(TSideBarWindow, TWindow)
  EV_MESSAGE(tb::KBM_BARSIZE, EvLibrarySize),
  EV_MESSAGE(WM_SIZE, EvSideSize),
END_RESPONSE_TABLE;

TSideBarWindow::TSideBarWindow(TKadroFrame* frame, int position, TModule* module)
    : TWindow(frame, std::string(), module), Frame(frame), Position(position) {
  // Each edge gets its own child id, from 9001 for the top to 9004 for the bottom.
  Attr.Id = 9001 + position;
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.W = Attr.H = 10;
}

void TSideBarWindow::CreateLibraryBar() {
  const HWND frame = Frame != nullptr ? Frame->GetHandle() : 0;
  switch (Position) {
    case 0: LibraryBar = tb::KBarsCreateTopBar(GetHandle(), frame); break;
    case 1: LibraryBar = tb::KBarsCreateLeftBar(GetHandle(), frame); break;
    case 2: LibraryBar = tb::KBarsCreateRightBar(GetHandle(), frame); break;
    default: LibraryBar = tb::KBarsCreateBottomBar(GetHandle(), frame); break;
  }
  // The bar reported its thickness while it was made, before its handle was known here.
  if (TWindow* bar = TWindow::FromHandle(LibraryBar)) {
    // Sizes the bar to the client area explicitly, since an earlier WM_SIZE could not reach it
    // through LibraryBar.
    const RECT r = GetClientRect();
    bar->SetWindowPos(0, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
}

LRESULT TSideBarWindow::EvLibrarySize(WPARAM wParam, LPARAM) {
  if (Frame != nullptr) Frame->ResizeSideBar(Position, static_cast<int>(wParam));
  return 0;
}

LRESULT TSideBarWindow::EvSideSize(WPARAM wParam, LPARAM lParam) {
  EvSize(wParam, lParam);
  if (TWindow* bar = TWindow::FromHandle(LibraryBar)) {
    const RECT r = GetClientRect();
    bar->SetWindowPos(0, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  return 0;
}
