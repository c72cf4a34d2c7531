// A dialog with context help: its Help button (IDHELP) and F1 open the help topic of the
// dialog's template id. The program names the help viewer once at start.
#pragma once

#include "platform/framework/TDialog.h"

#include <functional>

class THelpDialog : public TDialog {
  DECLARE_RESPONSE_TABLE(THelpDialog);

 public:
  THelpDialog(TWindow* parent, unsigned resId, TModule* module = nullptr) : TDialog(parent, resId, module) {}

  // Who shows a help topic (the program's help viewer); none: Help does nothing.
  using THelpHandler = std::function<void(unsigned topic)>;
  static void SetHelpHandler(THelpHandler handler);
  static const THelpHandler& GetHelpHandler();

  void CmHelp();
};

