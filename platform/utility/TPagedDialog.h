// The page mechanics shared by the wizard base (TWizzard) and the multi-page dialog
// (TMultiPage).
//
// A paged dialog is one dialog: its frame template holds the buttons, a header text and a
// category list; the controls of each page come from a named dialog block of the same module
// (the page's category name, "IDSEC_..."), placed into the frame's page area. Every control of
// every page exists from construction on (a derived dialog binds its controls with
// `new TEdit(this, id)` in its constructor, as any dialog does), so one transfer record moves the
// data of all pages at once. Only the controls of the current page are shown.
//
// A derived dialog finds the page of a control with PageOf and the controls of a page with
// PageControls; controls that no page block names stay visible on every page.
#pragma once

#include "platform/utility/THelpDialog.h"

#include <string>
#include <vector>

class TListBox;
class TStatic;

// One page: its controls' dialog block, its header text, its help topic.
struct TWizzardCategory {
  std::string name;     // the named dialog block of the page's controls ("IDSEC_...")
  unsigned number = 0;  // text id of the page's header and of its row in the category list
  unsigned help = 0;    // help topic of the page (0: the dialog's help context)
  int flag = 0;         // kept for the caller; the base does not read it
};

class TPagedDialog : public THelpDialog {
 public:
  // Ids of the frame's controls.
  static constexpr int HeaderId = 3006;
  static constexpr int CategoryListId = 3007;
  // Where the page area begins in the frame, in dialog units: page blocks are placed relative
  // to it.
  static constexpr int PageLeft = 94;
  static constexpr int PageTop = 24;

  TPagedDialog(TWindow* parent, std::vector<TWizzardCategory> pages, unsigned resId, TModule* module);

  bool Create() override;

  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  int GetCurrentPage() const { return current_; }
  const TWizzardCategory& GetCategory(int page) const { return pages_.at(static_cast<size_t>(page)); }
  // The page whose block placed the control; -1 for the frame's and unplaced controls.
  int PageOf(const TWindow* control) const;
  const std::vector<TWindow*>& PageControls(int page) const { return controls_.at(static_cast<size_t>(page)); }
  unsigned GetHelpTopic() const override;

  // Makes a page current: its controls shown, the other pages' hidden, the header and the
  // category list follow. An index outside the pages is ignored.
  void SelectPage(int page);
  // Brings the page of the focused control to the front (before a refusal message, so the user
  // sees the control the message is about).
  void SelectCatWithFocus();

  TListBox* CategoryList() const { return categoryList_; }
  TStatic* Header() const { return header_; }

 protected:
  void SetupWindow() override;
  // The user picked a row of the category list.
  virtual void CategoryNotify();
  // The current page is about to change / has changed.
  virtual void PageLeaving(int /*page*/) {}
  virtual void PageEntered(int /*page*/) {}
  // The category list is shown (a multi-page dialog, a wizard shown as one dialog).
  virtual bool ShowsCategories() const { return true; }
  // The text id of a page's header: the page's category by default.
  virtual unsigned HeaderTextId(int page) const { return GetCategory(page).number; }
  // Shows the current page's header again (a page whose header follows its controls).
  void ShowHeader();
  // A control of the dialog takes the place of a page block's control that it stands for (a
  // shared block names another dialog's id there): it belongs to that page from now on, and the
  // block's own control is hidden for good. Call after the dialog is created, before its
  // SetupWindow shows the pages.
  void TakePlaceOf(TWindow* control, int blockId);

 private:
  void EvCategoryChange() { CategoryNotify(); }
  void ShowCurrentPage();

  std::vector<TWizzardCategory> pages_;
  std::vector<std::vector<TWindow*>> controls_;
  int current_ = 0;
  TListBox* categoryList_;
  TStatic* header_;

  DECLARE_RESPONSE_TABLE(TPagedDialog);
};
