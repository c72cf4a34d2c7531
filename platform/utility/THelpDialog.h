// A dialog with a help context: the topic its Help button (IDHELP) and the help key (F1) open.
// Every wizard and property dialog of the program derives from it. Without a context of its
// own the topic is the dialog's template id. The program names the help viewer once at start.
#pragma once

#include <functional>

#include "platform/framework/TDialog.h"

class THelpDialog : public TDialog {
  DECLARE_RESPONSE_TABLE(THelpDialog);

 public:
  THelpDialog(TWindow* parent, unsigned resId, TModule* module = nullptr, unsigned helpContext = 0)
      : TDialog(parent, resId, module), helpContext_(helpContext) {}

  unsigned GetHelpContext() const { return helpContext_; }
  void SetHelpContext(unsigned context) { helpContext_ = context; }
  // The topic shown for the dialog now; a paged dialog answers its current page's.
  virtual unsigned GetHelpTopic() const { return helpContext_; }

  // Who shows a help topic (the program's help viewer); none: Help does nothing.
  using THelpHandler = std::function<void(unsigned topic)>;
  static void SetHelpHandler(THelpHandler handler);
  static const THelpHandler& GetHelpHandler();

  void CmHelp();

 private:
  unsigned helpContext_;
};
