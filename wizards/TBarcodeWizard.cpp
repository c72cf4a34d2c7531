#include "wizards/TBarcodeWizard.h"

#include "wizards/RfidBindingEdit.h"

#include "wizards/TDBSelDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/TSeekOperator.h"
#include "functions/ExternalProviderInit.h"
#include "functions/TAppID.h"
#include "functions/TIKCPLib4Proxy.h"
#include "functions/TConcOperator.h"
#include "functions/TEan128Operator.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTag.h"
#include "variables/TVarLabelLink.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TXOwl.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TExactComboBox.h"
#include "designwin/TKadroEdit.h"
#include "designwin/kadroView.h"
#include "richobjects/TBarcode.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "platform/gdi/TDC.h"
#include "platform/toolbars/KBarsFontDialog.h"
#include "services/TExternalOpProvider.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/TPromptVar.h"
#include "variables/TVars.h"
#include "wizards/TEanWizzard.h"
#include "wizards/TTextWizardXfer.h"
#include "wizards/TSourcePageControls.h"
#include "wizards/TWizardFocusEdit.h"
#include "wizards/TextSourceHelpers.h"
#include "wizards/WizardShowMode.h"
#include "services/MessageIds.h"

namespace bc = kadro::platform::barcode;
using namespace textwiz;

namespace {

constexpr unsigned kBarWizCaption = 1206;

int BarWizInt(double v) { return static_cast<int>(std::lround(v)); }

// Contents as the contents edit shows them. GS1-128 data holds the barcode function characters as
// single bytes of code page 1252 (FNC1 = 0xBC): they are shown as their tags ("<FNC1>"), as
// everywhere else, instead of as signs the edit cannot read.
TKadroContents BarWizShownText(const TKadroContents& contents) {
  const std::string narrow = contents.Narrow();
  if (!kadro::platform::IsValidUtf8(narrow))
    if (auto utf8 = kadro::platform::ConvertEncoding(narrow, "CP1252", "UTF-8"))
      return EncodeSpecialChars(TKadroContents(*utf8), false, true);
  return EncodeSpecialChars(contents, false, false);
}

bool BarWizIsIn(const TVars& list, const TVar* var) {
  return std::find(list.begin(), list.end(), var) != list.end();
}

// The engine's definition dialog offers the toolbar library's font selection for the readable
// line. The engine draws that line itself, so the fonts offered are the system's.
bool BarcodeFontDialogCallback(TWindow* parent, TBarFontChoice& choice) {
  KBarsFontData data;
  data.Flags = 0x10040;
  TScreenDC screen;
  data.PrinterDC = &screen;
  std::snprintf(data.Font.lfFaceName, sizeof data.Font.lfFaceName, "%s", choice.Face.c_str());
  data.Font.lfWeight = choice.Weight;
  data.Font.lfItalic = choice.Italic ? 1 : 0;
  data.PointSize = choice.PointSize;
  if (KBarsSelectFontDialog(parent ? parent->GetModule() : nullptr, parent, data) != IDOK) return false;
  choice.Face.assign(data.Font.lfFaceName, strnlen(data.Font.lfFaceName, sizeof data.Font.lfFaceName));
  choice.PointSize = data.PointSize;
  choice.Weight = data.Font.lfWeight > 0 ? data.Font.lfWeight : choice.Weight;
  choice.Italic = data.Font.lfItalic != 0;
  return true;
}

// The label's function whose outputs hold the variable, or null.
TOperator* BarWizSourceOf(TLabel* label, const TVar* var) {
  if (!label || !var) return nullptr;
  for (TOperator* f : label->Functions.All())
    if (BarWizIsIn(f->OutVars, var)) return f;
  return nullptr;
}

}  // namespace

// What the finish builds before it touches the label.
struct TBarcodeWizard::NewSource {
  std::vector<std::unique_ptr<TVar>> vars;  // join the label's variables
  std::unique_ptr<TEan128Operator> gs1;      // the new GS1-128 function
  std::unique_ptr<TConcOperator> conc;       // the new concatenation
  bool database = false;                     // shown is a lookup function's field variable
  TVar* shown = nullptr;                     // becomes the object's variable
};

DEFINE_RESPONSE_TABLE1(TBarcodeWizard, TWizzard)
EV_CHILD_NOTIFY(textwiz::CounterId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::PromptedId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::DateId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::TimeId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::LinkedId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::RfidId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::ScriptId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::DatabaseId, BN_CLICKED, SourceClicked),
EV_CHILD_NOTIFY(textwiz::VariableId, BN_CLICKED, ContentsModeClicked),
EV_CHILD_NOTIFY(textwiz::FixedTextId, BN_CLICKED, ContentsModeClicked),
EV_CHILD_NOTIFY(textwiz::AskStartId, BN_CLICKED, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::StartValueId, TBarcodeWizard::EditKillFocus, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::CounterLengthId, TBarcodeWizard::EditKillFocus, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::CounterLengthId, TBarcodeWizard::NumberChanged, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::UpId, BN_CLICKED, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::DownId, BN_CLICKED, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::StepId, TBarcodeWizard::EditKillFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::StepId, TBarcodeWizard::NumberChanged, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::LabelsPerValueId, TBarcodeWizard::EditKillFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::LabelsPerValueId, TBarcodeWizard::NumberChanged, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::CounterPreviewId, TBarcodeWizard::EditSetFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::RollOverValueId, TBarcodeWizard::EditKillFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::RollOverId, BN_CLICKED, CBLimitClicked),
EV_CHILD_NOTIFY(textwiz::ClockPictureId, CBN_SELCHANGE, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::PrinterClockPictureId, CBN_SELCHANGE, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::DaysId, TBarcodeWizard::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::DaysId, TBarcodeWizard::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MonthsId, TBarcodeWizard::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MonthsId, TBarcodeWizard::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::YearsId, TBarcodeWizard::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::YearsId, TBarcodeWizard::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::SecondsId, TBarcodeWizard::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::SecondsId, TBarcodeWizard::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MinutesId, TBarcodeWizard::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MinutesId, TBarcodeWizard::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::HoursId, TBarcodeWizard::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::HoursId, TBarcodeWizard::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::ClockSampleId, TBarcodeWizard::EditSetFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::PrinterKeepsId, BN_CLICKED, CBPrinterSideClicked),
EV_CHILD_NOTIFY(textwiz::ClockPictureId, TBarcodeWizard::ComboKillFocus, FormatKillFocus),
EV_CHILD_NOTIFY(textwiz::PrinterClockPictureId, TBarcodeWizard::ComboKillFocus, FormatKillFocus),
EV_CHILD_NOTIFY(textwiz::DatabaseButtonId, BN_CLICKED, SelectDatabaseClicked),
EV_CHILD_NOTIFY(textwiz::FieldId, CBN_SELCHANGE, DatabaseFieldChanged),
EV_CHILD_NOTIFY(textwiz::FieldLengthId, TBarcodeWizard::EditKillFocus, FieldLengthChanged),
EV_CHILD_NOTIFY(textwiz::FieldLengthId, TBarcodeWizard::NumberChanged, FieldLengthChanged),
EV_CHILD_NOTIFY(textwiz::LinksId, LBN_SELCHANGE, UpdateLinkButtons),
EV_CHILD_NOTIFY(textwiz::LinkableId, CBN_SELCHANGE, UpdateAddLinkButton),
EV_CHILD_NOTIFY(textwiz::LinkAddId, BN_CLICKED, AddLinkClicked),
EV_CHILD_NOTIFY(textwiz::LinkRemoveId, BN_CLICKED, RemoveLinkClicked),
EV_CHILD_NOTIFY(textwiz::LinkUpId, BN_CLICKED, MoveLinkUpClicked),
EV_CHILD_NOTIFY(textwiz::LinkDownId, BN_CLICKED, MoveLinkDownClicked),
EV_CHILD_NOTIFY(textwiz::NoSeparatorId, BN_CLICKED, SeparatorClicked),
EV_CHILD_NOTIFY(textwiz::NewLineId, BN_CLICKED, SeparatorClicked),
EV_CHILD_NOTIFY(textwiz::OwnSeparatorId, BN_CLICKED, SeparatorClicked),
EV_CHILD_NOTIFY(textwiz::TagTypeId, CBN_SELCHANGE, TagTypeChanged),
EV_CHILD_NOTIFY(textwiz::TagSubtypeId, CBN_SELCHANGE, TagSubtypeChanged),
EV_CHILD_NOTIFY(textwiz::RfidSettingsId, BN_CLICKED, RfidSettingsClicked),
EV_CHILD_NOTIFY(textwiz::RfidBindingId, BN_CLICKED, RfidBindingClicked),
EV_CHILD_NOTIFY(textwiz::SpecialCharsId, BN_CLICKED, SpecialCharsClicked),
EV_CHILD_NOTIFY(TWizzard::NextId, BN_CLICKED, NextClicked),
EV_CHILD_NOTIFY(TBarcodeWizard::DefineId, BN_CLICKED, DefineBarcode),
END_RESPONSE_TABLE;

std::vector<TWizzardCategory> TBarcodeWizard::Categories() {
  return {{"IDSEC_BAROBJ_GENERAL", 7614},        {"IDSEC_TW_VARSEL", 7544},
          {"IDSEC_TW_PROMPT", 7542},             {"IDSEC_TW_WIZ_COUNTER", 7523, 0, 1},
          {"IDSEC_TW_WIZ_COUNTER_ADVANCED", 7523, 0, 1}, {"IDSEC_TW_DATETIME", 7850, 0, 1},
          {"IDSEC_TW_DATABASE", 8021, 0, 1},     {"IDSEC_TW_LINKED", 8021, 0, 1},
          {"IDSEC_TW_WIZ_RFID_UNIQUE", 8021, 0, 1}, {"IDSEC_TW_WIZ_VBSCRIPT", 8021, 0, 1},
          {"IDSEC_TW_ADVANCED", 8021}};
}

