// The in-house wizard base: a dialog of pages with a category and a section record, a show-mode
// check box (whether the wizard comes up by itself next time) and Back/Next navigation.
//
// This is its least form: one page, the records kept, the check boxes' enabling and the
// property refresh as hooks a derived wizard calls in its set-up.
#pragma once

#include "platform/framework/TDialog.h"

#include <string>

struct TWizzardCategory {
  std::string name;
  unsigned number = 0;
};
struct TWizzardSection {
  unsigned title = 0, text = 0, help = 0;
};

class TWizzard : public TDialog {
 public:
  // The show-mode check box of every wizard page.
  static constexpr int ShowModeId = 0x7F01;

  TWizzard(TWindow* parent, const TWizzardCategory& category, const TWizzardSection& section, unsigned page,
           unsigned resId, TModule* module, int classNumber);

  const TWizzardCategory& Category() const { return category_; }
  const TWizzardSection& Section() const { return section_; }
  unsigned Page() const { return page_; }
  int ClassNumber() const { return classNumber_; }

  // Disables the show-mode and the further check box of the page when told so.
  void DisableCheckBoxes(bool showMode, bool other);
  // Refreshes the page after its controls changed.
  virtual void ChangeProperty() {}
  // Whether there is a next page.
  virtual bool CanGoNext() { return true; }
  // The show-mode check box was clicked.
  virtual void CBShowModeClicked() {}
  TCheckBox* ShowModeBox() const { return showMode_; }

 protected:
  void EvShowModeClicked() { CBShowModeClicked(); }

 private:
  TWizzardCategory category_;
  TWizzardSection section_;
  unsigned page_;
  int classNumber_;
  TCheckBox* showMode_;

  DECLARE_RESPONSE_TABLE(TWizzard);
};
