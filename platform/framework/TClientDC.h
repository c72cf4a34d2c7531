// Drawing on a window between paints: a device context on the window's backing bitmap. What is
// drawn shows when the device context goes (the back end is told which part changed).
#pragma once

#include "platform/gdi/TDC.h"

class TWindow;

class TClientDC : public TWindowDC {
 public:
  explicit TClientDC(TWindow& window);
  ~TClientDC() override;
  TClientDC(const TClientDC&) = delete;
  TClientDC& operator=(const TClientDC&) = delete;

 private:
  TWindow& window_;
};