std::vector<TWizzardSection> TBarcodeWizard::Sections() {
  return {{1482, 1483}, {1484, 1485}, {1486, 1487}, {1488, 1489}, {1488, 1489}, {1490, 1491},
          {1492, 1493}, {1497, 1496}, {1509, 1510}, {1511, 1512}, {1500, 1501}};
}

int& TBarcodeWizard::PresetSource() {
  // The design window's barcode data tools set it, as they do for the text wizard.
  return kadroView::NextObjectSource;
}

bool TBarcodeWizard::IsGs1Type(int32_t type) {
  return type == bc::TypeGs1_128 || type == bc::TypeSscc18 || type == bc::TypeEan14 ||
         type == bc::TypeGs1_128Unchecked;
}

TBarcodeWizard::TBarcodeWizard(TWindow* parent, TBarcode* barcode, bool creation, bool directDefinition,
                               TModule* module)
    : TWizzard(parent, Categories(), Sections(), FrameTemplate, module, 0),
      TSourcePageSet(this),
      barcode_(barcode),
      data_(barcode->Description),
      gs1_(AsLabel(barcode->Label)),
      creation_(creation),
      directDefinition_(directDefinition),
      hadVariable_(barcode->Variable != nullptr) {
  TBarcodeWizardXfer& b = xfer_;
  const TSourcePageControls make(this);
  // Radio buttons made one after another form one group; statics and other controls between
  // them keep the groups of the pages apart. The record binds each control to its own field.
  MakeSourceHead(b);
  // Only the contents edit has the special-character button (28115), the page's own as on the
  // text wizard's page, so that it keeps its place beside the edit; the prefix and suffix edits
  // are too short for one.
  new TButton(this, SpecialCharsId);
  typeName_ = make.Edit(TypeNameId, &b.TypeName);
  new TButton(this, DefineId);
  fixed_ = make.Radio(FixedTextId, &b.FixedText);
  variable_ = make.Radio(VariableId, &b.Variable);
  new TStatic(this, 1524);
  MakeSourcePages(b, ObjectNameId, nullptr);
  // The text wizard's currency input has no place in a barcode: always hidden.
  currency_->EnableWindow(false);
  // No page block names it: it shows only where the advanced page puts it.
  objectName_->Attr.Style &= ~static_cast<DWORD>(WS_VISIBLE);
  SetHelpContext(HelpContext);
  format_ = FindLabelFormat(barcode_->Label, data_.FormatID);
  gs1Flag_ = IsGs1Type(data_.Type);
  rfidStart_ = barcode_->RfidStart;
  rfidLength_ = barcode_->RfidLength;
  rfidExtra_ = barcode_->RfidExtra;
  rfidPrinter_ = std::make_unique<TRFIDPrinterSettings>(barcode_->Label->GetRFIDTag().PrinterSettings);
  rfidSettingsType_ = barcode_->Label->GetRFIDTag().GetTagType();
  ApplyWizardShowMode(*this, ShowModeBit);
}

TBarcodeWizard::~TBarcodeWizard() = default;

TLabel* TBarcodeWizard::Label() const { return AsLabel(barcode_->Label); }

// ---------------------------------------------------------------------------------------------
// Set-up

int TBarcodeWizard::StartPageFor() const {
  const TVar* v = barcode_->Variable;
  if (v && !IsGs1Type(data_.Type)) return SourcePageOfVariable(*v);
  if (rfidAvailable_ && barcode_->RfidRole == 450) {
    PresetSource() = 7;
    return RfidPage;
  }
  if (creation_ && !IsGs1Type(data_.Type)) return SourcePageOfPreset(PresetSource());
  return GeneralPage;
}

void TBarcodeWizard::SetupWindow() {
  TBarcodeWizardXfer& b = xfer_;
  // The start page is entered before the object's tag text is shown: the tag lists are filled
  // once that text is in (below), so that it is kept rather than replaced by a placeholder.
  settingUp_ = true;
  rfidAvailable_ = FillTagTypes();
  startPage_ = StartPageFor();
  // The shared advanced page names the text's own object-name edit; the barcode's takes its
  // place there, and shows with that page only.
  TakePlaceOf(objectName_, ObjectNameId - 1);
  TWizzard::SetupWindow();
  // One encoding of empty contents sets the engine's results up for the pages.
  if (TLabelBarServer* engine = barcode_->Engine()) {
    const bool variableData = data_.VariableData;
    data_.VariableData = false;
    TAxisData ax(true), ay(false);
    SIZE size{};
    engine->ProcessBarcode(Label()->PrinterScale, data_, u"", 0, ax, ay, size);
    data_.VariableData = variableData;
  }
  if (startPage_ != GeneralPage) {
    std::vector<int> history{GeneralPage};
    if (!creation_) history.push_back(SourcePage);
    // Back from the start page leads through the pages before it.
    SelectPage(startPage_);
    SetHistory(history);
  }
  std::string typeName;
  if (TLabelBarServer* engine = barcode_->Engine()) engine->GetBarcodeName(data_.Type, typeName);
  b.TypeName = typeName;
  b.Text = BarWizShownText(barcode_->Contents);
  b.ObjectName = CutUtf8Characters(barcode_->Name, 255);
  b.Variable = creation_ ? BF_CHECKED : BF_UNCHECKED;
  b.FixedText = creation_ ? BF_UNCHECKED : BF_CHECKED;
  SetSourcePageDefaults(b);
  b.Status = barcode_->Status == StatusHidden ? BF_CHECKED : BF_UNCHECKED;
  if (TVar* v = barcode_->Variable) {
    b.Prefix = v->Prefix;
    b.Suffix = v->Suffix;
  }
  printerClockPicture_->ShowWindow(SW_HIDE);
  printerKeeps_->ShowWindow(SW_HIDE);
  {
    const unsigned clockWord = ReadClockWord(Label()->GetVisor());
    const TVar* v = barcode_->Variable;
    const bool keeps = v && ((barcode_->PrinterSideVariable && (VariableCaps() & 1)) ||
                             ((clockWord & 0x18) && v->InputType == VarPrinterClock));
    b.PrinterKeeps = keeps ? BF_CHECKED : BF_UNCHECKED;
  }

  FillLinkable();
  TVar* var = barcode_->Variable;
  if (!var || gs1Flag_) {
    b.Prompted = BF_CHECKED;
    b.Format0 = BF_CHECKED;
    b.Up = BF_CHECKED;
    if (startPage_ > SourcePage) CheckPresetSource(b, PresetSource());
  } else {
    LoadFromVariable(var);
    KeepValuesTo(*var);
  }
  if (gs1Flag_) LoadGs1Function();
  FillDatabaseFields();
  if (barcode_->RfidRole == 450) {
    b.RfidText = CutUtf8Characters(DecodeSpecialChars(barcode_->Contents, false).Narrow(), 255);
    if (rfidAvailable_) {
      b.ClearSources();
      b.Rfid = BF_CHECKED;
      b.Variable = BF_CHECKED;
      b.FixedText = BF_UNCHECKED;
    }
  }
  if (!rfidAvailable_ && b.Is(b.Rfid)) {
    b.Rfid = BF_UNCHECKED;
    b.Prompted = BF_CHECKED;
  }
  TransferData(TTransferDirection::Set);
  contents_->EnableWindow(!var || gs1Flag_);
  if (gs1Flag_) {
    variable_->EnableWindow(false);
    fixed_->EnableWindow(false);
    contents_->EnableWindow(false);
  }
  // The script source needs a registered contents provider.
  script_->EnableWindow(scriptWindow_.Provider() != nullptr);
  rfid_->EnableWindow(rfidAvailable_);
  settingUp_ = false;
  if (rfidAvailable_) TagTypeChanged();
  UpdateTypeLimits();
  SetCaption(LoadResString(kBarWizCaption));
  ContentsModeClicked();
  SourceClicked();
  CounterLengthChanged();
  UpdateContentsValidator();
  // A printer-kept clock of a driver that limits its prefix and suffix.
  if (var && var->InputType == VarPrinterClock && (ReadClockWord(Label()->GetVisor()) & 0x4))
    LimitClockAffixes(b.Is(b.PrinterKeeps));
  ChangeProperty();
  UpdateClockPreview();
  CBLimitClicked();
  // The linked page opens as its choices stand: one separator chosen, the own separator's edit
  // open only with its radio, and the buttons as the list and the candidate allow.
  if (noSeparator_->GetCheck() != BF_CHECKED && newLine_->GetCheck() != BF_CHECKED &&
      ownSeparator_->GetCheck() != BF_CHECKED)
    noSeparator_->Check();
  SeparatorClicked();
  UpdateLinkButtons();
  UpdateAddLinkButton();
  if (directDefinition_) DefineBarcode();
  HideCheckBoxes(false, false);
}

