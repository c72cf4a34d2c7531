// The windows a printer shows: the printer selection dialog and a print session's abort window.
// They are windows, so the design window's layer installs them at start and the printer only
// calls them. Without them (a run with no windows) nobody is asked to choose a printer and a
// session prints without an abort window.
#pragma once

#include <functional>
#include <memory>
#include <string>

class DEVMODE;
class TDC;
class TWindow;

// A print session's abort window, as the session serves it between pages.
class TPrintAbortWindow {
 public:
  virtual ~TPrintAbortWindow() = default;
  // False once the window has gone (the user closed it).
  virtual bool IsShown() const = 0;
  virtual void SetPage(int page) = 0;
  // The window whose own input and painting are served between pages.
  virtual const TWindow* Window() const = 0;
};

struct TPrinterDialogHooks {
  // The printer selection dialog: printerName holds the stored printer's name on entry and the
  // chosen printer's full name when the answer is IDOK.
  std::function<int(TWindow* parent, std::string& printerName, const std::string& driverName)> SelectPrinter;
  // Opens the abort window of a session printing `title` on `device` at `port`; a Cancel in it
  // aborts `dc`. None when it could not be shown.
  std::function<std::unique_ptr<TPrintAbortWindow>(const std::string& title, const std::string& device,
                                                   const std::string& port, TDC* dc)>
      AbortWindow;
  // The printer's properties for one label: edits `devMode`, answers IDOK when the user agreed.
  std::function<int(TWindow* parent, const std::string& printerName, DEVMODE& devMode)> Properties;
};

void SetPrinterDialogHooks(TPrinterDialogHooks hooks);
const TPrinterDialogHooks& PrinterDialogHooks();
