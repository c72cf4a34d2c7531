// The advanced export dialog: the user picks one of up to eight choices (the store locations of
// the label printer an export goes to); GetSelection answers the index of the chosen entry.
#pragma once

#include "platform/utility/THelpDialog.h"

#include <array>

class TListBox;
class TStatic;

class TAdvancedExport : public THelpDialog {
 public:
  static constexpr unsigned Template = 92;
  static constexpr int ChoiceListId = 898;
  static constexpr int CaptionId = 899;
  static constexpr int MaxChoices = 8;
  static constexpr int ChoiceSize = 64;
  using Choice = std::array<char, ChoiceSize>;

  TAdvancedExport(TWindow* parent, unsigned resId = Template, TModule* module = nullptr);

  // Empties all eight entries, then takes the first count entries (eight at most). An entry
  // whose first character is the terminator stays out of the list.
  void SetChoices(const Choice* choices, int count);
  // The entry index of the row chosen on OK; 0 before.
  int GetSelection() const { return selection_; }

  bool CanClose() override;
  TListBox* ChoiceList() const { return list_; }

 protected:
  void SetupWindow() override;

 private:
  void EvChoiceDblClk() { CloseWindow(IDOK); }

  std::array<Choice, MaxChoices> choices_{};
  TListBox* list_;
  TStatic* caption_;
  int selection_ = 0;

  DECLARE_RESPONSE_TABLE(TAdvancedExport);
};

struct TListBoxData;
// The dialog's transfer record, one for the process: the list's rows and selection as the
// dialog last closed.
TListBoxData& AdvancedExportXfer();