void TBarcodeWizard::LoadFromVariable(TVar* var) {
  TBarcodeWizardXfer& b = xfer_;
  b.Variable = BF_CHECKED;
  b.FixedText = BF_UNCHECKED;
  b.CounterLength = b.PromptLength = var->Length;
  if (var->InputType == VarExternalOutput) {
    b.Script = BF_CHECKED;
    return;
  }
  if (var->InputType == VarDatabaseOutput) {
    LoadDatabasePage(Label(), b, *var);
    return;
  }
  if (var->InputType == VarFunctionOutput) {
    functionOutput_ = true;
    b.Linked = BF_CHECKED;
    b.Links.Clear();
    if (auto* conc = dynamic_cast<TConcOperator*>(var->GetSourceFunction())) LoadLinkedPage(*Label(), *conc, b);
    return;
  }
  if (var->InputType == VarClock || var->InputType == VarPrinterClock) {
    LoadClockPage(b, *var);
    if (TPicture* out = var->GetOutputPicture()) clockPictureText_ = out->GetText();
    const bool date = var->FormatID == 6;
    FillClockPictures(date);
    // The clock's own picture stays chosen: one the program's list lacks joins it where the
    // barcode can show it; else nothing is chosen, and the finish asks for a picture.
    TComboBoxData& d = b.ClockPicture;
    if (!b.Is(b.PrinterKeeps) && !clockPictureText_.empty() &&
        std::find(d.Strings.begin(), d.Strings.end(), clockPictureText_) == d.Strings.end()) {
      if (MakeDateTimePictures(clockPictureText_, date)) {
        d.AddString(clockPictureText_);
        d.Select(static_cast<int>(d.Strings.size()) - 1);
      } else {
        d.SelIndex = -1;
        d.Selection.clear();
      }
    }
    return;
  }
  auto* p = dynamic_cast<TPromptVar*>(var);
  if (!p || var->InputType != VarPrompted) return;
  b.Prompt = p->Prompt;
  b.Required = p->ValueRequired ? BF_CHECKED : BF_UNCHECKED;
  if (p->VarIncrement.IncrementType != 0) {
    b.Counter = BF_CHECKED;
    b.StartValue = p->DefaultValue.Narrow();
    if (p->DefaultType == 2) {
      b.AskStart = BF_UNCHECKED;
    } else {
      b.StartPrompt = p->Prompt;
      b.AskStart = BF_CHECKED;
    }
    (p->VarIncrement.IncrementType == 2 ? b.Down : b.Up) = BF_CHECKED;
    b.Step = p->VarIncrement.StepInt;
    b.LabelsPerValue = p->Count;
    b.RollOver = p->RollOver ? BF_CHECKED : BF_UNCHECKED;
    if (p->RollOver)
      b.RollOverValue = RollOverValueOf(*p);
  } else {
    b.Prompted = BF_CHECKED;
    b.AskStart = BF_CHECKED;
    b.StartPrompt = p->Prompt;
    b.Up = BF_CHECKED;
  }
  (var->FormatID == 1 ? b.Format1 : var->FormatID == 2 ? b.Format2 : b.Format0) = BF_CHECKED;
}

void TBarcodeWizard::LoadGs1Function() {
  TVar* var = barcode_->Variable;
  if (!var) return;
  TLabel* label = Label();
  for (TOperator* f : label->Functions.All()) {
    auto* ean = dynamic_cast<TEan128Operator*>(f);
    if (!ean || !BarWizIsIn(ean->OutVars, var)) continue;
    gs1Function_ = ean;
    break;
  }
  if (!gs1Function_) return;
  gs1_.OpenBracket = gs1Function_->LeftSeparator;
  gs1_.CloseBracket = gs1Function_->RightSeparator;
  for (const TEan128Operator::Entry& e : gs1Function_->Entries) {
    auto row = std::make_unique<TAppIDData>(label, &gs1_.WorkVars, false);
    row->AppID = e.AppID;
    row->Number = e.Multiplier;
    row->Mode = e.AutoCalcs ? 1 : 0;
    if (TVar* in = FindVarByID(gs1Function_->InVars, e.VariableID)) {
      // A row's own value is a fixed or prompted value no object shows: the wizard edits a copy.
      // Any other variable feeds the row from elsewhere and stays the row's source.
      auto* prompt = dynamic_cast<TPromptVar*>(in);
      if (prompt && in->UseCount <= 0) {
        row->Variable = new TPromptVar(*prompt);
        gs1_.WorkVars.Add(row->Variable);
      } else {
        row->Feed = in;
      }
    }
    if (!gs1_.AddRow(std::move(row))) break;
  }
  if (TVar* human = gs1Function_->TextOutput) {
    TKadroContents value;
    human->ComputeValue(value, 0, false);
    xfer_.Text = BarWizShownText(value);
    for (const auto& o : label->GetObjects())
      if (auto* t = dynamic_cast<TText*>(o); t && t->Variable == human) {
        gs1Text_ = t;
        gs1TextRect_ = t->Rect;
        break;
      }
  }
}

// ---------------------------------------------------------------------------------------------
// Pages

void TBarcodeWizard::UpdateTypeLimits() {
  std::string name;
  if (TLabelBarServer* engine = barcode_->Engine()) engine->GetBarcodeName(data_.Type, name);
  typeName_->SetText(name);
  int limit = data_.Length;
  if (limit < 1) limit = 255;
  contentsLimit_ = limit;
  contents_->LimitText(limit);
  LimitStartValueToContents(limit);
  if (data_.FixedLength) {
    if (limit != 255) {
      promptLength_->SetValue(data_.Length);
      counterLength_->SetValue(data_.Length);
    }
    promptLength_->EnableWindow(false);
    counterLength_->EnableWindow(false);
  } else {
    promptLength_->EnableWindow(true);
    counterLength_->EnableWindow(true);
  }
  if (data_.FormatID == 1) {
    format0_->Uncheck();
    format2_->Uncheck();
    format1_->Check();
    format0_->EnableWindow(false);
    format2_->EnableWindow(false);
  } else {
    format0_->EnableWindow(true);
    format2_->EnableWindow(true);
  }
}

void TBarcodeWizard::DefineBarcode() {
  const int32_t oldType = data_.Type;
  const bool oldForcePicture = data_.ForcePicture;
  const bool wasGs1 = IsGs1Type(oldType);
  TLabelBarServer* engine = barcode_->Engine();
  int preference = DeskTop.BarcodeDialogPreference;
  if (engine) engine->SetFontDialogCallback(BarcodeFontDialogCallback);
  const int answer =
      engine ? engine->DefineBarcode(Label()->PrinterScale, data_, this, Label()->GetUnit(), preference) : 1;
  if (answer == 0 && preference != DeskTop.BarcodeDialogPreference) {
    DeskTop.BarcodeDialogPreference = preference;
    DeskTop.Save(false);
  }
  if (answer == 0) {
    UpdateTypeLimits();
    TFormat* format = data_.FormatID ? FindLabelFormat(Label(), data_.FormatID) : nullptr;
    if (format && variable_->GetCheck() != BF_CHECKED) {
      // Characters the new type cannot encode leave the fixed contents.
      const std::string text = contents_->GetContents().Narrow();
      std::string kept;
      bool dropped = false;
      for (std::size_t i = 0; i < text.size() && i < 4096; ++i) {
        const std::string one(1, text[i]);
        if (format->IsValidValue(TKadroContents(one), nullptr)) kept += one;
        else dropped = true;
      }
      if (dropped) {
        contents_->SetContents(TKadroContents(kept));
        ReportError(this, Msg::CharactersOutsideFormatRemoved);
      }
    }
    format_ = format;
    if (IsGs1Type(data_.Type)) {
      variable_->Uncheck();
      fixed_->Uncheck();
      variable_->EnableWindow(false);
      fixed_->EnableWindow(false);
      contents_->EnableWindow(false);
      gs1Flag_ = true;
    } else {
      if (wasGs1) fixed_->Check();
      variable_->EnableWindow(true);
      fixed_->EnableWindow(true);
      contents_->EnableWindow(true);
    }
    UpdateContentsValidator();
    if (directDefinition_) {
      if (CanClose()) {
        TransferData(TTransferDirection::Get);
        Destroy(IDOK);
        return;
      }
      directDefinition_ = false;
    }
    ContentsModeClicked();
    // Another type (or printing as graphics) may show other clock pictures and lets the printer
    // keep a value or not: the lists are made anew for it.
    if (data_.Type != oldType || data_.ForcePicture != oldForcePicture) {
      TransferData(TTransferDirection::Get);
      clockPictureText_ = ComboChoiceText(xfer_.Is(xfer_.PrinterKeeps) ? xfer_.PrinterClockPicture : xfer_.ClockPicture);
      if (!data_.PrinterBarcode || data_.ForcePicture) xfer_.PrinterKeeps = BF_UNCHECKED;
      if (date_->GetCheck() == BF_CHECKED || time_->GetCheck() == BF_CHECKED) {
        clockKind_ = 0;
        SourceClicked();
      } else {
        // No clock: nothing for the printer to keep on the clock page.
        xfer_.PrinterKeeps = BF_UNCHECKED;
        printerKeeps_->Transfer(TTransferDirection::Set);
      }
    }
  }
  if (directDefinition_) {
    Destroy(IDCANCEL);
    return;
  }
  ChangeProperty();
}

void TBarcodeWizard::ContentsModeClicked() {
  contents_->EnableWindow(variable_->GetCheck() != BF_CHECKED && !IsGs1Type(data_.Type));
  ChangeProperty();
}

TSeekOperator* TBarcodeWizard::Lookup() const { return FindLookupFunction(Label()); }

void TBarcodeWizard::FillDatabaseFields() { FillFieldChoices(Label(), xfer_); }

void TBarcodeWizard::SelectDatabaseClicked() {
  // The connection set-up of the label, then the fields of its lookup function as they are now.
  TransferData(TTransferDirection::Get);
  RunDBSelectDialog(Label(), this);
  FillDatabaseFields();
  TransferData(TTransferDirection::Set);
}

void TBarcodeWizard::DatabaseFieldChanged() { ProposeFieldLength(Label()); }

void TBarcodeWizard::UpdateClockPreview() {
  ShowTodaySamples(Label());
  TransferData(TTransferDirection::Get);
  TBarcodeWizardXfer& b = xfer_;
  const bool date = b.Is(b.Date);
  // No clock is chosen: no sample of one stays shown.
  if (!b.Is(b.Variable) || (!date && !b.Is(b.Time))) {
    clockSample_->SetText("");
    return;
  }
  UpdateClockSelection();
  // The value the chosen picture gives now, with the offsets; a printer-kept clock takes its
  // offsets only from a driver that applies them.
  const std::unique_ptr<TClockVar> v = MakeSampleClock(Label(), date, clockPictureText_);
  v->VarIncrement = ClockPageOffsets(b, date, b.Is(b.PrinterKeeps) && !(ReadClockWord(Label()->GetVisor()) & 0x2));
  TKadroContents out;
  v->ComputeValue(out, 0, false);
  clockSample_->SetText(out.Narrow());
}

