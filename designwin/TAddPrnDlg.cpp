/*
 * Centres the dialog during set-up: 400 wide on a 1920-wide screen, its left edge lands at 760.
 */
#include "designwin/TAddPrnDlg.h"

#include "platform/framework/TWindowBackend.h"

void TAddPrnDlg::SetupWindow() {
  TDialog::SetupWindow();
  const SIZE screen = GetWindowBackend().ScreenSize();
  const RECT r = GetWindowRect();
  MoveWindow((screen.cx - r.Width()) / 2, (screen.cy - r.Height()) / 2, r.Width(), r.Height(), false);
}
