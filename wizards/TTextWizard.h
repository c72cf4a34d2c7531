// The text object wizard: sets up one text object of a label and the source of its contents -
// fixed text, or a variable that is prompted, counted, read from the clock, taken from a
// database field, joined from other objects, converted from a prompted amount into another
// currency, written as an RFID unique identifier, or produced by an outside contents provider.
//
// Pages: 0 general, 1 source, 2 prompt, 3 counter, 4 counter details, 5 date and time,
// 6 database, 7 linked objects, 8 RFID unique identifier, 9 script, 10 advanced.
//
// The finish (CanClose) checks every page before it touches the label; the new source is built
// aside and swapped in only when all checks passed, so a refused finish leaves the label as it
// was.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/WinGdi.h"
#include "platform/utility/TWizzard.h"
#include "wizards/TSourcePageSet.h"
#include "wizards/TTextWizardXfer.h"

class TCheckBox;
class TComboBox;
class TEdit;
class TExNumEdit;
class TFormat;
class TExactComboBox;
class TIKCPLib4Proxy;
class TExternalOpProvider;
class TLabel;
class TListBox;
class TOperator;
class TPromptVar;
class TRadioButton;
class TRFIDPrinterSettings;
class TSortedComboBox;
class TStatic;
class TText;
class TTrComboBox;
class TUnicodeKadroEdit;
class TUtf8SortedComboBox;
class TObject;
class TVar;

class TTextWizard : public TWizzard, public TSourcePageSet {
 public:
  static constexpr int PageCount = 11;
  // The wizard's bit in the preference WizardUsage.
  static constexpr int ShowModeBit = 2;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1538;
  using enum textwiz::WizardPage;
  // Which source a freshly drawn text starts with (the insert-text tools set it).
  enum Preset { PresetNone = -1, PresetPrompted = 1, PresetCounter, PresetDate, PresetTime, PresetDatabase,
                PresetLinked, PresetRfid, PresetScript };

  // The page tables; `fromCreation` gives the advanced page the help topic of object creation.
  static std::vector<TWizzardCategory> Categories(bool fromCreation);
  static std::vector<TWizzardSection> Sections();
  // The process-wide preset source.
  static int& PresetSource();

  // `preset`: the text was just drawn with a tool that names its source (PresetSource()).
  TTextWizard(TWindow* parent, TText* text, bool preset, bool fromCreation, TModule* module);
  ~TTextWizard() override;

  TTextWizardXfer& Buffer() { return xfer_; }
  TText* Text() const { return text_; }
  bool FontChanged() const { return fontChanged_; }
  bool ComputedMode() const { return computedMode_; }
  bool CurrencyMode() const { return currencyMode_; }
  bool LinkedMode() const { return linkedMode_; }
  int StartPage() const { return startPage_; }

  // --- navigation
  int GetNextPage(int page) override;
  bool CanGoNext() override;
  bool CanFinish() override { return true; }
  unsigned GetHelpTopic() const override;
  void CBShowModeClicked() override;
  // The clock page is headed as date or time, each with its own picture; the database and RFID
  // pages take pictures of their own.
  TWizzardSection GetV3Controls(int page) const override;
  void ChangeProperty() override;
  bool CanClose() override;
  unsigned GetBitmapID(int) override { return PictureId; }

  // --- handlers
  void SourceKindClicked();
  void TextModeClicked();
  void CounterLengthChanged();
  void UpdateCounterPreview();
  void UpdateClockPreview();
  void RollOverClicked();
  void InputKindClicked();
  void PrinterKeepsClicked();
  void UpdateTextValidator();
  void ShowFontInText();
  bool CanPrinterKeepVariable();
  // Database page.
  void FillDatabasePage();
  void DatabaseClicked();
  void FieldSelected();
  void FieldLengthChanged();
  // Linked page.
  void UpdateLinkButtons();
  void UpdateAddButton();
  void MoveLinkUp();
  void MoveLinkDown();
  void AddLink();
  void RemoveLink();
  void SeparatorClicked();
  // Font button.
  void FontClicked();
  // The glyph button of the text: a menu of the special characters by their names.
  void SpecialCharsClicked();
  // RFID page.
  bool FillTagTypes();
  void TagTypeSelected();
  void TagSubtypeSelected();
  // The tag's printer settings (button 906): the label's tag dialog edits the wizard's copy.
  void RfidSettingsClicked();
  // The read binding of the text to the tag (start, length, selection), edited on a copy.
  void RfidBindingClicked();

 protected:
  void SetupWindow() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct NewSource;
  // The checks of the finish that need no change of the label: 0 when all passed, else the
  // message id reported (after focusing its control).
  int CheckPages();
  bool CheckPrinterCounter();
  bool CheckPrinterClock();
  // Builds the variable (and function) of the chosen source without touching the label.
  bool BuildSource(NewSource& source);
  // Whether the built source is the one the text has (`old` its variable).
  bool KeepsOldSource(NewSource& source, TVar* old);
  // Whether the new clock, kept by the printer, leaves the concatenations the text feeds to the
  // printer within its limits (a trial in the label).
  bool TryPrinterClock(TVar& clock);
  // Whether the printer can keep the concatenation of the inputs (a trial in the label).
  bool TryLinkChain(const std::vector<TVar*>& inputs);
  bool IsDateChosen() const { return xfer_.Is(xfer_.Date); }
  bool IsTimeChosen() const { return xfer_.Is(xfer_.Time); }
  bool IsClockChosen() const { return IsDateChosen() || IsTimeChosen(); }
  TExactComboBox* ClockComboInUse() const;
  TComboBoxData& ClockDataInUse();
  uint16_t ClockCaps() const;
  void FillClockPictures(bool date);
  void ShowClockControls();
  void FillLinkable();
  void FillFromVariable(TVar* var);
  TLabel* Label() const;

  TText* text_;
  TTextWizardXfer xfer_;
  bool preset_;
  bool fontChanged_ = false;
  bool computedMode_ = false, currencyMode_ = false, linkedMode_ = false;
  int startPage_ = 0;
  // SetupWindow has filled every page from the object.
  bool setUp_ = false;
  int currencyInputId_ = -1;
  // The font chosen with the font button (taken by the text at the finish).
  LOGFONT font_{};
  int pointSize_ = 100;
  COLORREF color_ = 0;
  TFormat* valueFormat_ = nullptr;
  uint16_t printerCaps_ = 0;
  int labelTagType_ = 0;
  // The tag's printer settings as the wizard will leave them.
  std::unique_ptr<TRFIDPrinterSettings> rfidPrinter_;

  TEdit* fontText_;
  TButton* fontButton_;
  TButton* specialChars_;
  TRadioButton *fixedText_, *variable_;
  TCheckBox* inverse_;
  TStatic* timeStatics_[4];

  DECLARE_RESPONSE_TABLE(TTextWizard);
};

// The properties command of a text: runs the wizard on the object (outside the label's object
// list, as the caller keeps it); IDOK when it finished. `fontChanged` tells whether a new font
// was chosen.
int RunTextWizard(TWindow* parent, TLabel& label, TText& text, bool preset, bool fromCreation, TModule* module,
                  bool* fontChanged = nullptr);

// Makes the label's text tools and its properties command run the text wizard.
void InstallTextWizardHook();
