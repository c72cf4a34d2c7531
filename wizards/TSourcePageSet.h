// The source pages the text and barcode wizards share (prompt, counter, clock, database, linked
// objects, RFID, script): their controls, made in one order for both, the state the pages keep
// between handlers, and the handlers' parts that do the same in both wizards. Each wizard
// derives from it beside its window class and adds its own general page and its own rules.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/Messages.h"
#include "wizards/TLinkedObjectsPage.h"
#include "wizards/TScriptSetupWindow.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TExNumEdit;
class TExactComboBox;
class TIKCPLib4Proxy;
class TLabel;
class TObject;
class TVar;
class TListBox;
class TRadioButton;
class TRFIDPrinterSettings;
class TSortedComboBox;
class TStatic;
class TTrComboBox;
class TUnicodeKadroEdit;
class TUtf8SortedComboBox;
class TWindow;
struct TSourcePagesXfer;
struct TTextWizardXfer;

class TSourcePageSet {
 public:
  // The contents provider of the script page, bound; null without one.
  TIKCPLib4Proxy* ScriptProvider() { return scriptWindow_.Proxy(); }
  void ShowScriptPage(bool shown, TLabel* label, TObject* object);
  int ScriptSetupWindow() const { return scriptWindow_.Handle(); }

 protected:
  explicit TSourcePageSet(TWindow* wizard) : wizard_(wizard) {}

  // The controls before the general page's own: the printer-side box, the printer's clock
  // pictures, the notice of the clock page and the contents edit.
  void MakeSourceHead(TSourcePagesXfer& b);
  // The source pages' controls from the counter radio to the time offsets, made one after
  // another so that each page's radio buttons form their groups; the object-name edit takes
  // `objectNameId`. `textRecord` binds the prompt page's currency input, which only the text
  // wizard offers; without it those controls stay unbound.
  void MakeSourcePages(TSourcePagesXfer& b, int objectNameId, TTextWizardXfer* textRecord);

  // The start and roll-over values of an object's variable are values of it: when its picture
  // checks what is typed (a date, a time, a list, a number), those edits keep to it.
  void KeepValuesTo(const TVar& variable);

  // A refused finish: the control takes the focus and its page comes to the front, then the
  // message is reported.
  void Refuse(TWindow* focus, int message);
  // The printer cannot keep what the page asks for: the printer-side box goes off, and the
  // message tells why (with the pending details).
  void RefusePrinterKeeps(TSourcePagesXfer& b, int message);
  // The first checks of both finishes, in this order: the object's name, given (1293) and not
  // another object's in any letter case (1291); then, with `sources`, the linked objects of a
  // join (1292), fixed contents (1010), the prompt of a prompted value (1200), a counter's start
  // value (1201) and its roll-over value (1258). Refuses at the control and answers the message;
  // 0 when all passed.
  int CheckNameAndSourceInput(TLabel* label, const TObject& object, const TSourcePagesXfer& b, bool sources);

  // The source radios are one choice although other controls stand between them: a click on
  // one turns the others off before its handler reads them. False when the message is taken
  // (a number edit's own change that has no row).
  bool PreviewSourceMessage(UINT& msg, WPARAM& wParam, LPARAM& lParam);
  // The help topic of a page: the counter details, clock, database, RFID and script pages have
  // one per kind of source.
  unsigned SourcePageHelpTopic(unsigned base, int page) const;

  // The counter's digits: a number the edit has not yet taken into its range is left alone
  // (false); otherwise the start and roll-over values are cut to it and the start prompt follows
  // its box.
  bool TakeCounterLength();
  // The most characters the contents take (a barcode type's length; 255 for none): the start value
  // keeps to the smaller of it and the counter's digits.
  void LimitStartValueToContents(int limit);
  // The roll-over value is asked only with its box on.
  void RollOverChosen();
  // Ten counted values as the page's counter would print them, in both preview edits.
  void ShowCounterPreview(TLabel* label, TSourcePagesXfer& b);
  // Today's date and the time now in the label's pictures.
  void ShowTodaySamples(TLabel* label);
  // The printer puts at most 31 characters before and after a clock it keeps (a longer prefix or
  // suffix is cut); without it the two edits take any length.
  void LimitClockAffixes(bool printerKeeps);
  // The printer-side box names what the printer would keep: a clock, or a counter, which the
  // drivers whose printer word has bit 0x20 call otherwise.
  void NamePrinterKeepsBox(bool clock, unsigned printerWord);

  // The database page: the selected fields of the label's lookup function, sorted, the
  // remembered field chosen (else the first), and the length that field proposes.
  void FillFieldChoices(TLabel* label, TSourcePagesXfer& b);
  // A chosen field proposes its length, at most 32 characters.
  void ProposeFieldLength(TLabel* label);
  // The length typed for a field becomes the field's, except in fixed-width text files, which
  // define their widths themselves.
  void StoreFieldLength(TLabel* label, const std::string& field);

  // The database page as an object showing a field's variable fills it: the field whose
  // variable has the variable's number is the one remembered, the variable's length the page's.
  void LoadDatabasePage(TLabel* label, TSourcePagesXfer& b, const TVar& var);

