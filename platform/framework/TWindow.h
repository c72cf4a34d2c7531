// A window of the class framework: a handle and what the rest of the framework hangs on it.
#pragma once

#include "platform/core/WinTypes.h"

class TWindow {
 public:
  virtual ~TWindow() = default;
  HWND GetHandle() const { return handle_; }

 protected:
  HWND handle_ = 0;
};
