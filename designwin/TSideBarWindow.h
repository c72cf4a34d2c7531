// A thin window at each edge of the main frame that hosts one bar of the toolbar library and
// keeps that bar and the frame's layout in step with the thickness the library asks for.
#pragma once

#include "platform/framework/TWindow.h"

class TKadroFrame;

class TSideBarWindow : public TWindow {
  DECLARE_RESPONSE_TABLE(TSideBarWindow);

 public:
  // Positions: 0 top, 1 left, 2 right, 3 bottom.
  TSideBarWindow(TKadroFrame* frame, int position, TModule* module = nullptr);

  // After the frame inserted the side bar: creates the library's bar of its position.
  void CreateLibraryBar();

  TKadroFrame* Frame;
  int Position;
  HWND LibraryBar = 0;

 protected:
  LRESULT EvLibrarySize(WPARAM wParam, LPARAM lParam);
  LRESULT EvSideSize(WPARAM wParam, LPARAM lParam);
};
