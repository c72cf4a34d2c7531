// The program's edit controls for object contents. A text may hold control characters that
// printers and barcodes need; they are typed as tags ("<GS>") and a small glyph button beside the
// edit opens a menu that inserts them. TUnicodeKadroEdit adds validated typing for wide text and
// the transfer of its text as a TKadroContents.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TKadroContents.h"

#include <memory>
#include <string>

class TGlyphButtonXP;
class TMenu;

class TKadroEdit : public TEdit {
 public:
  // Commands of the special-character menu: a row of the table (first + row index), the three
  // code sets of Code 128, and the glyph button (its edit's id + ButtonCommandBase).
  static constexpr int SpecialCharCommand = 28350;
  static constexpr int CodeSetCommand = 28450;
  static constexpr int ButtonCommandBase = 28000;
  static constexpr unsigned GlyphBitmapId = 1569;
  static constexpr unsigned MenuResourceId = 654;
  static constexpr int CharacterMapCommand = 28460;

  // textLimit: the most characters the edit holds (0: none).
  TKadroEdit(TWindow* parent, int id, int textLimit, TModule* module = nullptr);

  // A limit counted on the text with its tags read as the characters they stand for (0: none).
  int UserCharLimit = 0;
  // Set before the window is set up: no glyph button (short edits).
  bool NoButton = false;
  // The menu keeps its code-set item.
  bool CodeSetFlag = false;
  TGlyphButtonXP* GlyphButton() const { return glyphButton_; }

  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // Opens the special-character menu at the glyph button (or at the button a page keeps for
  // the edit) and runs the chosen command.
  void PopupSpecialChars(const TWindow* button = nullptr);
  // The popup as PopupSpecialChars shows it (rows the validator refuses left out); null when
  // the module has no menu resource.
  std::unique_ptr<TMenu> BuildSpecialCharMenu() const;

  virtual void InsertSpecialChar(int commandId);
  virtual void InsertCodeSetMode(int commandId);
  // Starts the desktop's character map when one is installed; nothing otherwise.
  virtual void ShowCharacterMap();

  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 protected:
  void SetupWindow() override;
  // Puts tag at the caret (a selection stays), raising the control's limit by what the tags of
  // the text take beyond their characters, and leaves the caret after it.
  void InsertTag(const std::string& tag);

  TGlyphButtonXP* glyphButton_ = nullptr;
  bool modified_ = false;
};

class TUnicodeKadroEdit : public TKadroEdit {
 public:
  // The child-invalid message: posted to the parent (wParam the edit's handle) when the focus
  // leaves an edit whose text its validator refuses.
  static constexpr UINT WM_CHILDINVALID = 32766;

  TUnicodeKadroEdit(TWindow* parent, int id, int textLimit, TModule* module = nullptr);

  // Reading takes the text (at most the limit in characters) into the string; writing sets it.
  // Answers the size of the record, one pointer.
  unsigned TransferContents(TKadroContents& contents, TTransferDirection direction);
  // The shown text as contents, and contents shown (cut to the limit on a character boundary).
  TKadroContents GetContents() const;
  void SetContents(const TKadroContents& contents);
  void SetTransferBuffer(TKadroContents* contents);
  void Transfer(TTransferDirection direction) override;
  bool CanClose() override;
  void InsertSpecialChar(int commandId) override;

  LRESULT HandleMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) override;
  // A typed character (UTF-16 unit in wParam): the text changes as a plain edit would change it,
  // and the validator may refuse (the earlier text comes back) or rewrite it.
  void EvChar(UINT ch);
  // Answers whether the key was taken (Ctrl+Tab, a Tab that may not leave an invalid text).
  bool EvKeyDown(UINT key);
  void EvKillFocus(HWND gainingFocus);
  // The edit that is being given the focus back after an invalid entry, shared by all edits.
  static TUnicodeKadroEdit* Refocusing;

 private:
  TKadroContents* transfer_ = nullptr;
};
