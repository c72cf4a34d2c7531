// The language dialog: the user picks the language module to use from the next start on.
#pragma once

#include "platform/framework/TDialog.h"

struct TLangDialogXfer {
  TListBoxData Languages;  // item value: the entry's index in the language list
};

class TLangDialog : public TDialog {
 public:
  TLangDialog(TWindow* parent, unsigned resId = 26, TModule* module = nullptr);
  bool CanClose() override;
  TLangDialogXfer Xfer;

 protected:
  void SetupWindow() override;

 private:
  TListBox* list_;
};