void TBarcodeWizard::FieldLengthChanged() {
  const int sel = field_->GetSelIndex();
  if (sel >= 0) StoreFieldLength(Label(), field_->GetString(sel));
}

bool TBarcodeWizard::FillTagTypes() { return FillTagTypeChoices(Label(), xfer_, *barcode_, KindBarcode); }

void TBarcodeWizard::TagTypeChanged() {
  if (!Label()->GetVisor().SupportsRfid()) return;
  TransferData(TTransferDirection::Get);
  if (FillTagSubtypes(*Label(), xfer_, barcode_->RfidSubType) == 0) return;
  tagType_->EnableWindow(!Label()->RfidUseTag);
  TagSubtypeChanged();
}

void TBarcodeWizard::TagSubtypeChanged() {
  TSVisor& visor = Label()->GetVisor();
  if (!visor.SupportsRfid()) return;
  const int bit = ChosenTagSubtype();
  const int sel = tagType_->GetSelIndex();
  const int id = ChosenTagType();
  const std::string type = sel >= 0 ? tagType_->GetString(sel) : std::string();
  if (id == 0 || visor.FindTagType(id) == nullptr) return;
  const bool changed = TakeChosenTagField(*Label(), id, bit, type);
  FitRfidText(*Label(), std::string(), true);
  // The data-field choices of the field: the barcode's own on the first fill, the type's default
  // for another type or field, else the one shown.
  FillTagFields(*Label(), xfer_, id, bit, changed, KindBarcode, barcode_->RfidDataField);
  firstFill_ = false;
  lastTagType_ = type;
  lastSubtype_ = bit;
}

void TBarcodeWizard::RfidSettingsClicked() {
  if (Label()->GetVisor().SupportsRfid()) EditChosenTagSettings(*Label(), *rfidPrinter_);
}

void TBarcodeWizard::RfidBindingClicked() {
  TBarcode copy(*barcode_);
  EditChosenBinding(*Label(), copy);
}

unsigned TBarcodeWizard::VariableCaps() const { return Label()->GetVisor().GetVariableCapabilities().second; }