  // The RFID page: the tag types the driver offers for an object of `kind`; false when the
  // object is of another kind or the driver offers none.
  bool FillTagTypeChoices(TLabel* label, TSourcePagesXfer& b, const TObject& object, int kind);
  // The chosen tag type's ID and field kind (0 without a choice).
  int ChosenTagType() const;
  int ChosenTagSubtype() const;
  // The fields of the chosen tag type: the object's own on the first fill, else the type's
  // default. Answers the type's ID, 0 when the driver does not know the type.
  int FillTagSubtypes(TLabel& label, TSourcePagesXfer& b, int objectSubType);
  // The data-field choices of a field of the tag type and the binding button: the object's own
  // choice on the first fill, the one shown for the same field again, the default for another.
  void FillTagFields(TLabel& label, TSourcePagesXfer& b, int id, int bit, bool changed, int objectKind,
                     int objectField);
  // Whether the chosen tag type or field differs from the one shown before. Another one starts
  // the binding over at the field's beginning, as long as its memory; the same choice again
  // keeps it, and so does the first fill, which shows the object's own binding.
  bool TakeChosenTagField(TLabel& label, int id, int bit, const std::string& type);
  // The RFID text fitted to the chosen field and the binding (up to 255 characters): with
  // `fill` a placeholder as long as the room (the object's own text stays on the first fill),
  // otherwise `text` cut to the binding's length.
  void FitRfidText(TLabel& label, const std::string& text, bool fill);
  // The tag-settings button: the view's tag dialog edits the wizard's copy for the chosen type.
  void EditChosenTagSettings(TLabel& label, TRFIDPrinterSettings& copy);
  // The binding button: the object's binding dialog edits `copy` (a copy of the object) with the
  // page's binding and the chosen field, for the chosen tag type, which the label's tag takes.
  // When the user accepts, the page takes the copy's binding and the RFID text is fitted to it;
  // true then. Nothing happens without RFID support or for a type the driver does not know.
  bool EditChosenBinding(TLabel& label, TObject& copy);
  // The finish binds the object to the chosen tag field (with the page's binding and the
  // wizard's copy of the tag's printer settings) or unbinds it, and the tag follows.
  void StoreRfidBinding(TLabel& label, TObject& object, const TSourcePagesXfer& b, bool bound,
                        const TRFIDPrinterSettings& settings);

  TWindow* wizard_;
  TCheckBox* printerKeeps_ = nullptr;
  TExactComboBox* printerClockPicture_ = nullptr;
  TStatic* hiddenStatic_ = nullptr;
  TUnicodeKadroEdit* contents_ = nullptr;
  TRadioButton *counter_ = nullptr, *prompted_ = nullptr, *date_ = nullptr, *time_ = nullptr, *database_ = nullptr;
  TEdit* prompt_ = nullptr;
  TExNumEdit* promptLength_ = nullptr;
  TCheckBox* required_ = nullptr;
  TRadioButton *format0_ = nullptr, *format1_ = nullptr, *format2_ = nullptr, *currency_ = nullptr;
  TExNumEdit* counterLength_ = nullptr;
  TEdit* startValue_ = nullptr;
  int startTypeLimit_ = 255;
  TCheckBox* askStart_ = nullptr;
  TEdit* startPrompt_ = nullptr;
  TRadioButton *up_ = nullptr, *down_ = nullptr;
  TExNumEdit *step_ = nullptr, *labelsPerValue_ = nullptr;
  TCheckBox* rollOver_ = nullptr;
  TEdit* rollOverValue_ = nullptr;
  TExactComboBox* clockPicture_ = nullptr;
  TExNumEdit *days_ = nullptr, *months_ = nullptr, *years_ = nullptr;
  TStatic* dateStatics_[4] = {};
  TEdit *counterPreview_ = nullptr, *counterPreview2_ = nullptr, *clockSample_ = nullptr;
  TStatic *dateSample_ = nullptr, *timeSample_ = nullptr;
  TComboBox *sourceCurrency_ = nullptr, *targetCurrency_ = nullptr, *rounding_ = nullptr;
  TUtf8SortedComboBox* field_ = nullptr;
  TExNumEdit* fieldLength_ = nullptr;
  TUnicodeKadroEdit *prefix_ = nullptr, *suffix_ = nullptr;
  TRadioButton* linked_ = nullptr;
  TButton *linkUp_ = nullptr, *linkDown_ = nullptr, *linkAdd_ = nullptr, *linkRemove_ = nullptr;
  TListBox* links_ = nullptr;
  TEdit *separator_ = nullptr, *objectName_ = nullptr;
  TTrComboBox* linkable_ = nullptr;
  TRadioButton *noSeparator_ = nullptr, *newLine_ = nullptr, *ownSeparator_ = nullptr;
  TLinkedObjectsPage linkPage_;
  TCheckBox* status_ = nullptr;
  TRadioButton* rfid_ = nullptr;
  TSortedComboBox *tagType_ = nullptr, *tagSubtype_ = nullptr, *tagField_ = nullptr;
  TEdit* rfidText_ = nullptr;
  TButton *rfidSettings_ = nullptr, *rfidBinding_ = nullptr;
  TRadioButton* script_ = nullptr;
  TExNumEdit *seconds_ = nullptr, *minutes_ = nullptr, *hours_ = nullptr;

  // The provider of the first provider slot and its set-up window (0: none yet).
  TScriptSetupWindow scriptWindow_;
  // The clock kind the picture lists were filled for: 0 none, 1 date, 2 time.
  int clockKind_ = 0;
  // The database field the object shows or the page chose.
  std::string fieldName_;
  // The RFID page's memory: the tag type and field last shown, whether the page is filled the
  // first time, and the object's binding (start, length, third value) until the finish.
  std::string lastTagType_;
  int lastSubtype_ = -1;
  bool firstFill_ = true;
  int32_t rfidStart_ = 0, rfidLength_ = 0, rfidExtra_ = 0;
  // The tag type the wizard's copy of the tag's printer settings belongs to.
  int rfidSettingsType_ = 0;
};
