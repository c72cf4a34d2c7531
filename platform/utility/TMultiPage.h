// The multi-page dialog: all pages in one dialog, a category list on the left picks the page
// shown, OK and Cancel close it. The properties dialog of a label is one.
//
// As with the wizard base, each page's controls come from the named dialog block of its
// category and all of them exist from construction on; a derived dialog moves its one transfer
// record in TransferFields and answers CanClose for OK.
#pragma once

#include "platform/utility/TPagedDialog.h"

#include <vector>

class TMultiPage : public TPagedDialog {
 public:
  // pageCount: how many of the categories are pages (the rest of the table is ignored);
  // showCategories: non-zero shows the category list (with zero only the first page is seen).
  TMultiPage(TWindow* parent, std::vector<TWizzardCategory> categories, int pageCount, int showCategories,
             unsigned resId, TModule* module);

  // Advanced mode (the user's dialog-mode preference): set before the dialog is shown. The pages
  // are the same in both modes; the flag is there for the derived dialog to read.
  void SetAdvanced(bool advanced) { advanced_ = advanced; }
  bool IsAdvanced() const { return advanced_; }

  // Moves the derived dialog's transfer record to (Set) or from (Get) its controls.
  virtual void TransferFields(TTransferDirection /*direction*/) {}
  void TransferData(TTransferDirection direction) override;
  // A control changed; the derived dialog refreshes what depends on it.
  virtual void ChangeProperty() {}

 protected:
  bool ShowsCategories() const override { return showCategories_ != 0; }

 private:
  static std::vector<TWizzardCategory> FirstPages(std::vector<TWizzardCategory> categories, int pageCount);

  int showCategories_;
  bool advanced_ = false;
};
