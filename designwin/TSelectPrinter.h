// The printer selection dialog: shown when a label's stored printer cannot be selected. It names
// the stored printer and its driver, lists the installed printers, preselects the likeliest
// replacement and hands the chosen name back on OK.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"

#include <string>
#include <vector>

class TSelectPrinter : public TDialog {
  DECLARE_RESPONSE_TABLE(TSelectPrinter);

 public:
  static constexpr int PrinterListId = 891;

  // printerName: on entry the stored printer's name, on OK the chosen printer's full name.
  TSelectPrinter(TWindow* parent, std::string& printerName, const std::string& driverName, unsigned resId = 91,
                 TModule* module = nullptr);

  bool CanClose() override;
  bool FirstWordMatched = false;

 protected:
  void SetupWindow() override;

 private:
  void EvListDoubleClick();
  // Selects the first entry that begins with the text, searching from the second entry on and
  // then the first (the list box's select-by-prefix search).
  bool SelectByPrefix(const std::string& text);

  std::string& PrinterName;
  std::vector<std::string> ListNames;
  std::string DriverName;
  TListBox* PrinterList;
  TStatic* InfoText;
};

// Installs the printer's windows: this dialog and the print session's abort window.
void InstallPrinterDialogHooks();

// The dialog's transfer record, one for the program.
extern TListBoxData TSelectPrinterXfer;
