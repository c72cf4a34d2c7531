// A dialog with a help context: the topic the help key (F1) and a Help button open for it.
// Every wizard and property dialog of the program derives from it.
#pragma once

#include "platform/framework/TDialog.h"

class THelpDialog : public TDialog {
 public:
  THelpDialog(TWindow* parent, unsigned resId, TModule* module = nullptr, unsigned helpContext = 0)
      : TDialog(parent, resId, module), helpContext_(helpContext) {}

  unsigned GetHelpContext() const { return helpContext_; }
  void SetHelpContext(unsigned context) { helpContext_ = context; }
  // The topic shown for the dialog now; a paged dialog answers its current page's.
  virtual unsigned GetHelpTopic() const { return helpContext_; }

 private:
  unsigned helpContext_;
};