void TBarcodeWizard::UpdatePrinterSideCheck() {
  TLabel* label = Label();
  const int page = GetCurrentPage();
  bool show = false;
  if (label->GetVisor().HasDriverData()) {
    // The printer keeps a counter only where the barcode's data may be the printer's and the
    // driver counts (the barcode's printer-data flag and the driver's counter bit).
    const bool printerSideAllowed = data_.PrinterValueAllowed && (VariableCaps() & 1);
    if (page == CounterDetailsPage)
      show = printerSideAllowed && ReadCounterCaps(label->GetVisor()).kind != 0 && CanUsePrinterCounter() &&
             format1_->GetCheck() == BF_CHECKED && counter_->GetCheck() == BF_CHECKED;
    else if (page == ClockPage)
      show = (ReadClockWord(label->GetVisor()) & 0x8) && data_.PrinterBarcode && !data_.ForcePicture &&
             !xfer_.PrinterClockPicture.Strings.empty() &&
             (date_->GetCheck() == BF_CHECKED || time_->GetCheck() == BF_CHECKED);
  }
  printerKeeps_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void TBarcodeWizard::CBPrinterSideClicked() {
  ChangeProperty();
  UpdateClockSelection();
}

void TBarcodeWizard::UpdateClockSelection() {
  TComboBoxData& d = printerKeeps_->GetCheck() == BF_CHECKED ? xfer_.PrinterClockPicture : xfer_.ClockPicture;
  clockPictureText_ = ComboChoiceText(d);
}

bool TBarcodeWizard::CheckPrinterCounter() {
  TBarcodeWizardXfer& b = xfer_;
  TLabel* label = Label();
  ExtKadroError().Clear();
  // The finish cleared this object's flag: it counts once more.
  int marked = 1;
  for (const auto& o : label->GetObjects())
    if (o != barcode_ && o->PrinterSideVariable) ++marked;
  if (CheckPrinterCounterRules(*label, b, VariableCaps(), marked)) return true;
  RefusePrinterKeeps(b, Msg::PrinterCannotKeepCounter);
  return false;
}

bool TBarcodeWizard::CheckPrinterClock() {
  TBarcodeWizardXfer& b = xfer_;
  TExtKadroError& details = ExtKadroError();
  details.Clear();
  const unsigned clockWord = ReadClockWord(Label()->GetVisor());
  auto fail = [&](long id) { details.AddEntry(id, TKadroContents("")); };
  if (!(clockWord & 0x8)) fail(1527);
  if (b.Is(b.Date) && b.Days > 0 && !(clockWord & 0x10)) fail(1526);
  if ((!b.Prefix.IsEmpty() || !b.Suffix.IsEmpty()) && !(clockWord & 0x20)) fail(1525);
  if (details.GetEntryCount() == 0) return true;
  RefusePrinterKeeps(b, Msg::PrinterCannotKeepClockBecause);
  return false;
}

void TBarcodeWizard::FillLinkable() {
  // Nothing the printer computes joins a barcode's concatenation.
  FillLinkCandidates(*Label(), *barcode_, xfer_, [](TObject&, TVar* candidate) {
    TVarFunction* computing = nullptr;
    return candidate->CanPrinterCompute(computing);
  });
}

void TBarcodeWizard::UpdateLinkButtons() { linkPage_.UpdateListButtons(); }

void TBarcodeWizard::UpdateAddLinkButton() { linkPage_.UpdateAddButton(); }

void TBarcodeWizard::AddLinkClicked() {
  std::string text;
  uint32_t id = 0;
  if (!linkPage_.Chosen(text, id)) return;
  linkPage_.Append(text, id);
  ChangeProperty();
}

void TBarcodeWizard::RemoveLinkClicked() {
  linkPage_.RemoveSelected();
  ChangeProperty();
}

void TBarcodeWizard::SeparatorClicked() { linkPage_.SeparatorChosen(); }

void TBarcodeWizard::SpecialCharsClicked() { contents_->PopupSpecialChars(ChildWithId(SpecialCharsId)); }

bool TBarcodeWizard::MakeDateTimePictures(const std::string& picture, bool date) const {
  TClockVar v(Label());
  v.InputType = VarClock;
  v.SetFormatID(date ? 6 : 7);
  if (date) {
    v.SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
    v.SetOutputPicture(std::make_unique<TDatePicture>(picture));
  } else {
    v.SetInputPicture(std::make_unique<TTimePicture>("HH:MM:SS"));
    v.SetOutputPicture(std::make_unique<TTimePicture>(picture));
  }
  TKadroContents value;
  v.ComputeValue(value, 0, false);
  if (value.IsEmpty()) return false;
  if (format_ != nullptr && !format_->IsValidValue(value, nullptr)) return false;
  return !data_.FixedLength || data_.Length < 1 ||
         CountUtf8Characters(value.Narrow()) == static_cast<int>(data_.Length);
}

void TBarcodeWizard::FormatKillFocus() {
  // The message below takes the focus from the list, which tells of that again: it is answered
  // once.
  static bool answering = false;
  if (answering) return;
  struct Answering {
    Answering() { answering = true; }
    ~Answering() { answering = false; }
  } guard;
  const bool keeps = printerKeeps_->GetCheck() == BF_CHECKED;
  TExactComboBox* list = keeps ? printerClockPicture_ : clockPicture_;
  const bool date = date_->GetCheck() == BF_CHECKED;
  if (!date && time_->GetCheck() != BF_CHECKED) return;
  const int sel = list->GetSelIndex();
  const std::string text = sel >= 0 ? list->GetString(sel) : list->GetCaption();
  if (text.empty()) {
    if (keeps && list->GetCount() > 0) list->SetSelIndex(0);
    else list->SetEditSelection(0, -1);
    UpdateClockPreview();
    return;
  }
  if (!MakeDateTimePictures(text, date)) {
    // A refused text is reported once: the message box and whatever takes the focus after it
    // closes make the list lose the focus again, and reporting each time would never let the
    // user out (not even through Cancel). A changed text is checked anew.
    if (text == refusedClockPicture_) return;
    refusedClockPicture_ = text;
    const std::string detail =
        "FormatName=" + (format_ ? format_->Name.Narrow() : std::string()) + "\r\nContents=" + text;
    ReportError(this, Msg::BarcodeContentsDoNotSuit, nullptr, detail.c_str());
    list->SetFocus();
    list->SetEditSelection(0, -1);
    UpdateClockPreview();
    return;
  }
  refusedClockPicture_.clear();
  clockPictureText_ = text;
  UpdateClockPreview();
}

bool TBarcodeWizard::CanUsePrinterCounter() const {
  return counter_->GetCheck() != BF_CHECKED || CounterMayStayWithPrinter(Label(), barcode_->Variable, VariableCaps());
}

void TBarcodeWizard::FillClockPictures(bool date) {
  std::unique_ptr<TPicture> picture;
  if (date) picture = std::make_unique<TDatePicture>();
  else picture = std::make_unique<TTimePicture>();
  // Only the pictures whose sample the barcode can encode (and at its fixed length) are offered:
  // the printer's own in 1485, the program's in 316.
  for (const bool printer : {true, false}) {
    TComboBoxData& d = printer ? xfer_.PrinterClockPicture : xfer_.ClockPicture;
    TPictureCombo items;
    picture->FillPictureComboForFormat(items, printer, Label(), true, data_.FormatID,
                                       data_.FixedLength ? data_.Length : 0);
    d.Clear();
    for (const std::string& item : items) d.AddString(item);
    int at = d.Strings.empty() ? -1 : 0;
    const auto it = std::find(d.Strings.begin(), d.Strings.end(), clockPictureText_);
    if (!clockPictureText_.empty() && it != d.Strings.end()) at = static_cast<int>(it - d.Strings.begin());
    if (at >= 0) d.Select(at);
  }
  if (xfer_.PrinterClockPicture.Strings.empty()) xfer_.PrinterKeeps = BF_UNCHECKED;
  clockKind_ = date ? 1 : 2;
}

void TBarcodeWizard::SourceClicked() {
  if (date_->GetCheck() == BF_CHECKED || time_->GetCheck() == BF_CHECKED) {
    const bool date = date_->GetCheck() == BF_CHECKED;
    if (clockKind_ != (date ? 1 : 2)) {
      TransferData(TTransferDirection::Get);
      FillClockPictures(date);
      clockPicture_->Transfer(TTransferDirection::Set);
      printerClockPicture_->Transfer(TTransferDirection::Set);
      printerKeeps_->Transfer(TTransferDirection::Set);
    }
  }
  if (prompted_->GetCheck() == BF_CHECKED) {
    if (format0_->GetCheck() != BF_CHECKED && format1_->GetCheck() != BF_CHECKED &&
        format2_->GetCheck() != BF_CHECKED)
      format0_->Check();
  }
  // A counter counts in digits.
  if (counter_->GetCheck() == BF_CHECKED) {
    format0_->Uncheck();
    format2_->Uncheck();
    format1_->Check();
  }
  // A source the printer cannot keep loses the printer-side choice: a counter where the barcode's
  // data may not be the printer's, a clock where the driver keeps none.
  const bool clockChosen = date_->GetCheck() == BF_CHECKED || time_->GetCheck() == BF_CHECKED;
  const bool printerSideAllowed = data_.PrinterValueAllowed && (VariableCaps() & 1);
  if ((!printerSideAllowed && counter_->GetCheck() == BF_CHECKED) ||
      (clockChosen && !(ReadClockWord(Label()->GetVisor()) & 0x8))) {
    printerKeeps_->Uncheck();
    xfer_.PrinterKeeps = BF_UNCHECKED;
  }
  NamePrinterKeepsBox(clockChosen, VariableCaps());
  ChangeProperty();
  UpdateCounterPreview();
}

void TBarcodeWizard::CounterLengthChanged() {
  if (TakeCounterLength()) UpdateCounterPreview();
}

void TBarcodeWizard::UpdateCounterPreview() {
  TransferData(TTransferDirection::Get);
  ShowCounterPreview(Label(), xfer_);
}

void TBarcodeWizard::CBLimitClicked() {
  RollOverChosen();
  // A limit without its value yet shows no preview rather than values it would not print.
  UpdateCounterPreview();
}

void TBarcodeWizard::UpdateContentsValidator() {
  // Code 128 data may name its code sets: the glyph menu offers them for that type only.
  contents_->CodeSetFlag = data_.Type == bc::TypeCode128;
  TFormat* format = FindLabelFormat(Label(), data_.FormatID);
  if (format && variable_->GetCheck() != BF_CHECKED)
    contents_->SetValidator(std::make_unique<TKadroFilterValidator>(format->GetValidatorCharacters()));
  else
    contents_->SetValidator(nullptr);
}

int TBarcodeWizard::GetNextPage(int page) { return NextSourcePage(*this, page); }

bool TBarcodeWizard::CanGoNext() {
  const int page = GetCurrentPage();
  if (page == GeneralPage) return variable_->GetCheck() == BF_CHECKED || IsGs1Type(data_.Type);
  if (page == RfidPage || page >= AdvancedPage) return false;
  return TWizzard::CanGoNext();
}

bool TBarcodeWizard::CanFinish() { return !(IsGs1Type(data_.Type) && gs1_.RowCount() == 0); }

void TBarcodeWizard::NextClicked() {
  if (GetCurrentPage() == GeneralPage && IsGs1Type(data_.Type)) {
    RunGs1Wizard();
    return;
  }
  TWizzard::NextClicked();
}

void TBarcodeWizard::RunGs1Wizard() {
  TEanWizzardXfer record;
  if (data_.Type == bc::TypeSscc18) gs1_.SsccRequired = true;
  TEanWizzard wizard(this, Label(), TEanWizzard::DefaultPages(), TEanWizzard::DefaultSections(), &gs1_, GetModule());
  wizard.SetTransferBuffer(&record);
  const int result = wizard.Execute();
  if (result == TEanWizzard::BackedOutResult || result == TEanWizzard::FinishedResult)
    contents_->SetContents(TKadroContents(gs1_.HumanText));
  if (result == TEanWizzard::FinishedResult && CanFinish()) {
    CloseWindow(IDOK);
    return;
  }
  if (result == TEanWizzard::CancelledResult) {
    Destroy(TEanWizzard::CancelledResult);
    return;
  }
  ChangeProperty();
}

void TBarcodeWizard::ChangeProperty() {
  TWizzard::ChangeProperty();
  HideCheckBoxes(false, false);
  const int page = GetCurrentPage();
  if (IsDialogMode()) {
    // Shown as one dialog, the pages need no Next, save the way from the general page of a
    // GS1 type to its data: without it such a barcode could only be cancelled.
    const bool toGs1Data = page == GeneralPage && IsGs1Type(data_.Type);
    NextButton()->ShowWindow(toGs1Data ? SW_SHOW : SW_HIDE);
    NextButton()->EnableWindow(toGs1Data);
  }
  // The clock page's header names the kind of clock chosen, also when the page opens the wizard
  // before the object's answers were in its controls.
  ShowHeader();
  if (page == CounterPage) {
    // A start value is selected, ready to be typed over.
    startValue_->SetFocus();
    if (!startValue_->GetText().empty()) startValue_->SetSelection(0, -1);
  }
  if (page == ClockPage) {
    const bool date = date_->GetCheck() == BF_CHECKED, time = time_->GetCheck() == BF_CHECKED;
    const bool keeps = printerKeeps_->GetCheck() == BF_CHECKED;
    printerClockPicture_->ShowWindow(keeps ? SW_SHOW : SW_HIDE);
    clockPicture_->ShowWindow(keeps ? SW_HIDE : SW_SHOW);
    if (TWindow* notice = ChildWithId(HiddenStaticId))
      notice->ShowWindow(!keeps && clockPicture_->GetCount() == 0 && (date || time) ? SW_SHOW : SW_HIDE);
    // A printer-kept clock takes offsets only where its driver shows their fields.
    const bool offsets = !keeps || (ReadClockWord(Label()->GetVisor()) & 0x10);
    for (int id : {int{DaysId}, int{MonthsId}, int{YearsId}, int{DateStatic1Id}, int{DateStatic2Id},
                   int{DateStatic3Id}, int{DateStatic4Id}})
      if (TWindow* w = ChildWithId(id)) w->ShowWindow(date && offsets ? SW_SHOW : SW_HIDE);
    for (int id : {int{SecondsId}, int{MinutesId}, int{HoursId}, int{TimeStatic1Id}, 1604, 1605, int{TimeStatic4Id}})
      if (TWindow* w = ChildWithId(id)) w->ShowWindow(time && offsets ? SW_SHOW : SW_HIDE);
    // The samples follow the clock kind and picture chosen since the page was last shown.
    UpdateClockPreview();
  }
  UpdatePrinterSideCheck();
  ShowScriptPage(page == ScriptPage, Label(), barcode_);
  if (page == RfidPage && rfidAvailable_) {
    // A label whose tag is set up for the whole label fixes the tag type. The lists are filled
    // once: filling them again would put a placeholder over the text the user typed.
    tagType_->EnableWindow(!Label()->RfidUseTag);
    if (firstFill_ && !settingUp_) TagTypeChanged();
  }
  if (page == PromptPage)
    for (int id : {int{SourceCurrencyId}, int{TargetCurrencyId}, int{RoundingId}, int{CurrencyId}, 341, 342, 343})
      if (TWindow* w = ChildWithId(id)) w->ShowWindow(SW_HIDE);
}

void TBarcodeWizard::CBShowModeClicked() { StoreWizardShowMode(*this, ShowModeBit); }

unsigned TBarcodeWizard::GetHelpTopic() const {
  return SourcePageHelpTopic(TWizzard::GetHelpTopic(), GetCurrentPage());
}

TWizzardSection TBarcodeWizard::GetV3Controls(int page) const {
  // The page headers that differ from the base's: the clock page's words and picture follow the
  // clock kind; the general, database and RFID pages show pictures of their own.
  TWizzardSection header = TWizzard::GetV3Controls(page);
  if (page == GeneralPage) {
    header.picture = 1527;
  } else if (page == ClockPage) {
    const bool date = date_->GetCheck() == BF_CHECKED;
    header.title = date ? 1426 : 1428;
    header.text = date ? 1427 : 1429;
    header.picture = date ? 1525 : 1526;
  } else if (page == DatabasePage) {
    header.picture = 1564;
  } else if (page == RfidPage) {
    header.picture = 1592;
  }
  return header;
}

LRESULT TBarcodeWizard::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The unit edits tell their own change as a message of that number: it takes the row of the
  // control's number change.
  if (!PreviewSourceMessage(msg, wParam, lParam)) return 0;
  return TWizzard::HandleMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Finish

int TBarcodeWizard::EngineCheck(const std::u16string& text, const std::string& shownText) {
  TLabelBarServer* engine = barcode_->Engine();
  if (!engine) return 0;
  TAxisData ax(true), ay(false);
  SIZE size{};
  const int rc = engine->ProcessBarcode(Label()->PrinterScale, data_, text.data(), static_cast<int>(text.size()), ax,
                                        ay, size);
  if (rc == 0) return 0;
  if (rc == 22 || rc == 24 || rc < 20 || rc > 25) {
    char buffer[512] = {};
    TBarcodeData copy = data_;
    engine->GetAdvancedError(copy, text.data(), static_cast<int>(text.size()), buffer, sizeof buffer, 0);
    if (buffer[0]) ExtKadroError().Add(TKadroContents(std::string(buffer)), TKadroContents("Barcode Module"));
  }
  if (rc >= 20 && rc <= 25) ExtKadroError().AddEntry(15016, TKadroContents("Contents=" + shownText));
  ReportError(this, Msg::BarcodeCannotEncodeContents);
  return 1150;
}

bool TBarcodeWizard::CheckPages() {
  TBarcodeWizardXfer& b = xfer_;
  TLabel* label = Label();
  const bool gs1 = IsGs1Type(data_.Type);
  const bool rfid = !gs1 && b.Is(b.Variable) && b.Is(b.Rfid);
  data_.VariableData = (b.Is(b.Variable) || gs1) && !rfid;
  // A fixed value the printer puts into its own concatenation must stay fixed contents that the
  // chain takes.
  if (const int join = CheckPrinterJoinInput(*label, *barcode_, b); join != 0) {
    if (join == 1516) Refuse(fixed_, Msg::TextPartOfPrinterJoin);
    else Refuse(contents_, Msg::TextPrinterJoinsCannotTake);
    return false;
  }
  if (rfid && b.RfidText.empty()) {
    Refuse(rfidText_, Msg::TypeRFIDText);
    return false;
  }
  // The provider decides whether its set-up is complete: back to its page when it is not.
  if (!gs1 && b.Is(b.Variable) && b.Is(b.Script) && !b.Is(b.FixedText))
    if (TIKCPLib4Proxy* proxy = ScriptProvider()) {
      if (ScriptSetupReady(*proxy, label, barcode_) == 0) {
        SelectPage(SourcePage);
        NextClicked();
        return false;
      }
    }
  // The data of a GS1-128 barcode comes from its identifiers, not from the source pages.
  if (CheckNameAndSourceInput(label, *barcode_, b, !gs1) != 0) return false;
  if (!gs1 && b.Is(b.Variable) && b.Is(b.Counter)) {
    data_.VariableData = false;
    const std::string tested = b.Prefix.Narrow() + b.StartValue + b.Suffix.Narrow();
    if (EngineCheck(TKadroContents(tested).Wide(), DecodeSpecialChars(TKadroContents(tested), false).Narrow()) != 0)
      return false;
    data_.VariableData = true;
    if (b.Is(b.AskStart) && b.StartPrompt.empty()) {
      Refuse(startPrompt_, Msg::TypePrompt);
      return false;
    }
  }
  const bool clock = !gs1 && b.Is(b.Variable) && (b.Is(b.Date) || b.Is(b.Time));
  if (clock) {
    const bool keeps = b.Is(b.PrinterKeeps);
    if (ComboChoiceText(keeps ? b.PrinterClockPicture : b.ClockPicture).empty()) {
      Refuse(keeps ? static_cast<TWindow*>(printerClockPicture_) : clockPicture_, Msg::ChoosePicture);
      return false;
    }
    // The printer keeps a clock only in a barcode it draws itself: say so, at the type's button.
    if (keeps && (!data_.PrinterBarcode || data_.ForcePicture)) {
      ExtKadroError().AddEntry(15039, TKadroContents(""));
      Refuse(ChildWithId(DefineId), Msg::PrinterCannotKeepClockBecause);
      return false;
    }
  }
  if (!gs1 && b.Is(b.Variable) && b.Is(b.Counter) && b.Is(b.PrinterKeeps) && !CheckPrinterCounter()) return false;
  if (!gs1 && b.Is(b.Variable) && b.Is(b.Database) && ComboChoiceText(b.Field).empty()) {
    Refuse(field_, Msg::ChooseField);
    return false;
  }
  if (clock && b.Is(b.PrinterKeeps) && !CheckPrinterClock()) return false;
  if (gs1 && gs1_.RowCount() == 0) {
    ReportError(this, Msg::BarcodeCannotEncodeContents);
    return false;
  }
  if (rfid && ComboChoiceText(b.TagType).empty()) return false;
  if (!gs1 && !data_.VariableData) {
    // The engine tests what the barcode will show: the tag's text for an RFID identifier.
    const TKadroContents shown = rfid ? TKadroContents(b.RfidText) : b.Text;
    const TKadroContents decoded = DecodeSpecialChars(shown, false);
    if (EngineCheck(decoded.Wide(), shown.Narrow()) != 0) {
      if (rfid) rfidText_->SetFocus();
      return false;
    }
  }
  // Fixed contents that feed concatenations must fit the format of every object showing them.
  if (!gs1 && !FixedTextFitsJoins(*label, *barcode_, b)) {
    Refuse(contents_, Msg::TextDoesNotFitFormat);
    return false;
  }
  return true;
}

bool TBarcodeWizard::BuildGs1(NewSource& source) {
  TLabel* label = Label();
  // The outputs are numbered in the label's list but join it only when the finish commits.
  TVars scratch(label, false);
  for (TVar* v : label->Vars) scratch.Append(v);
  // A parked variable may come back with Undo: its number stays its own.
  for (TVar* v : label->Registry.Parked()) scratch.Append(v);
  const int id = NextFreeFunctionID(label->Functions);
  auto ean = std::make_unique<TEan128Operator>(label, id, &scratch, true);
  char name[64];
  std::snprintf(name, sizeof name, gs1_.SsccRequired ? "SSCC %d" : "Ean %d", id);
  ean->SetName(name);
  ean->LeftSeparator = gs1_.OpenBracket;
  ean->RightSeparator = gs1_.CloseBracket;
  int dataLength = 0, humanLength = 0;
  for (std::size_t i = 0; i < gs1_.RowCount(); ++i) {
    TAppIDData* row = gs1_.Row(i);
    if (!row->Variable && !row->Feed) continue;
    // Every row's own variable is copied: the rows and their variables go with the wizard. A
    // variable that feeds a row from elsewhere is the label's and is taken as it is.
    TVar* in = row->Feed;
    if (!in) {
      auto copy = std::make_unique<TPromptVar>(*row->Variable);
      copy->Label = label;
      copy->ID = NextFreeVarID(scratch, 0);
      if (const TAppID* ai = FindAppID(row->AppID)) copy->LongName = MakeUniqueVarName(scratch, ai->Description);
      in = copy.get();
      scratch.Add(in);
      source.vars.push_back(std::move(copy));
    }
    TEan128Operator::Entry entry;
    entry.VariableID = in->ID;
    entry.AppID = row->AppID;
    entry.Multiplier = row->Number;
    entry.AutoCalcs = row->CheckDigitComputed();
    ean->Entries.push_back(entry);
    ean->AddInput(in);
    const int length = FindAppID(row->AppID) ? in->Length : 10;
    dataLength += length;
    humanLength += length + (gs1_.OpenBracket ? 1 : 0) + (gs1_.CloseBracket ? 1 : 0);
  }
  ean->DataOutput->Length = dataLength;
  ean->TextOutput->Length = humanLength;
  ean->DataOutput->Value = TKadroContents(gs1_.DataText);
  ean->TextOutput->Value = TKadroContents(gs1_.HumanText);
  source.shown = ean->DataOutput;
  // The outputs belong to the new source until the label takes them.
  for (TVar* out : {ean->DataOutput, ean->TextOutput}) {
    scratch.Remove(out, false);
    source.vars.emplace_back(out);
  }
  scratch.Flush();
  source.gs1 = std::move(ean);
  return true;
}

bool TBarcodeWizard::BuildSource(NewSource& source) {
  TBarcodeWizardXfer& b = xfer_;
  TLabel* label = Label();
  if (IsGs1Type(data_.Type)) return BuildGs1(source);
  // The provider makes its own function and variable when it applies its set-up.
  if (!b.Is(b.Variable) || b.Is(b.Rfid) || b.Is(b.Script)) return true;
  if (b.Is(b.Database)) {
    TSeekOperator* lookup = Lookup();
    const std::string name = ComboChoiceText(b.Field);
    const int at = lookup ? lookup->FindFieldIndex(name) : -1;
    if (at < 0 || lookup->Fields[at].Variable == nullptr) return false;
    fieldName_ = name;
    // The field's variable belongs to its lookup function: it is shown, never made.
    source.shown = lookup->Fields[at].Variable;
    source.database = true;
    return true;
  }
  if (b.Is(b.Linked)) {
    TLinkedConcatenation made =
        MakeLinkedConcatenation(*label, NextFreeFunctionID(label->Functions), FreeVariableID(*label), b);
    source.shown = made.output.get();
    source.vars.push_back(std::move(made.output));
    source.conc = std::move(made.function);
    return true;
  }
  if (b.Is(b.Date) || b.Is(b.Time)) {
    const bool keeps = b.Is(b.PrinterKeeps);
    const std::string picture = ComboChoiceText(keeps ? b.PrinterClockPicture : b.ClockPicture);
    // A printer-kept clock takes its offsets only from a driver that applies them.
    const bool locked = keeps && !(ReadClockWord(label->GetVisor()) & 0x2);
    std::unique_ptr<TClockVar> clock = MakePageClock(label, FreeVariableID(*label), b, b.Is(b.Date), picture, locked);
    // The printer computes the clock when its driver can keep a clock in a barcode.
    if (keeps && (ReadClockWord(label->GetVisor()) & 0x18)) clock->InputType = VarPrinterClock;
    source.shown = clock.get();
    source.vars.push_back(std::move(clock));
    return true;
  }
  auto v = MakePageVariable(label, FreeVariableID(*label), b, b.Is(b.Counter));
  source.shown = v.get();
  source.vars.push_back(std::move(v));
  return true;
}

bool TBarcodeWizard::CanClose() {
  TransferData(TTransferDirection::Get);
  TBarcodeWizardXfer& b = xfer_;
  TLabel* label = Label();
  if (!label || !TWizzard::CanClose()) return false;
  // Every check that can refuse runs before the label changes.
  if (!CheckPages()) return false;
  const bool gs1 = IsGs1Type(data_.Type);
  NewSource source;
  if (!BuildSource(source)) {
    Refuse(field_, Msg::ChooseField);
    return false;
  }
  // The composed GS1-128 data must encode before the old function goes.
  if (source.gs1) {
    TKadroContents composed;
    source.gs1->GetOutputText(source.gs1->DataOutput->ID, composed);
    std::string data = composed.Narrow();
    // The function writes its data in code page 1252: it starts with FNC1 (0xBC), and another
    // FNC1 ends each identifier of varying length before the next. Every one is the engine's
    // FNC1; the message shows the data without them.
    std::u16string text;
    if (auto utf8 = kadro::platform::ConvertEncoding(data, "CP1252", "UTF-8")) text = kadro::platform::Utf8ToUtf16(*utf8);
    else text = TKadroContents(data).Wide();
    data.erase(std::remove(data.begin(), data.end(), '\xBC'), data.end());
    if (EngineCheck(text, data) != 0) return false;
  }
  // The object must take the new variable: tried on a copy before anything changes.
  // (A GS1-128 output is taken only once its function is in the label; nothing else refuses it.)
  if (source.shown && !source.gs1) {
    TBarcode probe(*barcode_);
    probe.Description = data_;
    probe.Variable = nullptr;
    if (!probe.LinkVariable(source.shown, false)) {
      ReportError(this, Msg::BarcodeCannotShowVariable);
      return false;
    }
    // The probe counted itself as a user of the variable.
    --source.shown->UseCount;
    probe.Variable = nullptr;
  }

  // A variable bound to RFID data blocks hands them to the new one, which must fit them. The
  // data output of a GS1-128 function goes with its function, so its blocks need a new
  // variable too.
  TRFIDTag& tag = label->GetRFIDTag();
  TVar* boundOld = barcode_->Variable != nullptr && barcode_->Variable != source.shown &&
                           tag.IsVariableUsed(barcode_->Variable)
                       ? barcode_->Variable
                       : nullptr;
  const bool oldGoesWithFunction = boundOld && gs1Flag_ && gs1Function_ && boundOld == gs1Function_->DataOutput;
  if (boundOld && ((source.shown == nullptr && oldGoesWithFunction) ||
                   (source.shown != nullptr && !tag.CheckVariableLength(source.shown, boundOld->ID)))) {
    ReportError(this, Msg::NewVariableDoesNotFitRfid);
    return false;
  }
  const int boundOldId = boundOld ? boundOld->ID : -1;

  // From here on nothing refuses: the object and the label change together.
  // Other objects join this barcode through its variable (or its hidden fixed value): those
  // joins follow the barcode to its new source. The old variable is kept aside until then, so
  // that no join is left reading nothing.
  TVar* const joined = barcode_->Variable ? barcode_->Variable : barcode_->SecondVariable;
  // Concatenations fed by this barcode remember which objects show their inputs, so that they
  // find this barcode again under its new source and name.
  const std::string formerName = barcode_->GetName();
  std::vector<TConcOperator*> relinked;
  for (TOperator* f : label->Functions.All()) {
    auto* conc = dynamic_cast<TConcOperator*>(f);
    if (conc == nullptr) continue;
    if ((barcode_->Variable && conc->HasInput(barcode_->Variable->ID)) ||
        (barcode_->SecondVariable && conc->HasInput(barcode_->SecondVariable->ID))) {
      const TVarObjectView view = barcode_->VariableView();
      conc->SaveObjectLinks(&view);
      relinked.push_back(conc);
    }
  }
  std::vector<TOperator*> joins;
  if (joined)
    for (TOperator* f : label->Functions.All())
      if (f != gs1Function_ && f->HasInput(joined->ID)) joins.push_back(f);
  // A variable the barcode no longer uses is parked, not freed: the properties command's undo
  // copy of the barcode still names it, and Undo brings it back under its own number.
  const auto dropVar = [&](TVar* v) { label->Registry.ParkVariable(v); };
  std::vector<TObject*> dataShowers, humanShowers;
  // Functions reading the old GS1-128 readable text (a join linked to its text object) follow it
  // to the new function's; those reading the data follow the barcode with the joins above.
  TVar* oldHuman = nullptr;
  std::vector<TOperator*> humanJoins;
  if (gs1Flag_ && gs1Function_) {
    TEan128Operator* old = gs1Function_;
    for (const auto& o : label->GetObjects()) {
      if (o == barcode_) continue;
      if (o->Variable && o->Variable == old->DataOutput) dataShowers.push_back(o);
      if (o->Variable && o->Variable == old->TextOutput && o != gs1Text_) humanShowers.push_back(o);
    }
    oldHuman = old->TextOutput;
    if (oldHuman != nullptr && oldHuman != joined)
      for (TOperator* f : label->Functions.All())
        if (f != old && f->HasInput(oldHuman->ID)) humanJoins.push_back(f);
    if (barcode_->Variable == old->DataOutput) {
      barcode_->Variable = nullptr;
      barcode_->VariableID = 0;
    }
    if (gs1Text_) {
      gs1Text_->Variable = nullptr;
      gs1Text_->VariableID = 0;
    }
    for (TObject* o : dataShowers) o->Variable = nullptr;
    for (TObject* o : humanShowers) o->Variable = nullptr;
    std::vector<TVar*> inputs(old->InVars.begin(), old->InVars.end());
    std::vector<TVar*> outputs(old->OutVars.begin(), old->OutVars.end());
    // Parked with its outputs and the inputs nothing else uses, as the variables are.
    label->Registry.ParkFunction(old);
    for (TVar* in : inputs)
      if (!in->IsUsed(true) && BarWizIsIn(label->Vars, in)) dropVar(in);
    if (oldGoesWithFunction) tag.ReplaceVariable(source.shown, boundOldId);
    for (TVar* out : outputs)
      if (BarWizIsIn(label->Vars, out)) dropVar(out);
    gs1Function_ = nullptr;
  }
  // The old variable leaves when the source is new, and with it an outside function that served
  // the barcode (the provider makes its own again when it applies its set-up).
  const bool script = !gs1 && b.Is(b.Variable) && b.Is(b.Script) && ScriptProvider() != nullptr;
  if (barcode_->Variable != nullptr && scriptWindow_.Provider() != nullptr) RemoveServingFunction(*label, *barcode_);
  if (TVar* old = barcode_->Variable; old && functionOutput_ && old->InputType == VarFunctionOutput) {
    // A concatenation made for this barcode goes with it, parked with its output.
    if (TOperator* f = BarWizSourceOf(label, old)) label->Registry.ParkFunction(f);
  }
  if (TVar* old = barcode_->Variable) {
    --old->UseCount;
    barcode_->Variable = nullptr;
    barcode_->VariableID = 0;
    if (old == boundOld && source.shown != nullptr) tag.ReplaceVariable(source.shown, boundOldId);
    // A variable that other objects or the tag still use stays in the label.
    if (old->InputType != VarDatabaseOutput && old->UseCount <= 0 && !tag.IsVariableUsed(old) &&
        BarWizIsIn(label->Vars, old))
      dropVar(old);
  }
  // A readable text that followed a GS1-128 barcode goes with its function.
  if (!gs1 && gs1Flag_ && gs1Text_) {
    label->RemoveObject(gs1Text_, true);
    gs1Text_ = nullptr;
    // The engine's own line, off while the text stood for it, comes back as the new type has it.
    if (data_.TextPosition == BarTextNone)
      if (const bc::BarcodeType* type = bc::FindType(data_.Type)) data_.TextPosition = type->textPosition;
  }
  barcode_->Description = data_;
  const bool rfid = !gs1 && b.Is(b.Variable) && b.Is(b.Rfid);
  if (script) {
    // The provider's set-up below gives the contents.
  } else if (!source.shown) {
    barcode_->Contents = rfid ? TKadroContents(b.RfidText) : DecodeSpecialChars(b.Text, false);
  } else {
    for (auto& v : source.vars) label->Vars.Add(v.release());
    if (source.gs1) label->Functions.Add(std::move(source.gs1));
    if (source.conc) {
      TConcOperator* conc = source.conc.get();
      for (uint32_t id : b.Links.ItemDatas)
        if (TVar* in = FindVarByID(label->Vars, static_cast<int>(id))) conc->AppendEntry(in);
      conc->AddOutput(source.shown);
      // Born with a placeholder length, the join's output takes the length of its inputs, or a
      // joined value (a GS1-128 readable text, say) would be cut to it on the view and in print.
      conc->UpdateOutputDefinition();
      label->Functions.Add(std::move(source.conc));
      // With the values shown in the design, the new join computes at once from its inputs.
      if (DeskTop.VariableViewMode == 1) label->PropagateVariable(conc, true, true);
    }
    barcode_->LinkVariable(source.shown, false);
    if (source.database) source.shown->Length = BarWizInt(b.FieldLength);
    if (TEan128Operator* ean = gs1 ? dynamic_cast<TEan128Operator*>(BarWizSourceOf(label, source.shown)) : nullptr) {
      for (TObject* o : dataShowers) o->LinkVariable(ean->DataOutput, false);
      for (TObject* o : humanShowers) o->LinkVariable(ean->TextOutput, false);
      if (oldHuman != nullptr && ean->TextOutput != nullptr && ean->TextOutput != oldHuman)
        for (TOperator* f : humanJoins) FollowJoin(*f, *oldHuman, *ean->TextOutput);
      // The outputs show the composed data (identifiers and FNC1 included), which the barcode
      // can encode; the samples of the GS1-128 wizard hold the values only.
      for (TVar* out : {ean->DataOutput, ean->TextOutput}) {
        TKadroContents composed;
        if (ean->GetOutputText(out->ID, composed) && !composed.IsEmpty()) out->Value = composed;
      }
      barcode_->Contents = ean->DataOutput->Value;
      try {
        barcode_->RecalcContents();
      } catch (const xmsg&) {
        // Checked before: the engine took this data. The design view shows what it can.
      }
      gs1Function_ = ean;
      gs1Flag_ = true;
    } else {
      TVar* v = source.shown;
      v->Prefix = b.Prefix;
      v->Suffix = b.Suffix;
      // A value the barcode's format refuses is shown as it is: the engine says what it can draw.
      ShowComputedValue(*label, *barcode_, *v, false);
    }
  }
  barcode_->PrinterSideVariable =
      b.Is(b.Variable) && b.Is(b.Counter) && b.Is(b.PrinterKeeps) && (VariableCaps() & 1) && !gs1;
  barcode_->Name = b.ObjectName;
  // The value a source computes (a database field, a prompted default) reaches the engine only
  // now: a value the barcode cannot encode is refused as typed contents are. (GS1-128 data was
  // checked above; a value still to come is checked when it is set.)
  if (source.shown && !gs1 && !script && !barcode_->Contents.IsEmpty())
    if (TLabelBarServer* engine = barcode_->Engine()) {
      const std::u16string text = barcode_->Contents.Wide();
      TBarcodeData copy = data_;
      TAxisData ax(true), ay(false);
      SIZE size{};
      if (engine->ProcessBarcode(label->PrinterScale, copy, text.data(), static_cast<int>(text.size()), ax, ay,
                                 size) != 0) {
        ReportError(this, Msg::BarcodeCannotEncodeContents);
        return false;
      }
    }
  barcode_->Status = b.Is(b.Status) ? StatusHidden : StatusNormal;

  // The readable text of a GS1-128 barcode (the EAN-14 types carry their own, and so does a
  // barcode whose readable line prints as a text object of its own: a second would print the
  // line twice, and one made before goes).
  const bool ownReadableText = data_.SeparateText && data_.TextPosition != BarTextNone;
  if (ownReadableText && gs1Text_) {
    label->RemoveObject(gs1Text_, true);
    gs1Text_ = nullptr;
  }
  if (gs1Function_ && gs1 && !ownReadableText && data_.Type != bc::TypeEan14 &&
      data_.Type != bc::TypeGs1_128Unchecked) {
    TVar* human = gs1Function_->TextOutput;
    // The text object is the barcode's readable line: the engine's own would print it twice. The
    // text takes the sizes the engine gave its line.
    const int32_t lineSizeX = data_.TextSizeX, lineSizeY = data_.TextSizeY;
    if (data_.TextPosition != BarTextNone) {
      data_.TextPosition = BarTextNone;
      barcode_->Description.TextPosition = BarTextNone;
      try {
        barcode_->RecalcContents();
      } catch (const xmsg&) {
        // Checked before: the engine took this data.
      }
    }
    if (gs1Text_) {
      gs1Text_->LinkVariable(human, false);
      gs1Text_->SetContents(human->Value, -1, -1);
    } else {
      auto text = std::make_unique<TText>(label, label->NewObjectId(), barcode_->Rect.left,
                                          barcode_->Rect.top + barcode_->Height());
      text->ResizeFlag = 255;
      text->SetupUnits();
      text->ApplyDefaults();
      // A clock the printer keeps reaches the readable line only in a font of the printer: the
      // text takes the printer font the text bar last offered.
      const auto& preferred = DeskTop.DefaultPrinterFont;
      const bool printerClock = std::any_of(gs1Function_->InVars.begin(), gs1Function_->InVars.end(),
                                            [](const TVar* in) { return in && in->InputType == VarPrinterClock; });
      const bool printerFont = printerClock && !preferred.Face.empty() && preferred.Data != 0;
      if (!printerFont && !data_.TextFont.Face.empty()) {
        // Otherwise the text is set in the face of the engine's own readable line.
        const std::string face = data_.TextFont.Face.substr(0, sizeof text->Font.lfFaceName - 1);
        for (char* target : {text->Font.lfFaceName, text->ChosenFont.lfFaceName}) {
          std::memset(target, 0, sizeof text->Font.lfFaceName);
          std::memcpy(target, face.data(), face.size());
        }
      }
      if (printerFont) {
        const std::size_t packedLength = (preferred.Data >> 8) & 0xFF;
        std::string face = preferred.Face.substr(0, packedLength ? packedLength : std::string::npos);
        face = face.substr(0, std::min<std::size_t>(51, sizeof text->Font.lfFaceName - 1));
        for (char* target : {text->Font.lfFaceName, text->ChosenFont.lfFaceName}) {
          std::memset(target, 0, sizeof text->Font.lfFaceName);
          std::memcpy(target, face.data(), face.size());
        }
        text->Font.lfCharSet = static_cast<BYTE>(
            DeskTop.ShowCodepages || (preferred.Data & 0x20000) ? (preferred.Data & 0xFF) : 1);
        text->Font.lfPitchAndFamily = 0;
        text->RecalcContents();
        label->UpdateObjects();
      }
      // The text is as large as the engine's own readable line: its sizes in printer dots, at
      // 720 dots per inch as text fonts are kept.
      const int dpiX = label->GetResX(), dpiY = label->GetResY();
      if (dpiX > 0 && dpiY > 0 && lineSizeY != 0) {
        text->SetPtSizeY(std::abs(lineSizeY) * 720 / dpiY);
        // A width of 0 keeps the face's own proportions, as the engine draws its line.
        text->SetPtSizeX(std::abs(lineSizeX) * 720 / dpiX);
        text->RecalcContents();
      }
      text->LinkVariable(human, false);
      text->SetContents(human->Value, -1, -1);
      text->RecalcLayout();
      if (text->Width() < barcode_->Width()) {
        const long dx = (barcode_->Width() - text->Width()) / 2;
        text->Rect.left += dx;
        text->Rect.right += dx;
      }
      // Below a barcode at the label's foot the text would print nowhere: it goes above it.
      const long height = text->Rect.bottom - text->Rect.top;
      if (text->Rect.bottom > label->GetSettings().LabelSizeY && barcode_->Rect.top - height >= 0) {
        text->Rect.top = barcode_->Rect.top - height;
        text->Rect.bottom = barcode_->Rect.top;
      }
      text->ViewState = ViewSelected;
      // A label file names an object with a variable after it: so does the finish, and the label
      // reads back as it was written.
      text->Name = human->LongName;
      gs1Text_ = static_cast<TText*>(label->AddObject(std::move(text), false));
    }
  }

  // The provider applies its set-up (which may make its function and variable); the barcode
  // shows what stands for it.
  if (script)
    if (TIKCPLib4Proxy* proxy = ScriptProvider()) {
      std::u16string shown;
      const bool applied = ApplyScriptSource(*label, *barcode_, *scriptWindow_.Provider(), *proxy, shown);
      if (barcode_->Variable != nullptr) barcode_->Variable->LongName = barcode_->Name;
      if (applied) barcode_->Contents = TKadroContents(shown);
    }

  // Exactly one of a shown variable and a hidden fixed value.
  if (barcode_->Variable != nullptr && barcode_->SecondVariable != nullptr) {
    TVar* hidden = barcode_->SecondVariable;
    barcode_->SecondVariable = nullptr;
    if (BarWizIsIn(label->Vars, hidden)) dropVar(hidden);
  } else if (barcode_->Variable == nullptr && barcode_->SecondVariable == nullptr) {
    auto fixed = MakeFixedValueVariable(label, *barcode_, FreeVariableID(*label));
    barcode_->SecondVariable = fixed.get();
    label->Vars.Add(fixed.release());
  } else if (auto* hidden = dynamic_cast<TPromptVar*>(barcode_->SecondVariable)) {
    RefreshFixedValueVariable(*hidden, *barcode_);
  }
  // A binding of no length takes the whole field.
  if (rfid && rfidLength_ == 0)
    rfidLength_ = label->GetVisor().GetTagMemorySize(static_cast<int>(ComboChoiceItem(b.TagType)),
                                                     static_cast<int32_t>(ComboChoiceItem(b.TagSubtype)));
  StoreRfidBinding(*label, *barcode_, b, rfid, *rfidPrinter_);
  if (TVar* now = barcode_->Variable ? barcode_->Variable : barcode_->SecondVariable; now && now != joined)
    for (TOperator* f : joins) FollowJoin(*f, *joined, *now);
  // With the GS1-128 gone, a join that read its readable text reads what the barcode shows now.
  if (TVar* now = barcode_->Variable ? barcode_->Variable : barcode_->SecondVariable;
      now && oldHuman != nullptr && gs1Function_ == nullptr && now != oldHuman)
    for (TOperator* f : humanJoins) FollowJoin(*f, *oldHuman, *now);
  // What the barcode feeds shows its new value: the functions that read it compute again, the
  // concatenations find their objects again, and the dependants follow.
  const bool showValues = DeskTop.VariableViewMode == 1;
  auto refreshConsumers = [&] {
    if (!showValues) return;
    TVar* human = gs1Function_ != nullptr ? gs1Function_->TextOutput : nullptr;
    for (TVar* v : {barcode_->Variable, barcode_->SecondVariable, human})
      if (v != nullptr)
        for (TVarFunction* f : std::vector<TVarFunction*>(v->Consumers)) label->PropagateVariable(AsOperator(f), true, true);
  };
  refreshConsumers();
  const TVarObjectView rebuilt = barcode_->VariableView();
  for (TConcOperator* conc : relinked) conc->RestoreObjectLinks(&rebuilt, formerName);
  if (TVar* v = barcode_->Variable ? barcode_->Variable : barcode_->SecondVariable) v->UpdateDependantOperators();
  refreshConsumers();
  NameVariableAfterObject(*barcode_);
  return true;
}

// --- launcher ---

void InstallBarcodeWizardHook() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.BarcodeWizard = [](TLabel& label, TObject& object, bool flag) {
    auto* barcode = dynamic_cast<TBarcode*>(&object);
    if (barcode == nullptr) return static_cast<int>(IDCANCEL);
    // A barcode just drawn is not yet among the label's objects and has no data of its own; the
    // flag then asks for the source pages, else for the engine's definition dialog.
    const bool creation = std::none_of(label.GetObjects().begin(), label.GetObjects().end(),
                                       [&](TObject* o) { return o == barcode; }) &&
                          barcode->Variable == nullptr && barcode->SecondVariable == nullptr &&
                          barcode->Contents.IsEmpty();
    TApplication* app = TApplication::Current();
    TBarcodeWizard wizard(app ? app->GetMainWindow() : nullptr, barcode, creation && flag, !creation && flag, nullptr);
    return wizard.Execute();
  };
  SetLabelEditorHooks(std::move(hooks));
}
