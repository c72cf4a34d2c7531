// Drawing on a window between paints: a device context on the window's backing bitmap. What is
// drawn shows when the device context goes (the back end is told which part changed), and, for
// one kept over several messages (a drag's feedback), after each message the loop dispatched.
#pragma once

#include "platform/gdi/TDC.h"

class TWindow;

class TClientDC : public TWindowDC {
 public:
  explicit TClientDC(TWindow& window);
  ~TClientDC() override;
  TClientDC(const TClientDC&) = delete;
  TClientDC& operator=(const TClientDC&) = delete;

  // Hands what was drawn so far to the window's display.
  void Flush();
  // Flushes every client device context that is open now; the message loop calls it after each
  // message, so feedback drawn while the mouse moves shows at once.
  static void FlushOpen();

 private:
  TWindow& window_;
};
