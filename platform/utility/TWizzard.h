// The wizard base: a dialog of pages that the user walks with Back and Next and ends with
// Finish, or - in dialog mode - one dialog whose category list picks the page.
//
// How a wizard is built on it:
//  - Pass the pages (TWizzardCategory: the named dialog block of the page's controls, the header
//    text, the help topic) and the frame template (44 unless the wizard has its own). Bind the
//    controls of all pages in the constructor, each to its field of the wizard's one transfer
//    record.
//  - Choose the show mode before Execute: SetDialogMode(true) shows one dialog. A wizard keeps
//    its mode as a bit of the preference WizardUsage; its CBShowModeClicked sets or clears that
//    bit and saves the preferences (the base knows no preferences).
//  - Override GetNextPage to skip pages, CanGoNext/CanFinish to hold the user on a page, and
//    CanClose to check the input at Finish (answer false to stay open; call SelectCatWithFocus
//    before a refusal message).
//  - Call ChangeProperty after a control changed: it enables Back, Next and Finish anew.
//
// Shown page by page, the column on the left (where the category list stands in dialog mode)
// shows the page's picture, GetBitmapID(page), scaled to fit; a wizard that names none, or whose
// picture cannot be loaded, shows the common wizard picture.
//
// Execute answers IDOK (1) when the user finished, IDCANCEL on Cancel; CloseWindow(result) ends
// the wizard with any other result.
#pragma once

#include "platform/utility/TPagedDialog.h"

#include <memory>
#include <vector>

class TBitmap;
class TButton;
class TCheckBox;

// A page's header record: the title and text ids of its section, its help id, and the picture
// beside it (0: the wizard's GetBitmapID).
struct TWizzardSection {
  unsigned title = 0, text = 0, help = 0;
  unsigned picture = 0;
};

class TWizzard : public TPagedDialog {
 public:
  // The frame template and the ids of its controls (Cancel is IDCANCEL).
  static constexpr unsigned FrameTemplate = 44;
  static constexpr int BackId = 3001;
  static constexpr int NextId = 3002;
  static constexpr int ShowModeId = 3003;
  static constexpr int OpenDialogId = 3004;
  static constexpr int FinishId = 3005;
  // The picture beside the pages of a wizard that names none of its own.
  static constexpr unsigned CommonBitmapId = 1544;

  // A wizard of several pages.
  TWizzard(TWindow* parent, std::vector<TWizzardCategory> pages, std::vector<TWizzardSection> sections,
           unsigned resId, TModule* module, int classNumber);
  // A wizard of one page; bitmapId is the picture beside the page.
  TWizzard(TWindow* parent, const TWizzardCategory& category, const TWizzardSection& section, unsigned bitmapId,
           unsigned resId, TModule* module, int classNumber);

  const TWizzardCategory& Category() const { return GetCategory(0); }
  const TWizzardSection& Section() const { return sections_.front(); }
  // The picture beside the pages.
  unsigned Page() const { return bitmapId_; }
  int ClassNumber() const { return classNumber_; }

  // The pages the user went through with Next, oldest first; Back walks it back.
  const std::vector<int>& GetHistory() const { return history_; }
  int GetHistoryCount() const { return static_cast<int>(history_.size()); }
  // A wizard that opens on a later page says where Back leads from it.
  void SetHistory(std::vector<int> pages) { history_ = std::move(pages); }

  // Show mode: false pages with Back/Next/Finish, true one dialog with a category list. Set it
  // before the wizard is shown.
  void SetDialogMode(bool dialogMode) { dialogMode_ = dialogMode; }
  virtual bool IsDialogMode() const { return dialogMode_; }

  // The two check boxes of the frame: hide or disable them (each flag for one box).
  virtual void HideCheckBoxes(bool showMode, bool openDialog);
  virtual void DisableCheckBoxes(bool showMode, bool openDialog);
  // The header record of a page shown page by page: its section's. A wizard whose page is
  // headed by what its controls chose answers another record for it.
  virtual TWizzardSection GetV3Controls(int page) const;

  bool CanClose() override;
  // Refreshes the page after its controls changed: Back, Next and Finish follow the answers of
  // CanGoBack, CanGoNext and CanFinish.
  virtual void ChangeProperty();
  // The page Next leads to from a page; the following one by default.
  virtual int GetNextPage(int page) { return page + 1; }
  // The picture shown beside a page (0: the common one).
  virtual unsigned GetBitmapID(int /*page*/) { return bitmapId_; }
  // The picture the column shows beside a page: GetBitmapID's, from the wizard's module, else
  // from the program's own; the common picture when that one is missing. Null when neither is
  // there.
  std::shared_ptr<const TBitmap> PagePicture(int page);
  // Where the picture stands in the client area, and the box it is drawn in there: the largest
  // with the picture's proportions that fits the column, centred in it. Empty without a picture.
  RECT PictureColumn() const;
  static RECT FitPicture(const RECT& column, int width, int height);
  // The show-mode box was clicked: the wizard stores its mode.
  virtual void CBShowModeClicked() {}
  virtual void CBOpenDialogClicked() {}
  virtual bool CanFinish() { return true; }
  virtual bool CanGoNext() { return GetCurrentPage() < GetPageCount() - 1; }
  virtual bool CanGoBack() { return GetCurrentPage() != 0; }
  virtual void NextClicked();
  virtual void PrevClicked();
  virtual void CancelClicked() { Destroy(IDCANCEL); }
  virtual void FinishClicked();
  virtual void DefaultClicked() {}

  TCheckBox* ShowModeBox() const { return showMode_; }
  TCheckBox* OpenDialogBox() const { return openDialog_; }
  TButton* BackButton() const { return back_; }
  TButton* NextButton() const { return next_; }
  TButton* FinishButton() const { return finish_; }

 protected:
  void SetupWindow() override;
  bool ShowsCategories() const override { return IsDialogMode(); }
  // Shown page by page, a page is headed by its section's title ("Start", "Rectangle"); shown as
  // one dialog, by its category, as the category list beside it names it ("General").
  unsigned HeaderTextId(int page) const override;
  void PageEntered(int page) override;
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 private:
  void EvShowModeClicked() { CBShowModeClicked(); }
  void EvOpenDialogClicked() { CBOpenDialogClicked(); }
  void EvBack() { PrevClicked(); }
  void EvNext() { NextClicked(); }
  void EvFinish() { FinishClicked(); }
  void EvCancel() { CancelClicked(); }
  void Build();

  std::vector<TWizzardSection> sections_;
  std::vector<int> history_;
  unsigned bitmapId_ = 0;
  int classNumber_;
  bool dialogMode_ = false;
  TCheckBox* showMode_;
  TCheckBox* openDialog_;
  TButton* back_;
  TButton* next_;
  TButton* finish_;

  DECLARE_RESPONSE_TABLE(TWizzard);
};
