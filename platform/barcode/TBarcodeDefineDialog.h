// The barcode engine's definition dialog: the type from the engine's list, the bar height and
// module width (printer dots), the human-readable line with its font (and whether a label printer
// that draws the bars leaves that line to a text object of the label) and the rotation. Without a display a
// responder sets the controls and answers OK, as with every dialog of the framework.
#pragma once

#include <cstdint>

#include "platform/barcode/TBarcodeData.h"
#include "platform/framework/TDialog.h"

class TButton;
class TCheckBox;
class TEdit;
class TListBox;
class TRadioButton;
class TStatic;

class TBarcodeDefineDialog : public TDialog {
 public:
  static constexpr unsigned ResId = 23001;
  static constexpr int TypeId = 101, ModuleId = 102, HeightId = 103, TextNoneId = 104, TextBelowId = 105,
                       TextAboveId = 106, RotationId = 107, SeparateTextId = 108, FontId = 109, FontNameId = 110,
                       SortByNameId = 111;
  // Preference bit: the types are listed by name rather than in the engine's order.
  static constexpr int PreferSortByName = 0x1;

  // Edits a copy; `Result` holds it after OK. `preference` is the caller's preference byte: the
  // dialog starts from it, and `Preference` answers it as the user left it. The font button asks
  // `fontDialog` (none: the button is disabled).
  TBarcodeDefineDialog(TWindow* parent, const TBarcodeData& data, int unit, int preference,
                       TBarFontDialogCallback fontDialog = nullptr);
  ~TBarcodeDefineDialog() override;

  const TBarcodeData& Result() const;
  int Preference() const { return preference_; }

  TListBox* TypeList() const { return types_; }
  TEdit* ModuleEdit() const { return module_; }
  TEdit* HeightEdit() const { return height_; }
  TRadioButton* TextRadio(int position) const;
  TListBox* RotationList() const { return rotation_; }
  TCheckBox* SeparateTextBox() const { return separate_; }
  TButton* FontButton() const { return font_; }
  TCheckBox* SortByNameBox() const { return sortByName_; }

  bool CanClose() override;

 protected:
  void SetupWindow() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  struct State;
  State* state_;
  int preference_;
  TListBox* types_;
  TEdit* module_;
  TEdit* height_;
  TRadioButton* textNone_;
  TRadioButton* textBelow_;
  TRadioButton* textAbove_;
  TListBox* rotation_;
  TCheckBox* separate_;
  TButton* font_;
  TStatic* fontName_;
  TCheckBox* sortByName_;
  TBarFontDialogCallback fontDialog_;

  void FillTypes();
  void ShowFont();
  void FontClicked();
};
