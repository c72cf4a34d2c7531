// The dialog offered at start when no printer is installed: OK starts the printer-driver
// installer. Its default button is Cancel, so an unattended start never launches an installer.
#pragma once

#include "platform/framework/TDialog.h"

class TAddPrnDlg : public TDialog {
 public:
  TAddPrnDlg(TWindow* parent, unsigned resId, TModule* module) : TDialog(parent, resId, module) {}

 protected:
  // Centred on the screen.
  void SetupWindow() override;
};
