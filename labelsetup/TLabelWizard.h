// The new-label wizard: the page set-up of a label on six pages (printer, store and recall,
// stock, paper, layout, label). It is the wizard base with the label set-up mixed in: the
// wizard makes the page controls and owns the page record, the set-up does the work, and the
// label changes only when Finish succeeds. A stock's background picture is kept here and
// written into the label with the rest.
#pragma once

#include "labelsetup/TBaseLabelDlg.h"
#include "labelsetup/TBaseLabelDlgXfer.h"
#include "platform/utility/TWizzard.h"

class TLabel;
class TLabelButton;

class TLabelWizard : public TWizzard, public TBaseLabelDlg {
 public:
  // The placeholder that marks where the label preview stands on the stock page.
  static constexpr int IdPlaceholder = 887;
  static constexpr unsigned CaptionId = 1207;
  // The preference bits of the show mode: the new-label road's, and every other run's.
  static constexpr int NewLabelShowModeBit = 0x200;
  static constexpr int ShowModeBit = 0x1;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1537;

  TLabelWizard(TWindow* parent, TLabel* label, TModule* module, bool newLabel);
  ~TLabelWizard() override;

  // One version serves both bases.
  void SetupWindow() override;
  bool Find(TEventInfo& info) override;
  bool CanClose() override;
  unsigned GetBitmapID(int) override { return PictureId; }
  void ChangeProperty() override;
  int GetNextPage(int page) override { return page + 1; }
  void CBShowModeClicked() override;
  bool CanFinish() override { return true; }
  bool CanGoNext() override { return GetCurrentPage() != PageLabel; }
  void NextClicked() override;
  void PrevClicked() override;
  void TransferData(TTransferDirection direction) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  TBaseLabelDlgXfer& Record() { return xfer_; }
  const TControls& Controls() const { return C; }
  TLabelButton* Placeholder() const { return placeholder_; }
  const TBackground& Background() const { return background_; }

 protected:
  void PageLeaving(int page) override { previousPage_ = page; }
  void TakeStockBackground(const TBackground& background) override { background_ = background; }
  void ReturnToPage(int page) override;

 private:
  void WriteBackground(TLabel& label) const;

  TBaseLabelDlgXfer xfer_;
  TBackground background_;
  RECT previewRect_{}, placeholderRect_{};
  TLabelButton* placeholder_ = nullptr;
  int previousPage_ = -1;
  bool ready_ = false;
};

// Runs the wizard on a label over a parent window: 1 when it finished and the label took the
// set-up, 2 when it was cancelled.
int RunLabelWizard(TWindow* parent, TLabel& label, bool newLabel, TModule* module);

// Makes the label's set-up command (and the new-label road) open this wizard.
void InstallLabelSetupWizardHook();
