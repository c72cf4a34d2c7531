// The MDI client of the main frame: the label windows, the count of MDI children the
// application keeps, and the pending refresh of the installed-printer list.
#pragma once

#include "platform/framework/TMDIClient.h"

class kadroClient : public TMDIClient {
 public:
  explicit kadroClient(TModule* module = nullptr) : TMDIClient(module) {}

  // Raised by the application when it makes an MDI child, lowered when a view closes.
  int ChildCount = 0;
  // A settings change asked for a printer-list refresh that timer 1 has not run yet.
  bool PrinterRefreshPending = false;
};
