// The barcode object wizard: sets up one barcode object - its type, and fixed data or the
// source of its data: a value prompted at print time, a counter, or, for the GS1-128 types, a
// GS1-128 function composed in the GS1-128 wizard.
//
// Pages: 0 general (type, fixed or variable data, contents), then the text wizard's source pages:
// 1 source, 2 prompt, 3 counter, 4 counter details, 5 date and time, 6 database, 7 linked
// objects, 8 RFID unique identifier, 9 script, 10 advanced.
//
// The finish (CanClose) checks everything before it touches the label; the new source (and a
// new GS1-128 function with its readable text) is built aside and swapped in only when every
// check passed, so a refused finish leaves the label as it was.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/barcode/TBarcodeData.h"
#include "platform/utility/TWizzard.h"
#include "wizards/TBarcodeWizardXfer.h"
#include "wizards/TEanWizData.h"
#include "wizards/TSourcePageSet.h"
#include "wizards/TWizardFocusEdit.h"

class TBarcode;
class TCheckBox;
class TComboBox;
class TEan128Operator;
class TEdit;
class TExNumEdit;
class TExactComboBox;
class TFormat;
class TLabel;
class TListBox;
class TObject;
class TRadioButton;
class TStatic;
class TSeekOperator;
class TSortedComboBox;
class TText;
class TUtf8SortedComboBox;
class TTrComboBox;
class TUnicodeKadroEdit;
class TVar;
class TExternalOpProvider;
class TIKCPLib4Proxy;
class TRFIDPrinterSettings;

class TBarcodeWizard : public TWizzard, public TSourcePageSet {
 public:
  static constexpr int PageCount = 11;
  static constexpr int ShowModeBit = 4;
  static constexpr unsigned HelpContext = 64;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1539;
  using enum textwiz::WizardPage;
  // Controls of the general page and the barcode's own object-name edit.
  enum : int { DefineId = 110, TypeNameId = 112, ObjectNameId = 7360 };
  // Notifications the pages' controls send besides clicks and selection changes: an edit gained
  // or lost the focus, a combo box lost it, a number edit's value changed (the in-house edits'
  // own code, handled as losing the focus).
  enum : UINT { EditSetFocus = textwiz::EditSetFocus, EditKillFocus = textwiz::EditKillFocus,
               ComboKillFocus = textwiz::ComboKillFocus, NumberChanged = textwiz::NumberChanged };

  static std::vector<TWizzardCategory> Categories();
  static std::vector<TWizzardSection> Sections();
  // The data-source kind a freshly drawn barcode starts with (the source tools set it):
  // 1 prompted, 2 counter, 3 date, 4 time, 5 database, 6 linked, 7 RFID, 8 script; -1 none.
  static int& PresetSource();
  // The barcode types whose data a GS1-128 function composes.
  static bool IsGs1Type(int32_t type);

  // `creation`: the barcode was just drawn; `directDefinition`: open the engine's definition
  // dialog at once.
  TBarcodeWizard(TWindow* parent, TBarcode* barcode, bool creation, bool directDefinition, TModule* module);
  ~TBarcodeWizard() override;

  TBarcodeWizardXfer& Buffer() { return xfer_; }
  const TBarcodeData& WorkingData() const { return data_; }
  TEanWizData& Gs1Data() { return gs1_; }
  bool Gs1Flag() const { return gs1Flag_; }
  TEan128Operator* Gs1Function() const { return gs1Function_; }

  // --- the base's operations
  int GetNextPage(int page) override;
  bool CanGoNext() override;
  bool CanFinish() override;
  void NextClicked() override;
  void ChangeProperty() override;
  void CBShowModeClicked() override;
  unsigned GetHelpTopic() const override;
  TWizzardSection GetV3Controls(int page) const override;
  bool CanClose() override;
  unsigned GetBitmapID(int) override { return PictureId; }

  // --- handlers
  void DefineBarcode();
  void UpdateTypeLimits();
  void RunGs1Wizard();
  void SourceClicked();
  // The special-character menu of the contents edit (its glyph button, 28115).
  void SpecialCharsClicked();
  void ContentsModeClicked();
  void CounterLengthChanged();
  void UpdateCounterPreview();
  void CBLimitClicked();
  void UpdateContentsValidator();
  // The RFID page: the tag types a barcode can carry, their fields, the text fitted to them.
  bool FillTagTypes();
  void TagTypeChanged();
  void TagSubtypeChanged();
  // The tag's printer settings and the object's data binding, edited on copies.
  void RfidSettingsClicked();
  void RfidBindingClicked();
  // The binding the finish will give the barcode: its start and length in the tag's field.
  int RfidStart() const { return rfidStart_; }
  int RfidLength() const { return rfidLength_; }
  // The database page: the selected fields of the label's lookup function.
  void FillDatabaseFields();
  void SelectDatabaseClicked();
  void DatabaseFieldChanged();
  void FieldLengthChanged();
  // The clock page's sample: the value the chosen picture and offsets give now.
  void UpdateClockPreview();
  // The printer-side option (1590): shown where the printer can keep the counter or clock.
  void UpdatePrinterSideCheck();
  void CBPrinterSideClicked();
  // A clock picture typed into a picture list must give a value the barcode can encode.
  void FormatKillFocus();
  // The picture, applied to the current date or time, gives a value the barcode's format takes
  // and, for a fixed-length type, one of that length.
  bool MakeDateTimePictures(const std::string& picture, bool date) const;
  // Printer counters do not break a concatenation that the printer cannot compute.
  bool CanUsePrinterCounter() const;
  // The linked page: candidates, the ordered list and its buttons, the separator.
  void FillLinkable();
  void UpdateLinkButtons();
  void UpdateAddLinkButton();
  void AddLinkClicked();
  void RemoveLinkClicked();
  void MoveLinkUpClicked() { linkPage_.Move(-1); }
  void MoveLinkDownClicked() { linkPage_.Move(+1); }
  void SeparatorClicked();
  // Fills the program clock's picture list with the date or time pictures the barcode can show.
  void FillClockPictures(bool date);

  TUnicodeKadroEdit* ContentsEdit() const { return contents_; }
  TEdit* TypeNameEdit() const { return typeName_; }
  TEdit* StartValueEdit() const { return startValue_; }
  TExNumEdit* PromptLengthEdit() const { return promptLength_; }
  TExNumEdit* CounterLengthEdit() const { return counterLength_; }
  TRadioButton* Format0() const { return format0_; }
  TRadioButton* Format1() const { return format1_; }
  TRadioButton* Format2() const { return format2_; }
  TRadioButton* FixedRadio() const { return fixed_; }
  TRadioButton* VariableRadio() const { return variable_; }
  TEdit* ObjectNameEdit() const { return objectName_; }
  TExactComboBox* ClockPictureList() const { return clockPicture_; }
  TListBox* LinksList() const { return links_; }
  TCheckBox* PrinterKeepsBox() const { return printerKeeps_; }
  TEdit* RfidTextEdit() const { return rfidText_; }
  TUnicodeKadroEdit* PrefixEdit() const { return prefix_; }
  TTrComboBox* LinkableList() const { return linkable_; }
  // The limit of the contents and start-value edits after the last type change.
  int ContentsLimit() const { return contentsLimit_; }

 protected:
  void SetupWindow() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct NewSource;
  int StartPageFor() const;
  void LoadFromVariable(TVar* var);
  void LoadGs1Function();
  // The checks of the finish that need no change of the label; false after a report.
  bool CheckPages();
  // The engine's verdict on a text: 0, or the report made (1150) with its details.
  int EngineCheck(const std::u16string& text, const std::string& shownText);
  bool BuildSource(NewSource& source);
  bool BuildGs1(NewSource& source);
  unsigned VariableCaps() const;
  TSeekOperator* Lookup() const;
  void UpdateClockSelection();
  bool CheckPrinterCounter();
  bool CheckPrinterClock();
  TLabel* Label() const;

  TBarcodeWizardXfer xfer_;
  TBarcode* barcode_;
  TBarcodeData data_;
  TEanWizData gs1_;
  bool gs1Flag_ = false;
  TText* gs1Text_ = nullptr;
  RECT gs1TextRect_{};
  TEan128Operator* gs1Function_ = nullptr;
  TFormat* format_ = nullptr;
  bool creation_;
  bool directDefinition_;
  bool hadVariable_;
  bool functionOutput_ = false;
  int startPage_ = 0;
  int contentsLimit_ = 255;
  // The clock picture chosen (or the variable's).
  std::string clockPictureText_;
  // The last typed clock picture that was refused, reported once until the text changes.
  std::string refusedClockPicture_;
  // True while SetupWindow fills the pages.
  bool settingUp_ = false;

  TEdit* typeName_;
  TRadioButton *fixed_, *variable_;
  bool rfidAvailable_ = false;
  // The tag's printer settings as the wizard will hand them over.
  std::unique_ptr<TRFIDPrinterSettings> rfidPrinter_;

  DECLARE_RESPONSE_TABLE(TBarcodeWizard);
};

// Makes the label's barcode tool and a barcode's properties run the barcode wizard.
void InstallBarcodeWizardHook();
