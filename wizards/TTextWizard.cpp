#include "wizards/TTextWizard.h"

#include "wizards/RfidBindingEdit.h"

#include "wizards/TDBSelDialog.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include "functions/ExternalProviderInit.h"
#include "services/TIO.h"
#include "rfid/TRFIDTag.h"
#include "functions/TConcOperator.h"
#include "functions/TExternalOperator.h"
#include "functions/TIKCPLib4Proxy.h"
#include "functions/TEuroOperator.h"
#include "functions/TOperator.h"
#include "database/TSeekOperator.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "platform/framework/TXOwl.h"
#include "platform/framework/EditStyles.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMenu.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TExactComboBox.h"
#include "designwin/TKadroEdit.h"
#include "platform/toolbars/KBarsFontDialog.h"
#include "printer/DriverFonts.h"
#include "printer/TKadroPrintDC.h"
#include "services/CurrencyTable.h"
#include "services/ErrorReport.h"
#include "services/TExternalOpProvider.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFPPicture.h"
#include "variables/TFormat.h"
#include "variables/TIntlFormat.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/VarText.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "wizards/TSourcePageControls.h"
#include "wizards/TWizardFocusEdit.h"
#include "printer/TSVisor.h"
#include "wizards/TLinkedObjectsPage.h"
#include "wizards/TextSourceHelpers.h"
#include "wizards/WizardShowMode.h"
#include "variables/TVarLabelLink.h"
#include "services/MessageIds.h"

using namespace textwiz;

namespace {

constexpr const char* kTextWizRoundings[] = {"0.01", "0.05", "0.10", "0.25", "0.50", "1", "5", "10"};
constexpr int kTextWizLineLimit = 255;
constexpr unsigned kTextWizCaption = 1205, kTextWizComputedText = 1211;

struct TextWizPageRow {
  const char* name;
  unsigned help;
  int flag;
  unsigned title, text;
};
constexpr TextWizPageRow kTextWizPages[TTextWizard::PageCount] = {
    {"IDSEC_TEXTOBJ_GENERAL", 7541, 0, 1480, 1481},
    {"IDSEC_TW_VARSEL", 7544, 0, 1484, 1485},
    {"IDSEC_TW_PROMPT", 7542, 0, 1486, 1487},
    {"IDSEC_TW_WIZ_COUNTER", 7523, 1, 1488, 1489},
    {"IDSEC_TW_WIZ_COUNTER_ADVANCED", 7523, 1, 1488, 1489},
    {"IDSEC_TW_DATETIME", 7850, 1, 1490, 1491},
    {"IDSEC_TW_DATABASE", 8021, 1, 1492, 1493},
    {"IDSEC_TW_LINKED", 8021, 1, 1497, 1496},
    {"IDSEC_TW_WIZ_RFID_UNIQUE", 8021, 1, 1509, 1510},
    {"IDSEC_TW_WIZ_VBSCRIPT", 8021, 1, 1511, 1512},
    {"IDSEC_TW_ADVANCED", 8021, 0, 1500, 1501},
};

// The pictures beside the pages, one for each page in page order; the date, time, database and
// RFID pages take the spare ones their headers name (GetV3Controls).
constexpr unsigned kTextWizPictures[12] = {1521, 1522, 1524, 1523, 1523, 1525, 1526, 1564, 1527, 1591, 1592, 1593};
constexpr size_t kTextWizDatePicture = 5, kTextWizTimePicture = 6, kTextWizDatabasePicture = 7,
                 kTextWizRfidPicture = 10;
// The clock page is headed by the kind of clock chosen: title and text.
constexpr unsigned kTextWizDateTitle = 1426, kTextWizDateText = 1427, kTextWizTimeTitle = 1428,
                   kTextWizTimeText = 1429;

bool TextWizChecked(uint16_t state) { return state == BF_CHECKED; }
uint16_t TextWizState(bool on) { return on ? BF_CHECKED : BF_UNCHECKED; }

int TextWizInt(double v) { return static_cast<int>(std::lround(v)); }

std::string TextWizCut(const std::string& text, size_t limit) {
  return text.size() > limit ? CutUtf8Characters(text, static_cast<int>(limit)) : text;
}

void TextWizAddItem(TComboBoxData& d, const std::string& text, uint32_t data) {
  d.Strings.push_back(text);
  d.ItemDatas.push_back(data);
}

void TextWizFill(TComboBoxData& d, const std::vector<std::string>& items) {
  d.Clear();
  for (const std::string& s : items) d.AddString(s);
}

TOperator* TextWizSourceOf(TLabel* label, const TVar* var) {
  if (label == nullptr || var == nullptr) return nullptr;
  for (TOperator* f : label->Functions.All())
    if (f->HasOutput(var->ID)) return f;
  return nullptr;
}



constexpr int kTextWizConcatKind = 1, kTextWizEuroKind = 8;

// The clock list shows the variable's own picture chosen, added when the list lacks it.
void TextWizSelectPicture(TComboBoxData& d, const TVar& var) {
  const std::string out = var.GetOutputPicture() ? var.GetOutputPicture()->GetText() : std::string();
  auto it = std::find(d.Strings.begin(), d.Strings.end(), out);
  if (it == d.Strings.end() && !out.empty()) {
    d.AddString(out);
    it = d.Strings.end() - 1;
  }
  if (it != d.Strings.end()) d.Select(static_cast<int>(it - d.Strings.begin()));
}

}  // namespace

// --- tables and construction ---

std::vector<TWizzardCategory> TTextWizard::Categories(bool fromCreation) {
  std::vector<TWizzardCategory> pages;
  for (const TextWizPageRow& row : kTextWizPages) {
    TWizzardCategory c{row.name, row.title, row.help, row.flag};
    pages.push_back(c);
  }
  if (fromCreation) pages[AdvancedPage].help = 7544;
  return pages;
}

std::vector<TWizzardSection> TTextWizard::Sections() {
  std::vector<TWizzardSection> sections;
  for (size_t page = 0; page < std::size(kTextWizPages); ++page) {
    const TextWizPageRow& row = kTextWizPages[page];
    sections.push_back({row.title, row.text, row.help, kTextWizPictures[page]});
  }
  return sections;
}

int& TTextWizard::PresetSource() {
  // The design window's data-source tools set it; the wizard reads it and sets the RFID case.
  return kadroView::NextObjectSource;
}

DEFINE_RESPONSE_TABLE1(TTextWizard, TWizzard)
EV_CHILD_NOTIFY(textwiz::FontButtonId, BN_CLICKED, FontClicked),
EV_CHILD_NOTIFY(textwiz::CounterId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::PromptedId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::DateId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::TimeId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::LinkedId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::RfidId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::ScriptId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::DatabaseId, BN_CLICKED, SourceKindClicked),
EV_CHILD_NOTIFY(textwiz::VariableId, BN_CLICKED, TextModeClicked),
EV_CHILD_NOTIFY(textwiz::FixedTextId, BN_CLICKED, TextModeClicked),
EV_CHILD_NOTIFY(textwiz::AskStartId, BN_CLICKED, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::StartValueId, textwiz::EditKillFocus, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::CounterLengthId, textwiz::EditKillFocus, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::CounterLengthId, textwiz::NumberChanged, CounterLengthChanged),
EV_CHILD_NOTIFY(textwiz::UpId, BN_CLICKED, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::DownId, BN_CLICKED, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::StepId, textwiz::EditKillFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::StepId, textwiz::NumberChanged, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::LabelsPerValueId, textwiz::EditKillFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::LabelsPerValueId, textwiz::NumberChanged, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::CounterPreviewId, textwiz::EditSetFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::CounterPreview2Id, textwiz::EditSetFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::RollOverValueId, textwiz::EditKillFocus, UpdateCounterPreview),
EV_CHILD_NOTIFY(textwiz::RollOverId, BN_CLICKED, RollOverClicked),
EV_CHILD_NOTIFY(textwiz::Format0Id, BN_CLICKED, InputKindClicked),
EV_CHILD_NOTIFY(textwiz::Format1Id, BN_CLICKED, InputKindClicked),
EV_CHILD_NOTIFY(textwiz::Format2Id, BN_CLICKED, InputKindClicked),
EV_CHILD_NOTIFY(textwiz::CurrencyId, BN_CLICKED, InputKindClicked),
EV_CHILD_NOTIFY(textwiz::ClockPictureId, CBN_SELCHANGE, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::ClockPictureId, textwiz::ComboKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::PrinterClockPictureId, CBN_SELCHANGE, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::DaysId, textwiz::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::DaysId, textwiz::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MonthsId, textwiz::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MonthsId, textwiz::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::YearsId, textwiz::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::YearsId, textwiz::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::SecondsId, textwiz::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::SecondsId, textwiz::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MinutesId, textwiz::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::MinutesId, textwiz::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::HoursId, textwiz::EditKillFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::HoursId, textwiz::NumberChanged, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::ClockSampleId, textwiz::EditSetFocus, UpdateClockPreview),
EV_CHILD_NOTIFY(textwiz::PrinterKeepsId, BN_CLICKED, PrinterKeepsClicked),
EV_CHILD_NOTIFY(textwiz::DatabaseButtonId, BN_CLICKED, DatabaseClicked),
EV_CHILD_NOTIFY(textwiz::FieldId, CBN_SELCHANGE, FieldSelected),
EV_CHILD_NOTIFY(textwiz::FieldLengthId, textwiz::EditKillFocus, FieldLengthChanged),
EV_CHILD_NOTIFY(textwiz::FieldLengthId, textwiz::NumberChanged, FieldLengthChanged),
EV_CHILD_NOTIFY(textwiz::LinksId, LBN_SELCHANGE, UpdateLinkButtons),
EV_CHILD_NOTIFY(textwiz::LinkableId, CBN_SELCHANGE, UpdateAddButton),
EV_CHILD_NOTIFY(textwiz::LinkAddId, BN_CLICKED, AddLink),
EV_CHILD_NOTIFY(textwiz::LinkRemoveId, BN_CLICKED, RemoveLink),
EV_CHILD_NOTIFY(textwiz::LinkUpId, BN_CLICKED, MoveLinkUp),
EV_CHILD_NOTIFY(textwiz::LinkDownId, BN_CLICKED, MoveLinkDown),
EV_CHILD_NOTIFY(textwiz::NoSeparatorId, BN_CLICKED, SeparatorClicked),
EV_CHILD_NOTIFY(textwiz::NewLineId, BN_CLICKED, SeparatorClicked),
EV_CHILD_NOTIFY(textwiz::OwnSeparatorId, BN_CLICKED, SeparatorClicked),
EV_CHILD_NOTIFY(textwiz::TagTypeId, CBN_SELCHANGE, TagTypeSelected),
EV_CHILD_NOTIFY(textwiz::TagSubtypeId, CBN_SELCHANGE, TagSubtypeSelected),
EV_CHILD_NOTIFY(textwiz::RfidSettingsId, BN_CLICKED, RfidSettingsClicked),
EV_CHILD_NOTIFY(textwiz::RfidBindingId, BN_CLICKED, RfidBindingClicked),
EV_CHILD_NOTIFY(textwiz::SpecialCharsId, BN_CLICKED, SpecialCharsClicked),
END_RESPONSE_TABLE;

TTextWizard::TTextWizard(TWindow* parent, TText* text, bool preset, bool fromCreation, TModule* module)
    : TWizzard(parent, Categories(fromCreation), Sections(), FrameTemplate, module, 0),
      TSourcePageSet(this),
      text_(text),
      preset_(preset),
      rfidPrinter_(std::make_unique<TRFIDPrinterSettings>(nullptr)) {
  TTextWizardXfer& b = xfer_;
  const TSourcePageControls make(this);
  // Radio buttons made one after another form one group; the record binds each control to its
  // own field.
  MakeSourceHead(b);
  fontText_ = make.Edit(FontTextId, &b.FontText);
  fontButton_ = new TButton(this, FontButtonId);
  specialChars_ = new TButton(this, SpecialCharsId);
  fixedText_ = make.Radio(FixedTextId, &b.FixedText);
  variable_ = make.Radio(VariableId, &b.Variable);
  inverse_ = make.Check(InverseId, &b.Inverse);
  MakeSourcePages(b, ObjectNameId, &b);
  for (int i = 0; i < 4; ++i) timeStatics_[i] = new TStatic(this, TimeStatic1Id + i);
  font_ = text_->Font;
  pointSize_ = text_->PtSizeY;
  color_ = text_->Color;
  valueFormat_ = text_->Format;
  // The RFID page is filled the first time only when the driver offers tag types.
  firstFill_ = false;
  SetHelpContext(kTextWizPages[0].help);
  ApplyWizardShowMode(*this, ShowModeBit);
}

TTextWizard::~TTextWizard() = default;

TLabel* TTextWizard::Label() const { return AsLabel(text_->Label); }

// --- navigation ---

int TTextWizard::GetNextPage(int page) { return NextSourcePage(*this, page); }

bool TTextWizard::CanGoNext() {
  const int page = GetCurrentPage();
  if (page == GeneralPage) return TextWizChecked(variable_->GetCheck());
  if (page == RfidPage || page >= AdvancedPage) return false;
  return page < GetPageCount() - 1;
}

unsigned TTextWizard::GetHelpTopic() const {
  const int page = GetCurrentPage();
  return SourcePageHelpTopic(GetCategory(page).help, page);
}

void TTextWizard::CBShowModeClicked() { StoreWizardShowMode(*this, ShowModeBit); }

TWizzardSection TTextWizard::GetV3Controls(int page) const {
  TWizzardSection header = TWizzard::GetV3Controls(page);
  if (page == ClockPage) {
    const bool date = TextWizChecked(date_->GetCheck());
    header.title = date ? kTextWizDateTitle : kTextWizTimeTitle;
    header.text = date ? kTextWizDateText : kTextWizTimeText;
    header.picture = kTextWizPictures[date ? kTextWizDatePicture : kTextWizTimePicture];
  } else if (page == DatabasePage) {
    header.picture = kTextWizPictures[kTextWizDatabasePicture];
  } else if (page == RfidPage) {
    header.picture = kTextWizPictures[kTextWizRfidPicture];
  }
  return header;
}

uint16_t TTextWizard::ClockCaps() const {
  TLabel* label = Label();
  return label ? static_cast<uint16_t>(ReadClockWord(label->GetVisor())) : 0;
}

TExactComboBox* TTextWizard::ClockComboInUse() const {
  return TextWizChecked(printerKeeps_->GetCheck()) ? printerClockPicture_ : clockPicture_;
}

TComboBoxData& TTextWizard::ClockDataInUse() {
  return TextWizChecked(xfer_.PrinterKeeps) ? xfer_.PrinterClockPicture : xfer_.ClockPicture;
}

void TTextWizard::ShowClockControls() {
  const bool keeps = TextWizChecked(printerKeeps_->GetCheck());
  const bool onPage = GetCurrentPage() == ClockPage;
  printerClockPicture_->ShowWindow(onPage && keeps ? SW_SHOW : SW_HIDE);
  clockPicture_->ShowWindow(onPage && !keeps ? SW_SHOW : SW_HIDE);
}

void TTextWizard::ChangeProperty() {
  TWizzard::ChangeProperty();
  if (!IsWindow()) return;
  hiddenStatic_->ShowWindow(SW_HIDE);
  HideCheckBoxes(false, true);
  const int page = GetCurrentPage();
  // The clock page's header names the kind of clock chosen.
  ShowHeader();
  ShowScriptPage(page == ScriptPage, Label(), text_);
  // A start value is selected, ready to be typed over.
  if (page == CounterPage && !startValue_->GetText().empty()) startValue_->SetSelection(0, -1);
  if (page == ClockPage) {
    ShowClockControls();
    TExactComboBox* pictures = ClockComboInUse();
    if (!pictures->GetCaption().empty()) pictures->SetEditSelection(0, -1);
    const bool keeps = TextWizChecked(printerKeeps_->GetCheck());
    const bool date = TextWizChecked(date_->GetCheck()), time = TextWizChecked(time_->GetCheck());
    const bool offsetsFree = !(keeps && !(ClockCaps() & 2));
    for (TWindow* w : {static_cast<TWindow*>(days_), static_cast<TWindow*>(months_), static_cast<TWindow*>(years_)}) {
      w->ShowWindow(date ? SW_SHOW : SW_HIDE);
      w->EnableWindow(offsetsFree);
    }
    for (TStatic* s : dateStatics_) s->ShowWindow(date ? SW_SHOW : SW_HIDE);
    for (TWindow* w : {static_cast<TWindow*>(seconds_), static_cast<TWindow*>(minutes_), static_cast<TWindow*>(hours_)}) {
      w->ShowWindow(time ? SW_SHOW : SW_HIDE);
      w->EnableWindow(offsetsFree);
    }
    for (TStatic* s : timeStatics_) s->ShowWindow(time ? SW_SHOW : SW_HIDE);
    // The sample follows the picture and the offsets the page shows.
    UpdateClockPreview();
  }
  if (page == PromptPage) {
    const bool cur = TextWizChecked(currency_->GetCheck());
    for (TComboBox* c : {sourceCurrency_, targetCurrency_, rounding_}) c->EnableWindow(cur);
  }
  printerKeeps_->ShowWindow(SW_HIDE);
  const bool canKeep = CanPrinterKeepVariable();
  if (page == CounterDetailsPage && canKeep) printerKeeps_->ShowWindow(SW_SHOW);
  if (page == ClockPage && (ClockCaps() & 3) != 0 &&
      (TextWizChecked(date_->GetCheck()) || TextWizChecked(time_->GetCheck())) && text_->PrinterFont)
    printerKeeps_->ShowWindow(SW_SHOW);
  if (page == RfidPage && Label() != nullptr) {
    tagType_->EnableWindow(!Label()->RfidUseTag);
    // The set-up fills the tag lists itself from the object, once they are there.
    if (setUp_) TagTypeSelected();
  }
}

// --- printer checks ---

bool TTextWizard::CanPrinterKeepVariable() {
  printerCaps_ = 0;
  TLabel* label = Label();
  if (label == nullptr || !label->GetVisor().HasDriverData()) return false;
  // After a font change the question is asked of a copy in the new font.
  std::unique_ptr<TText> copy;
  TText* asked = text_;
  if (fontChanged_) {
    copy = std::make_unique<TText>(*text_);
    CopyLogFont(copy->Font, font_);
    copy->PtSizeY = pointSize_;
    copy->RecalcContents();
    asked = copy.get();
  }
  const bool printerFont = asked->PrinterFont || (asked->DriverFontFlags2 & 1) != 0;
  printerCaps_ = static_cast<uint16_t>(asked->DriverFontFlags);
  if (asked->PrepareDriverData(false) == 0) return false;
  if (TextWizChecked(counter_->GetCheck()) && !CounterMayStayWithPrinter(label, text_->Variable, printerCaps_))
    return false;
  const PrinterCounterCaps caps = ReadCounterCaps(label->GetVisor());
  const int length = TextWizInt(counterLength_->GetValue());
  const bool base = (printerCaps_ & 1) != 0 && length <= caps.maxDigits && printerFont;
  if (TextWizChecked(counter_->GetCheck()))
    return base && caps.kind != 0 && TextWizChecked(format1_->GetCheck());
  return base;
}

// --- handlers ---

void TTextWizard::SpecialCharsClicked() {
  // The edit's own menu: the characters its validator lets in, put in at the caret.
  contents_->PopupSpecialChars(ChildWithId(SpecialCharsId));
}

// The text is edited in the object's own face, at its size on the screen; Hebrew and Arabic
// texts keep to the right and read from it.
void TTextWizard::ShowFontInText() {
  const int pixels = std::max(8, pointSize_ * 96 / 720);
  contents_->SetWindowFont(font_.lfFaceName, -pixels, font_.lfWeight, false);
  const DWORD fromRight = WS_EX_RIGHT | WS_EX_RTLREADING;
  const bool rtl = font_.lfCharSet == 177 || font_.lfCharSet == 178;
  contents_->Attr.ExStyle = rtl ? contents_->Attr.ExStyle | fromRight : contents_->Attr.ExStyle & ~fromRight;
  // A change of style tells the window's back end to show both.
  contents_->ModifyStyle(0, 0);
}

void TTextWizard::FontClicked() {
  TLabel* label = Label();
  KBarsFontData data;
  data.Flags = 0x10042;
  CopyLogFont(data.Font, font_);
  data.PointSize = pointSize_;
  data.Color = color_;
  std::unique_ptr<TKadroPrintDC> dc;
  if (label != nullptr) {
    dc = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    if (dc->IsValid()) data.PrinterDC = dc.get();
  }
  if (KBarsSelectFontDialog(GetModule(), this, data) != IDOK) return;
  TransferData(TTransferDirection::Get);
  font_ = data.Font;
  color_ = data.Color;
  fontChanged_ = true;
  pointSize_ = std::max(10, data.PointSize);
  TText copy(*text_);
  CopyLogFont(copy.Font, font_);
  copy.PtSizeY = pointSize_;
  copy.RecalcContents();
  // A printer font with a list of sizes keeps a size of the same whole points, else takes the
  // first of its sizes that reaches the wanted one (its largest when none does).
  if (copy.FontKind != TText::ScalablePrinterFont && copy.FontKind != TText::WindowsFont && label != nullptr &&
      data.PrinterDC != nullptr) {
    LOGFONT lf = font_;
    DriverFontInfo info;
    label->GetVisor().CreateDriverFont(*data.PrinterDC, lf, info, nullptr, 0, pointSize_);
    const int dpi = std::max(1, data.PrinterDC->GetDeviceCaps(LOGPIXELSY));
    std::vector<int> sizes;
    for (int32_t dots : info.Heights) sizes.push_back(static_cast<int>(std::lround(dots * 720.0 / dpi)));
    pointSize_ = SnapFontSize(pointSize_, sizes);
    copy.PtSizeY = pointSize_;
  }
  char text[320];
  std::snprintf(text, sizeof text, "%s %.1f Pt", font_.lfFaceName, pointSize_ * 0.1);
  fontText_->SetText(text);
  if (!computedMode_) ShowFontInText();
  valueFormat_ = copy.Format;
  // Fixed text keeps only what the new font's format takes, and its line breaks.
  if (valueFormat_ != nullptr && !TextWizChecked(variable_->GetCheck())) {
    const std::u16string was = DecodeSpecialChars(contents_->GetContents(), false).Wide();
    std::u16string kept;
    const TFormat* format = valueFormat_;
    if (KeepFormatCharacters(was, [format](char16_t c) { return format->Accepts(c); }, kept)) {
      contents_->SetContents(EncodeSpecialChars(TKadroContents(kept), false, false));
      ReportError(this, Msg::CharactersOutsideFormatRemoved);
    }
  }
  const bool inverseOk = copy.FontKind == TText::WindowsFont ||
                         (label != nullptr && (ReadInfoBlock6Value(label->GetVisor()) & 8) != 0);
  if (!inverseOk) inverse_->Uncheck();
  inverse_->EnableWindow(inverseOk);
  UpdateTextValidator();
  if (TextWizChecked(printerKeeps_->GetCheck()) && !CanPrinterKeepVariable()) {
    printerKeeps_->Uncheck();
    xfer_.PrinterKeeps = 0;
  }
}

void TTextWizard::FillClockPictures(bool date) {
  TComboBoxData& d = ClockDataInUse();
  TPictureCombo items;
  std::unique_ptr<TPicture> picture;
  if (date) picture = std::make_unique<TDatePicture>();
  else picture = std::make_unique<TTimePicture>();
  picture->FillPictureCombo(items, TextWizChecked(xfer_.PrinterKeeps), Label(), true);
  // Without a picture list the default picture of the kind is still offered.
  if (items.empty() && !TextWizChecked(xfer_.PrinterKeeps)) items.push_back(picture->GetText());
  TextWizFill(d, items);
  if (!d.Strings.empty()) {
    int at = 0;
    if (!TextWizChecked(xfer_.PrinterKeeps)) {
      const auto it = std::find(d.Strings.begin(), d.Strings.end(), picture->GetText());
      if (it != d.Strings.end()) at = static_cast<int>(it - d.Strings.begin());
    }
    d.Select(at);
  }
  clockKind_ = date ? 1 : 2;
}

void TTextWizard::SourceKindClicked() {
  TransferData(TTransferDirection::Get);
  TTextWizardXfer& b = xfer_;
  if (b.Is(b.Prompted) && !b.Is(b.Format0) && !b.Is(b.Format1) && !b.Is(b.Format2) && !b.Is(b.Currency))
    b.Format0 = BF_CHECKED;
  if (b.Is(b.Counter) && Label() != nullptr) {
    TFormat* f1 = FindLabelFormat(Label(), 1);
    if (f1 != nullptr && f1->IsValidValue(TKadroContents(b.StartValue), nullptr)) {
      b.Format0 = b.Format2 = b.Currency = 0;
      b.Format1 = BF_CHECKED;
    }
  }
  TransferData(TTransferDirection::Set);
  if (!CanPrinterKeepVariable()) {
    b.PrinterKeeps = 0;
    text_->PrinterSideVariable = false;
  }
  if (b.Is(b.Counter) || b.Is(b.Prompted)) {
    ClockDataInUse().Clear();
    clockKind_ = 0;
  } else if (b.Is(b.Date)) {
    if (clockKind_ != 1 || ClockDataInUse().Strings.empty()) FillClockPictures(true);
  } else if (b.Is(b.Time) || !(b.Is(b.Linked) || b.Is(b.Database) || b.Is(b.Rfid) || b.Is(b.Script))) {
    // Time, or no source chosen yet: the clock page offers the time pictures.
    if (clockKind_ != 2 || ClockDataInUse().Strings.empty()) FillClockPictures(false);
  }
  TransferData(TTransferDirection::Set);
  NamePrinterKeepsBox(IsClockChosen(), printerCaps_);
  ChangeProperty();
  UpdateCounterPreview();
}

void TTextWizard::TextModeClicked() {
  contents_->EnableWindow(!computedMode_ && !TextWizChecked(variable_->GetCheck()));
  ChangeProperty();
}

void TTextWizard::UpdateTextValidator() {
  // The edit keeps only what the format of the text allows while it holds fixed text (format 0
  // allows every character).
  if (TextWizChecked(variable_->GetCheck()) || valueFormat_ == nullptr || valueFormat_->ID == 0) {
    contents_->SetValidator(nullptr);
    return;
  }
  // Every character the format accepts (a user format: its own list), not the counting order
  // that stops at "z": a blank, punctuation and accented letters are text too.
  std::string allowed;
  if (valueFormat_->HasOwnCharList()) {
    valueFormat_->GetAllowedCharacters(allowed, true);
  } else {
    std::vector<uint32_t> codes;
    for (uint32_t c = 1; c <= 255; ++c)
      if (c != '\r' && c != '\n' && valueFormat_->IsAllowed(c)) codes.push_back(c);
    allowed = vartext::Encode(codes);
  }
  contents_->SetValidator(std::make_unique<TKadroFilterValidator>(allowed + "\r\n"));
}

void TTextWizard::CounterLengthChanged() {
  if (TakeCounterLength()) UpdateCounterPreview();
}

void TTextWizard::UpdateCounterPreview() {
  TransferData(TTransferDirection::Get);
  ShowCounterPreview(Label(), xfer_);
}

void TTextWizard::UpdateClockPreview() {
  TransferData(TTransferDirection::Get);
  TTextWizardXfer& b = xfer_;
  ShowTodaySamples(Label());
  std::string shown;
  const std::string picture = ComboChoiceText(ClockDataInUse());
  if (b.Is(b.Variable) && IsClockChosen() && !picture.empty()) {
    const bool date = IsDateChosen();
    const std::unique_ptr<TClockVar> clock = MakeSampleClock(Label(), date, picture);
    clock->VarIncrement = ClockPageOffsets(b, date, !(ClockCaps() & 2) && b.Is(b.PrinterKeeps));
    shown = ClockPrintText(*clock);
  }
  clockSample_->SetText(shown);
  b.ClockSample = shown;
}

void TTextWizard::RollOverClicked() {
  RollOverChosen();
  UpdateCounterPreview();
}

void TTextWizard::InputKindClicked() {
  const bool cur = TextWizChecked(currency_->GetCheck());
  for (TComboBox* c : {sourceCurrency_, targetCurrency_, rounding_}) c->EnableWindow(cur);
}

void TTextWizard::PrinterKeepsClicked() {
  TransferData(TTransferDirection::Get);
  TTextWizardXfer& b = xfer_;
  const bool keeps = b.Is(b.PrinterKeeps);
  if (IsClockChosen()) {
    FillClockPictures(IsDateChosen());
    TransferData(TTransferDirection::Set);
    ShowClockControls();
    const bool free = !keeps || (ClockCaps() & 2) != 0;
    for (TExNumEdit* e : {days_, months_, years_, seconds_, minutes_, hours_}) e->EnableWindow(free);
    UpdateClockPreview();
    if (ClockCaps() & 4) LimitClockAffixes(keeps);
  } else {
    UpdateCounterPreview();
  }
}

// --- linked objects ---

void TTextWizard::UpdateLinkButtons() { linkPage_.UpdateListButtons(); }
void TTextWizard::UpdateAddButton() { linkPage_.UpdateAddButton(); }
void TTextWizard::MoveLinkUp() { linkPage_.Move(-1); }
void TTextWizard::MoveLinkDown() { linkPage_.Move(1); }
void TTextWizard::RemoveLink() { linkPage_.RemoveSelected(); }

void TTextWizard::AddLink() {
  std::string text;
  uint32_t chosen = 0;
  if (!linkPage_.Chosen(text, chosen)) return;
  TLabel* label = Label();
  if (label == nullptr) return;
  TVar* added = FindVarByID(label->Vars, static_cast<int>(chosen));
  if (added == nullptr) return;
  auto printerSide = [](TVar* v) {
    TVarFunction* f = nullptr;
    return v->InputType == VarPrinterClock || v->CanPrinterCompute(f);
  };
  bool listSide = false, listAllFixed = true;
  for (uint32_t id : linkPage_.ListedIds()) {
    TVar* v = FindVarByID(label->Vars, static_cast<int>(id));
    if (v == nullptr) continue;
    listSide = listSide || printerSide(v);
    listAllFixed = listAllFixed && v->IsFixedValueChain();
  }
  const bool newSide = printerSide(added);
  TSVisor& visor = label->GetVisor();
  if (!visor.HasDriverFlag(TSVisor::KeepsVariables) && ReadDriverConcatWord(visor) == 0) {
    if (listSide && newSide) return void(ReportError(this, Msg::PrinterJoinsOnlyOneVariable));
    if (listSide && !added->IsFixedValueChain()) return void(ReportError(this, Msg::PrinterJoinsOnlyFixedTexts));
    if (newSide && !listAllFixed) return void(ReportError(this, Msg::PrinterJoinsOnlyFixedTexts));
  }
  // A chain the printer takes part in is tried as it would stand, before it is offered.
  if (listSide || newSide) {
    std::vector<TVar*> inputs;
    for (uint32_t id : linkPage_.ListedIds())
      if (TVar* v = FindVarByID(label->Vars, static_cast<int>(id))) inputs.push_back(v);
    inputs.push_back(added);
    if (!TryLinkChain(inputs)) {
      ExtKadroError().Clear();
      ExtKadroError().AddEntry(1521, TKadroContents(""));
      return void(ReportError(this, Msg::PrinterCannotJoinTexts));
    }
  }
  linkPage_.Append(text, static_cast<uint32_t>(added->ID));
}

bool TTextWizard::TryLinkChain(const std::vector<TVar*>& inputs) {
  TLabel* label = Label();
  const std::string sep = linkPage_.Separator();
  int length = 0;
  for (TVar* v : inputs) length += v->Length;
  length += static_cast<int>(CountUtf8Characters(sep)) * (static_cast<int>(inputs.size()) - 1);
  // The trial concatenation and its output stand in the label only while the chain is checked;
  // they take numbers nothing else uses.
  auto out = std::make_unique<TVar>(label, FreeVariableID(*label));
  out->InputType = VarFunctionOutput;
  out->Length = length;
  auto trial = std::make_unique<TConcOperator>(label, NextFreeFunctionID(label->Functions), &label->Vars, 0);
  std::memcpy(trial->Separator, sep.data(), std::min(sep.size(), sizeof trial->Separator - 1));
  for (TVar* v : inputs) trial->AppendEntry(v);
  trial->AddOutput(out.get());
  TConcOperator* raw = trial.get();
  label->Functions.Add(std::move(trial));
  const int fits = out->CheckPrinterConcatChain();
  std::unique_ptr<TOperator> gone = label->Functions.Detach(raw);
  while (!raw->InVars.Empty()) raw->RemoveInput(raw->InVars[0]);
  raw->OutVars.Flush();
  return fits != 0;
}

void TTextWizard::SeparatorClicked() { linkPage_.SeparatorChosen(); }

// --- database field ---

void TTextWizard::FillDatabasePage() {
  TransferData(TTransferDirection::Get);
  FillFieldChoices(Label(), xfer_);
  TransferData(TTransferDirection::Set);
}

void TTextWizard::DatabaseClicked() {
  // The connection set-up of the label, then the fields of its lookup function as they are now.
  RunDBSelectDialog(Label(), this);
  FillDatabasePage();
}

void TTextWizard::FieldSelected() { ProposeFieldLength(Label()); }

void TTextWizard::FieldLengthChanged() { StoreFieldLength(Label(), fieldName_); }

// --- RFID ---

bool TTextWizard::FillTagTypes() { return FillTagTypeChoices(Label(), xfer_, *text_, KindText); }

void TTextWizard::TagTypeSelected() {
  TLabel* label = Label();
  if (label == nullptr || !label->GetVisor().SupportsRfid()) return;
  TransferData(TTransferDirection::Get);
  const std::string name = ComboChoiceText(xfer_.TagType);
  // The same type shown again (the page entered once more) keeps the field the user chose.
  const int shownSubtype = !firstFill_ && name == lastTagType_ ? ChosenTagSubtype() : -1;
  if (FillTagSubtypes(*label, xfer_, text_->RfidSubType) == 0) return;
  if (shownSubtype >= 0 && SelectComboItemById(xfer_.TagSubtype, static_cast<uint32_t>(shownSubtype)))
    tagSubtype_->Transfer(TTransferDirection::Set);
  TagSubtypeSelected();
  lastTagType_ = name;
}

void TTextWizard::TagSubtypeSelected() {
  TLabel* label = Label();
  const int bit = ChosenTagSubtype();
  const int sel = tagType_->GetSelIndex();
  const std::string type = sel >= 0 ? tagType_->GetString(sel) : std::string();
  const int id = ChosenTagType();
  if (label == nullptr || id == 0) {
    lastSubtype_ = bit;
    firstFill_ = false;
    return;
  }
  // Another tag or field: the binding starts over and the text is fitted anew.
  const bool changed = TakeChosenTagField(*label, id, bit, type);
  if (changed) {
    const int room = label->GetVisor().GetTagMemorySize(id, bit);
    if (room > 0) {
      const std::string shown = rfidText_->GetText();
      if (static_cast<int>(shown.size()) > std::min(room, 255)) rfidText_->SetText(shown.substr(0, static_cast<size_t>(std::min(room, 255))));
    }
  }
  FillTagFields(*label, xfer_, id, bit, changed, KindText, text_->RfidDataField);
  lastSubtype_ = bit;
  firstFill_ = false;
}

void TTextWizard::RfidSettingsClicked() {
  if (TLabel* label = Label()) EditChosenTagSettings(*label, *rfidPrinter_);
}

void TTextWizard::RfidBindingClicked() {
  if (TLabel* label = Label()) {
    TText copy(*text_);
    EditChosenBinding(*label, copy);
  }
}

// --- set-up ---

void TTextWizard::FillLinkable() {
  TLabel* label = Label();
  xfer_.Linkable.Clear();
  if (label == nullptr) return;
  // A clock the printer keeps joins only where the printer's clock feeds concatenations. A
  // counter the printer keeps for another object joins only where the printer counts inside a
  // concatenation (bit 2 of that object's printer word) or prints its variables itself.
  const bool printerSide = varlink::UsePrinterSideVariables(label);
  FillLinkCandidates(*label, *text_, xfer_, [this, label, printerSide](TObject& other, TVar* candidate) {
    if (candidate->InputType == VarPrinterClock && !(ClockCaps() & 4)) return true;
    const TVar* shown = other.Variable;
    if (printerSide || shown == nullptr || !other.PrinterSideVariable || shown->InputType != VarPrompted ||
        shown->VarIncrement.IncrementType == 0)
      return false;
    unsigned word = 0;
    if (other.Kind == KindBarcode) word = label->GetVisor().GetVariableCapabilities().second;
    else if (const auto* text = dynamic_cast<const TText*>(&other)) word = static_cast<uint16_t>(text->DriverFontFlags);
    return (word & 2) == 0;
  });
}

void TTextWizard::FillFromVariable(TVar* var) {
  TTextWizardXfer& b = xfer_;
  TLabel* label = Label();
  b.FixedText = 0;
  b.Variable = BF_CHECKED;
  b.CounterLength = b.PromptLength = var->Length;
  auto* pv = dynamic_cast<TPromptVar*>(currencyMode_ ? FindVarByID(label->Vars, currencyInputId_) : var);
  if (var->InputType == VarPrompted || currencyMode_) {
    TVar* v = currencyMode_ && pv ? pv : var;
    const bool counting = v->VarIncrement.IncrementType != 0 && !currencyMode_;
    b.ClearSources();
    (counting ? b.Counter : b.Prompted) = BF_CHECKED;
    if (pv) b.Prompt = TextWizCut(pv->Prompt, kTextWizLineLimit);
    if (!counting) {
      b.AskStart = BF_CHECKED;
      b.StartPrompt = b.Prompt;
      b.Up = BF_CHECKED;
      b.Required = TextWizState(v->IsValueRequired());
    } else {
      b.StartValue = TextWizCut(v->Value.IsEmpty() ? v->DefaultValue.Narrow() : v->Value.Narrow(), kTextWizLineLimit);
      b.AskStart = TextWizState(pv && pv->DefaultType != 2);
      if (pv && pv->DefaultType != 2) b.StartPrompt = b.Prompt;
      b.Up = TextWizState(v->VarIncrement.IncrementType != 2);
      b.Down = TextWizState(v->VarIncrement.IncrementType == 2);
      b.Step = v->VarIncrement.StepInt;
      b.LabelsPerValue = std::max(1, v->Count);
      b.RollOver = TextWizState(v->RollOver);
      b.RollOverValue = RollOverValueOf(*v);
    }
    b.Format0 = b.Format1 = b.Format2 = b.Currency = 0;
    if (currencyMode_) b.Currency = BF_CHECKED;
    else if (v->FormatID == 1) b.Format1 = BF_CHECKED;
    else if (v->FormatID == 2) b.Format2 = BF_CHECKED;
    else b.Format0 = BF_CHECKED;
    if (currencyMode_) {
      auto* euro = dynamic_cast<TEuroOperator*>(TextWizSourceOf(label, var));
      if (euro != nullptr) {
        auto pick = [](TComboBoxData& d, const std::string& s) {
          const auto it = std::find(d.Strings.begin(), d.Strings.end(), s);
          if (it != d.Strings.end()) d.Select(static_cast<int>(it - d.Strings.begin()));
        };
        pick(b.SourceCurrency, euro->InCurrency);
        if (euro->EntryCount() > 0) pick(b.TargetCurrency, euro->GetCurrencyEntry(0)->OutCurrency);
        b.Rounding.Select(std::clamp(euro->Rounding, 0, 7));
      }
    }
  } else if (var->InputType == VarClock || var->InputType == VarPrinterClock) {
    b.ClearSources();
    const bool date = var->FormatID == 6;
    LoadClockPage(b, *var);
    if (var->InputType == VarPrinterClock) b.PrinterKeeps = BF_CHECKED;
    TComboBoxData& d = ClockDataInUse();
    TPictureCombo items;
    if (var->GetOutputPicture()) var->GetOutputPicture()->FillPictureCombo(items, b.Is(b.PrinterKeeps), label, true);
    TextWizFill(d, items);
    TextWizSelectPicture(d, *var);
    clockKind_ = date ? 1 : 2;
  } else if (var->InputType == VarDatabaseOutput) {
    b.ClearSources();
    LoadDatabasePage(label, b, *var);
  } else if (var->InputType == VarExternalOutput && !linkedMode_) {
    b.ClearSources();
    b.Script = BF_CHECKED;
  }
  if (linkedMode_) {
    b.ClearSources();
    b.Linked = BF_CHECKED;
    b.Links.Clear();
    if (auto* conc = dynamic_cast<TConcOperator*>(TextWizSourceOf(label, var))) LoadLinkedPage(*label, *conc, b);
  }
}

void TTextWizard::SetupWindow() {
  TLabel* label = Label();
  TTextWizardXfer& b = xfer_;
  const bool tagTypes = FillTagTypes();
  if (label != nullptr) {
    labelTagType_ = label->GetRFIDTag().GetTagType();
    *rfidPrinter_ = label->GetRFIDTag().PrinterSettings;
    rfidSettingsType_ = labelTagType_;
  }
  rfidStart_ = text_->RfidStart;
  rfidLength_ = text_->RfidLength;
  rfidExtra_ = text_->RfidExtra;
  // The start page.
  TVar* var = text_->Variable;
  int start = GeneralPage;
  if (var != nullptr && var->InputType != VarFunctionOutput) {
    start = SourcePageOfVariable(*var);
  } else if (var != nullptr) {
    TOperator* source = TextWizSourceOf(label, var);
    TPicture* in = var->GetInputPicture();
    if (source != nullptr && source->OperatorKind == kTextWizEuroKind && in != nullptr &&
        (in->GetType() == 3 || in->GetType() == 4)) {
      currencyMode_ = true;
      if (!source->InVars.Empty()) currencyInputId_ = source->InVars[0]->ID;
      start = PromptPage;
    } else if (source != nullptr && source->OperatorKind == kTextWizConcatKind) {
      linkedMode_ = true;
      start = LinkedPage;
    } else {
      computedMode_ = true;
    }
  } else if (tagTypes && text_->RfidRole == 450) {
    start = RfidPage;
    PresetSource() = PresetRfid;
  } else if (preset_) {
    start = SourcePageOfPreset(PresetSource());
  }
  startPage_ = start;

  // Defaults and lists, before the controls are first filled.
  b.Text = computedMode_ ? TKadroContents(LoadResString(kTextWizComputedText))
                         : EncodeSpecialChars(text_->Contents, false, false);
  b.ObjectName = TextWizCut(text_->GetName(), kTextWizLineLimit);
  char font[320];
  std::snprintf(font, sizeof font, "%s %.1f Pt", text_->Font.lfFaceName, text_->PtSizeY * 0.1);
  b.FontText = font;
  b.Inverse = TextWizState(text_->bInverse);
  b.Variable = TextWizState(preset_);
  b.FixedText = TextWizState(!preset_);
  SetSourcePageDefaults(b);
  b.Currency = 0;
  b.PrinterKeeps = TextWizState(text_->PrinterSideVariable || (var && var->InputType == VarPrinterClock));
  b.SourceCurrency.Clear();
  b.TargetCurrency.Clear();
  for (int i = 0; i < CurrencyCount; ++i) {
    TextWizAddItem(b.SourceCurrency, CurrencyTable[static_cast<size_t>(i)].Name, static_cast<uint32_t>(i));
    TextWizAddItem(b.TargetCurrency, CurrencyTable[static_cast<size_t>(i)].Name, static_cast<uint32_t>(i));
  }
  if (CurrencyCount > 0) {
    b.SourceCurrency.Select(0);
    b.TargetCurrency.Select(0);
  }
  b.Rounding.Clear();
  for (int i = 0; i < 8; ++i) TextWizAddItem(b.Rounding, kTextWizRoundings[i], static_cast<uint32_t>(i));
  b.Rounding.Select(0);
  FillLinkable();
  b.Field.Clear();
  if (var != nullptr) {
    b.Prefix = var->Prefix;
    b.Suffix = var->Suffix;
  }
  b.Status = TextWizState(text_->Status == 2);
  b.RfidText = text_->RfidRole == 450 ? TextWizCut(DecodeSpecialChars(text_->Contents, false).Narrow(), kTextWizLineLimit)
                                      : std::string();

  // The source.
  if (var == nullptr || computedMode_) {
    b.Prompted = BF_CHECKED;
    b.Format0 = BF_CHECKED;
    b.Up = BF_CHECKED;
    if (start > SourcePage) {
      CheckPresetSource(b, PresetSource());
      // A counter counts in digits.
      if (b.Is(b.Counter)) {
        b.Format0 = 0;
        b.Format1 = BF_CHECKED;
      }
    }
  } else {
    FillFromVariable(var);
    KeepValuesTo(*var);
  }
  if (!tagTypes && b.Is(b.Rfid)) {
    b.Rfid = 0;
    b.Prompted = BF_CHECKED;
  }

  TWizzard::SetupWindow();
  TransferData(TTransferDirection::Set);
  contents_->EnableWindow(!(var != nullptr && !computedMode_) && !computedMode_);
  if (computedMode_) {
    for (TWindow* w : {static_cast<TWindow*>(contents_), static_cast<TWindow*>(fixedText_),
                       static_cast<TWindow*>(variable_)})
      w->EnableWindow(false);
    fixedText_->Uncheck();
    variable_->Uncheck();
  }
  // Inverse text only where the printer or the font draws it.
  const bool inverseOk = text_->FontKind == TText::WindowsFont ||
                         (label != nullptr && (ReadInfoBlock6Value(label->GetVisor()) & 8) != 0);
  if (!inverseOk) {
    inverse_->Uncheck();
    inverse_->EnableWindow(false);
  }
  SetCaption(LoadResString(kTextWizCaption));
  if (start != GeneralPage) {
    std::vector<int> history{GeneralPage};
    if (preset_) history.push_back(SourcePage);
    SelectPage(start);
    if (start <= SourcePage) history.resize(1);
    SetHistory(history);
  }
  TextModeClicked();
  SourceKindClicked();
  CounterLengthChanged();
  UpdateTextValidator();
  // The printer keeps the variable only where it still can.
  const bool keeps = (text_->PrinterSideVariable && CanPrinterKeepVariable()) || (var && var->InputType == VarPrinterClock);
  printerKeeps_->SetCheck(TextWizState(keeps));
  printerKeeps_->ShowWindow(SW_HIDE);
  if (var != nullptr && var->InputType == VarPrinterClock && (ClockCaps() & 4)) LimitClockAffixes(true);
  ChangeProperty();
  UpdateClockPreview();
  RollOverClicked();
  InputKindClicked();
  FillDatabasePage();
  separator_->EnableWindow(TextWizChecked(ownSeparator_->GetCheck()));
  UpdateLinkButtons();
  UpdateAddButton();
  rfid_->EnableWindow(tagTypes);
  if (tagTypes) {
    lastSubtype_ = text_->RfidSubType;
    firstFill_ = true;
    TagTypeSelected();
  }
  if (!computedMode_) ShowFontInText();
  if (!computedMode_ && GetCurrentPage() == GeneralPage) contents_->SetFocus();
  if (computedMode_) fontText_->SetFocus();
  setUp_ = true;
}

LRESULT TTextWizard::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!PreviewSourceMessage(msg, wParam, lParam)) return 0;
  return TWizzard::HandleMessage(msg, wParam, lParam);
}

// --- finish ---

struct TTextWizard::NewSource {
  // New variables, in the order they join the label; the first is the one the object shows
  // unless `shown` names another.
  std::vector<std::unique_ptr<TVar>> vars;
  std::unique_ptr<TOperator> function;
  TVar* shown = nullptr;
  // The prompted input of a new currency conversion.
  TVar* input = nullptr;
};

bool TTextWizard::CheckPrinterCounter() {
  TTextWizardXfer& b = xfer_;
  TLabel* label = Label();
  if (label == nullptr) return true;
  ExtKadroError().Clear();
  // The printer word of the text in its font.
  CanPrinterKeepVariable();
  int marked = 0;
  for (const auto& o : label->GetObjects()) marked += o->PrinterSideVariable ? 1 : 0;
  if (!text_->PrinterSideVariable) ++marked;
  if (CheckPrinterCounterRules(*label, b, printerCaps_, marked)) return true;
  RefusePrinterKeeps(b, Msg::PrinterCannotKeepCounter);
  return false;
}

bool TTextWizard::CheckPrinterClock() {
  TTextWizardXfer& b = xfer_;
  TExtKadroError& details = ExtKadroError();
  details.Clear();
  const uint16_t caps = ClockCaps();
  auto fail = [&](long id) { details.AddEntry(id, TKadroContents("")); };
  if (!(caps & 3)) fail(15042);
  if (IsDateChosen() && b.Days > 0 && days_->IsWindowEnabled() && !(caps & 2)) fail(1526);
  if ((!b.Prefix.IsEmpty() || !b.Suffix.IsEmpty()) && !(caps & 4)) fail(1525);
  if (!text_->PrinterFont) fail(1554);
  if (details.GetEntryCount() == 0) return true;
  RefusePrinterKeeps(b, Msg::PrinterCannotKeepClockBecause);
  return false;
}

int TTextWizard::CheckPages() {
  TTextWizardXfer& b = xfer_;
  TLabel* label = Label();
  // A fixed value the printer puts into its own concatenation must stay fixed text that the
  // chain takes.
  if (const int join = label != nullptr ? CheckPrinterJoinInput(*label, *text_, b) : 0; join == 1516)
    return Refuse(fixedText_, Msg::TextPartOfPrinterJoin), 1516;
  else if (join == 1517)
    return Refuse(contents_, Msg::TextPrinterJoinsCannotTake), 1517;
  // The provider decides whether its set-up is complete: back to its page when it is not.
  if (b.Is(b.Variable) && b.Is(b.Script) && !b.Is(b.FixedText)) {
    if (TIKCPLib4Proxy* proxy = ScriptProvider()) {
      if (ScriptSetupReady(*proxy, label, text_) == 0) {
        SelectPage(SourcePage);
        NextClicked();
        return -1;
      }
    }
  }
  // A computed text has no source of its own to check (its text-mode radios are both off).
  if (const int refused = CheckNameAndSourceInput(label, *text_, b, !computedMode_); refused != 0) return refused;
  const bool variable = b.Is(b.Variable);
  if (!computedMode_) {
    if (variable && b.Is(b.Counter) && b.Is(b.AskStart) && b.StartPrompt.empty())
      return Refuse(startPrompt_, Msg::TypePrompt), 1200;
    if (variable && IsClockChosen() && ComboChoiceText(ClockDataInUse()).empty())
      return Refuse(ClockComboInUse(), Msg::ChoosePicture), 1202;
    if (variable && b.Is(b.Database) && ComboChoiceText(b.Field).empty()) return Refuse(field_, Msg::ChooseField), 1274;
  }
  // A fixed text that feeds concatenations must fit the format of every object they feed.
  if (label != nullptr && !FixedTextFitsJoins(*label, *text_, b)) return Refuse(contents_, Msg::TextDoesNotFitFormat), 9113;
  if (variable && b.Is(b.Rfid)) {
    if (text_->Kind != KindText || text_->PrinterFont) {
      if (b.RfidText.empty()) return Refuse(rfidText_, Msg::TypeRFIDText), 9114;
    } else {
      return Refuse(fontButton_, Msg::ChooseRfidPrinterFont), 1366;
    }
    if (ComboChoiceText(b.TagType).empty()) return -1;
  }
  if (variable && b.Is(b.Counter) && b.Is(b.PrinterKeeps) && !CheckPrinterCounter()) return 1335;
  if (variable && IsClockChosen() && b.Is(b.PrinterKeeps) && !CheckPrinterClock()) return 1528;
  return 0;
}

bool TTextWizard::BuildSource(NewSource& source) {
  TTextWizardXfer& b = xfer_;
  TLabel* label = Label();
  TVars taken(nullptr, false);
  // The function the new source replaces may hand its number on (nothing brings a removed
  // function back). Variables never do: the one the text showed is parked, and Undo brings it
  // back under its own ID, which must then not name another variable.
  const TOperator* leavingFunction = nullptr;
  if (TVar* old = computedMode_ ? nullptr : text_->Variable; old != nullptr && (currencyMode_ || linkedMode_))
    leavingFunction = TextWizSourceOf(label, old);
  auto nextId = [&] {
    for (int id = 1;; ++id)
      if (FindVarByID(label->Vars, id) == nullptr && !label->Registry.IsParkedVariableID(id) && FindVarByID(taken, id) == nullptr)
        return id;
  };
  auto nextFunctionId = [&] {
    for (int id = 1;; ++id) {
      TOperator* f = FindFunctionByID(label->Functions, id);
      if (f == nullptr || f == leavingFunction) return id;
    }
  };
  auto keep = [&](std::unique_ptr<TVar> v) {
    TVar* raw = v.get();
    taken.Add(raw);
    source.vars.push_back(std::move(v));
    return raw;
  };
  if (b.Is(b.Prompted) || b.Is(b.Counter)) {
    const int id = nextId();
    std::unique_ptr<TPromptVar> owned = MakePageVariable(label, id, b, b.Is(b.Counter));
    TPromptVar& v = *owned;
    if (b.Is(b.Counter) || !b.Is(b.Currency)) {
      source.shown = keep(std::move(owned));
      return true;
    }
    // A prompted amount converted into another currency: the object shows the function's output.
    v.SetFormatID(0);
    TVar* input = keep(std::move(owned));
    source.input = input;
    auto euro = std::make_unique<TEuroOperator>(label, nextFunctionId());
    euro->SetName("Euro " + std::to_string(euro->ID));
    euro->InCurrency = ComboChoiceText(b.SourceCurrency);
    euro->Rounding = static_cast<int32_t>(ComboChoiceItem(b.Rounding, 0));
    auto out = std::make_unique<TVar>(label, nextId());
    out->InputType = VarFunctionOutput;
    out->Length = TextWizInt(b.PromptLength);
    out->LongName = "EuroV" + std::to_string(input->ID);
    TIntlFormat intl;
    ReadWindowsIntl(intl);
    const std::string picture = MoneyPictureText(out->Length, intl.ThousandSep, intl.DecimalSep);
    for (TVar* v2 : {input, out.get()}) {
      auto in = std::make_unique<TFPPicture>();
      in->SetText(picture);
      auto shownPicture = std::make_unique<TFPPicture>();
      shownPicture->SetText(picture);
      v2->SetInputPicture(std::move(in));
      v2->SetOutputPicture(std::move(shownPicture));
    }
    TEuroVar* entry = euro->GetCurrencyEntry(0);
    entry->OutCurrency = ComboChoiceText(b.TargetCurrency);
    entry->Variable = out.get();
    entry->VarID = out->ID;
    source.shown = keep(std::move(out));
    source.function = std::move(euro);
    return true;
  }
  if (b.Is(b.Database)) {
    auto* lookup = FindLookupFunction(label);
    const std::string name = ComboChoiceText(b.Field);
    if (lookup != nullptr) {
      const int at = lookup->FindFieldIndex(name);
      if (at >= 0) source.shown = lookup->Fields[at].Variable;
    }
    fieldName_ = name;
    return source.shown != nullptr;
  }
  if (b.Is(b.Linked)) {
    const int functionId = nextFunctionId();
    TLinkedConcatenation made = MakeLinkedConcatenation(*label, functionId, nextId(), b);
    source.shown = keep(std::move(made.output));
    source.function = std::move(made.function);
    return true;
  }
  if (b.Is(b.Script)) return false;
  // Date or time. A printer-kept clock takes its offsets only from a driver that applies them.
  const bool keeps = b.Is(b.PrinterKeeps);
  const std::string picture = ComboChoiceText(ClockDataInUse());
  std::unique_ptr<TClockVar> clock = MakePageClock(label, nextId(), b, IsDateChosen(), picture, keeps && !(ClockCaps() & 2));
  clock->PromptOrder = 1000 + clock->ID;
  clock->Length = std::max(10, CountUtf8Characters(picture));
  if (keeps && (ClockCaps() & 3)) clock->InputType = VarPrinterClock;
  source.shown = keep(std::move(clock));
  return true;
}

namespace {

std::string TextWizVarRecord(TVar& v) {
  std::stringstream bytes;
  TIO out;
  out.AttachOutStream(0, &bytes);
  v.Save(out);
  out.AttachOutStream(0, nullptr);
  return bytes.str();
}

// Whether `made` stores as `old` does once it carries what the finish gives every source alike
// (number, names, value, use, prefix and suffix).
bool TextWizSameRecord(TVar& old, const TVar& made) {
  if (typeid(old) != typeid(made)) return false;
  std::unique_ptr<TVar> probe = made.Clone();
  probe->ID = old.ID;
  probe->LongName = old.LongName;
  std::memcpy(probe->Name, old.Name, sizeof probe->Name);
  probe->Description = old.Description;
  probe->PromptOrder = old.PromptOrder;
  probe->Value = old.Value;
  probe->UseCount = old.UseCount;
  probe->Prefix = old.Prefix;
  probe->Suffix = old.Suffix;
  // Whether it counts as used goes with the record: the probe is used as the old one is.
  probe->Consumers = old.Consumers;
  const bool same = TextWizVarRecord(*probe) == TextWizVarRecord(old);
  probe->Consumers.clear();
  return same;
}

// Whether a variable of its own (not a function's or a database's output) stands in the label.
bool TextWizPlainVariable(const TVar& v) {
  return v.InputType != VarFunctionOutput && v.InputType != VarDatabaseOutput && v.InputType != VarExternalOutput;
}

// `made` takes `old`'s place as the same variable: its number, its names and its place among the
// prompts, and every function that read `old` reads `made` at the same place in its inputs (a
// look-up's key and the statement that names it included).
void TextWizTakeOverIdentity(TVar& old, TVar& made) {
  made.ID = old.ID;
  made.LongName = old.LongName;
  std::memcpy(made.Name, old.Name, sizeof made.Name);
  made.PromptOrder = old.PromptOrder;
  for (TVarFunction* consumer : std::vector<TVarFunction*>(old.Consumers)) {
    TOperator* f = AsOperator(consumer);
    if (f == nullptr) continue;
    try {
      f->ReplaceVariable(&old, &made);
    } catch (const xmsg&) {
      // A look-up that cannot reach its database keeps its statement; its inputs move below.
    }
    for (std::size_t at = 0; at < f->InVars.Size(); ++at)
      if (f->InVars[at] == &old) {
        f->InVars.Remove(&old, false);
        f->InVars.Insert(at, &made);
      }
    made.Consumers.push_back(consumer);
  }
  old.Consumers.clear();
}

}  // namespace

bool TTextWizard::TryPrinterClock(TVar& clock) {
  TLabel* label = Label();
  TSVisor& visor = label->GetVisor();
  if (!(ClockCaps() & 4) || visor.HasDriverFlag(TSVisor::KeepsVariables) || ReadDriverConcatWord(visor) != 0) return true;
  // The finish relinks the concatenations the text feeds to the new variable: the trial puts
  // the clock in the place of what the text shows now, under its number, and takes it out again.
  TVar* was = computedMode_ ? nullptr : (text_->Variable ? text_->Variable : text_->SecondVariable);
  if (was == nullptr) return true;
  struct Place {
    TOperator* function;
    std::size_t at;
  };
  std::vector<Place> places;
  for (TOperator* f : label->Functions.All()) {
    if (f->OperatorKind != kTextWizConcatKind) continue;
    const auto at = std::find(f->InVars.begin(), f->InVars.end(), was);
    if (at != f->InVars.end()) places.push_back({f, static_cast<std::size_t>(at - f->InVars.begin())});
  }
  if (places.empty()) return true;
  const int keptId = clock.ID, keptKind = clock.InputType;
  const std::vector<TVarFunction*> keptConsumers = was->Consumers;
  clock.ID = was->ID;
  clock.InputType = VarPrinterClock;
  TKadroContents value;
  clock.ComputeValue(value, 0, false);
  clock.Value = value;
  for (const Place& p : places) {
    p.function->InVars.Remove(was, false);
    p.function->InVars.Insert(p.at, &clock);
    clock.Consumers.push_back(p.function);
  }
  const bool fits = clock.CanPrinterClockFeedConcats() && clock.CheckPrinterConcatChain() != 0;
  for (const Place& p : places) {
    p.function->InVars.Remove(&clock, false);
    p.function->InVars.Insert(p.at, was);
  }
  clock.Consumers.clear();
  was->Consumers = keptConsumers;
  clock.ID = keptId;
  clock.InputType = keptKind;
  // The trial evaluated the concatenations with the clock: they show their own inputs again.
  for (const Place& p : places) p.function->Evaluate();
  return fits;
}

bool TTextWizard::KeepsOldSource(NewSource& source, TVar* old) {
  TLabel* label = Label();
  if (label == nullptr || old == nullptr || source.shown == nullptr || source.shown == old) return false;
  TOperator* was = TextWizSourceOf(label, old);
  if (!source.function) return (was == nullptr || old->InputType != VarFunctionOutput) && TextWizSameRecord(*old, *source.shown);
  if (was == nullptr || was->OperatorKind != source.function->OperatorKind) return false;
  if (auto* euro = dynamic_cast<TEuroOperator*>(source.function.get())) {
    auto* oldEuro = dynamic_cast<TEuroOperator*>(was);
    if (oldEuro == nullptr || source.input == nullptr || oldEuro->InVars.Size() != 1) return false;
    TEuroVar* a = oldEuro->GetCurrencyEntry(0);
    TEuroVar* e = euro->GetCurrencyEntry(0);
    return a != nullptr && e != nullptr && a->OutCurrency == e->OutCurrency && oldEuro->InCurrency == euro->InCurrency &&
           oldEuro->Rounding == euro->Rounding && TextWizSameRecord(*oldEuro->InVars[0], *source.input) &&
           TextWizSameRecord(*old, *source.shown);
  }
  auto* conc = dynamic_cast<TConcOperator*>(source.function.get());
  auto* oldConc = dynamic_cast<TConcOperator*>(was);
  if (conc == nullptr || oldConc == nullptr) return false;
  if (std::strncmp(conc->Separator, oldConc->Separator, sizeof conc->Separator) != 0) return false;
  const std::vector<uint32_t>& ids = xfer_.Links.ItemDatas;
  if (oldConc->InVars.Size() != ids.size()) return false;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (oldConc->InVars[i]->ID != static_cast<int>(ids[i])) return false;
  return true;
}

bool TTextWizard::CanClose() {
  TransferData(TTransferDirection::Get);
  TTextWizardXfer& b = xfer_;
  TLabel* label = Label();
  if (label == nullptr) return false;
  // Every check that can refuse runs before the label changes.
  if (CheckPages() != 0) return false;
  const bool variable = b.Is(b.Variable) && !computedMode_;
  const bool rfidSource = b.Is(b.Variable) && b.Is(b.Rfid);
  NewSource source;
  bool newSource = false;
  if (variable && !rfidSource) {
    newSource = BuildSource(source);
    if (b.Is(b.Script)) newSource = false;
  }
  TVar* old = computedMode_ ? nullptr : text_->Variable;
  // A finish that chose the source the text already has keeps it: same variable, same numbers,
  // and nothing for Undo to swap.
  if (newSource && KeepsOldSource(source, old)) newSource = false;
  // A variable bound to RFID data blocks is replaced only by one that fits them.
  TRFIDTag& tag = label->GetRFIDTag();
  if (old != nullptr && newSource && source.shown != nullptr && tag.GetDataFieldCount() > 0 &&
      !tag.CheckVariableLength(source.shown, old->ID)) {
    ReportError(this, Msg::NewVariableDoesNotFitRfid);
    return false;
  }

  // A clock the printer keeps must leave the concatenations the text feeds to the printer too.
  if (newSource && source.shown != nullptr && IsClockChosen() && b.Is(b.PrinterKeeps) && !TryPrinterClock(*source.shown)) {
    printerKeeps_->Uncheck();
    b.PrinterKeeps = 0;
    ExtKadroError().Clear();
    ExtKadroError().AddEntry(1523, TKadroContents(""));
    TApplication* app = TApplication::Current();
    ReportError(app != nullptr ? app->GetMainWindow() : nullptr, Msg::PrinterCannotKeepClock);
    return false;
  }

  // From here on nothing refuses: the object and the label change together.
  const std::string formerName = text_->GetName();
  if (!computedMode_) text_->Contents = DecodeSpecialChars(b.Text, false);
  std::vector<TConcOperator*> relinked;
  for (TOperator* f : label->Functions.All()) {
    auto* conc = dynamic_cast<TConcOperator*>(f);
    if (conc == nullptr) continue;
    if ((text_->Variable && conc->HasInput(text_->Variable->ID)) ||
        (text_->SecondVariable && conc->HasInput(text_->SecondVariable->ID))) {
      const TVarObjectView view = text_->VariableView();
      conc->SaveObjectLinks(&view);
      relinked.push_back(conc);
    }
  }
  text_->Name = b.ObjectName;
  text_->Status = b.Is(b.Status) ? 2 : 0;
  if (fontChanged_) {
    CopyLogFont(text_->Font, font_);
    text_->PtSizeY = pointSize_;
    text_->Color = color_;
    text_->ChosenFontKept = false;
    text_->RecalcContents();
  }
  text_->bInverse = b.Is(b.Inverse);
  const bool printerCounter = variable && b.Is(b.Counter) && b.Is(b.PrinterKeeps);
  text_->PrinterSideVariable = printerCounter;

  // A prompted value, counter or clock that functions read, edited into another one, stays the
  // label's same variable: a look-up keyed on it and the functions reading it keep finding it
  // (concatenations alone follow the object by its name below). A variable other objects show
  // too stays theirs; the text gets a variable of its own.
  const bool readByFunctions =
      old != nullptr && std::any_of(old->Consumers.begin(), old->Consumers.end(),
                                    [](const TVarFunction* f) { return f->OperatorKind != OpConcatenation; });
  // Whatever else the text turns into (a fixed text, a database field, a new function's output),
  // the functions that read its old variable follow to what it shows now, once that variable
  // leaves the label.
  // A text that shows only its hidden fixed value feeds its functions through that value.
  TVar* fed = old != nullptr ? old : (computedMode_ ? nullptr : text_->SecondVariable);
  std::vector<TOperator*> readers;
  if (fed != nullptr)
    for (TVarFunction* consumer : fed->Consumers)
      if (TOperator* f = AsOperator(consumer); f != nullptr && f->OperatorKind != OpConcatenation) readers.push_back(f);
  if (newSource && readByFunctions && source.shown != nullptr && !source.function && source.vars.size() == 1 &&
      source.vars.front().get() == source.shown && TextWizPlainVariable(*old) && TextWizPlainVariable(*source.shown)) {
    const auto at = std::find(label->Vars.begin(), label->Vars.end(), old);
    const bool shownElsewhere = std::any_of(label->GetObjects().begin(), label->GetObjects().end(), [&](TObject* o) {
      return o != text_ && (o->Variable == old || o->SecondVariable == old);
    });
    if (at != label->Vars.end() && !shownElsewhere) {
      const std::size_t place = static_cast<std::size_t>(at - label->Vars.begin());
      TextWizTakeOverIdentity(*old, *source.shown);
      label->Vars.Insert(place, source.vars.front().release());
      source.vars.clear();
    }
  }

  // The old source goes when the source is new.
  const bool scriptSource = variable && b.Is(b.Script) && ScriptProvider() != nullptr;
  const bool replace = !computedMode_ && old != nullptr && (newSource || !variable || rfidSource || scriptSource);
  if (replace) {
    TOperator* function = TextWizSourceOf(label, old);
    // An outside function that serves the text goes with the source: left in the label, it
    // would name an output the label no longer has.
    if (scriptWindow_.Provider() != nullptr)
      if (const TOperator* served = RemoveServingFunction(*label, *text_); served != nullptr && function == served)
        function = nullptr;
    if ((currencyMode_ || linkedMode_) && function != nullptr) {
      std::vector<TVar*> inputs(function->InVars.begin(), function->InVars.end());
      // Parked with its output, not freed: Undo brings it back.
      label->Registry.ParkFunction(function);
      function = nullptr;
      if (currencyMode_)
        for (TVar* in : inputs)
          if (in->UseCount <= 0) label->Registry.ParkVariable(in);
    }
    text_->Variable = nullptr;
    text_->VariableID = 0;
    // A variable that other objects still show stays in the label (a save would lose it
    // otherwise); a database field's variable belongs to its lookup function.
    int others = 0;
    for (TObject* o : label->GetObjects())
      others += (o != text_ && (o->Variable == old || o->SecondVariable == old)) ? 1 : 0;
    old->UseCount = others;
    if (old->InputType != VarDatabaseOutput && (old->InputType != VarFunctionOutput || function == nullptr) &&
        others == 0) {
      if (newSource && source.shown != nullptr && tag.GetDataFieldCount() > 0) tag.ReplaceVariable(source.shown, old->ID);
      // Parked, not freed: the caller's undo copy of the text still names it.
      label->Registry.ParkVariable(old);
    }
  }

  // The new source joins the label.
  if (newSource && source.shown != nullptr) {
    for (auto& v : source.vars) label->Vars.Add(v.release());
    if (source.function) {
      TOperator* f = source.function.get();
      if (auto* conc = dynamic_cast<TConcOperator*>(f)) {
        for (uint32_t id : b.Links.ItemDatas)
          if (TVar* in = FindVarByID(label->Vars, static_cast<int>(id))) conc->AppendEntry(in);
        conc->AddOutput(source.shown);
        source.shown->Prefix = b.Prefix;
        source.shown->Suffix = b.Suffix;
        // The output takes its length from the inputs and its first value now.
        conc->UpdateOutputDefinition();
        conc->Evaluate();
      } else {
        if (source.input != nullptr) f->AddInput(source.input);
        f->AddOutput(source.shown);
      }
      label->Functions.Add(std::move(source.function));
    }
    text_->Variable = source.shown;
    text_->VariableID = source.shown->ID;
    ++source.shown->UseCount;
    if (b.Is(b.Database)) source.shown->Length = TextWizInt(b.FieldLength);
  }

  // The provider applies its set-up through the label's automation face; an outside function
  // it made to serve the text becomes the label's contents provider for it.
  if (scriptSource) {
    std::u16string shown;
    const bool applied = ApplyScriptSource(*label, *text_, *scriptWindow_.Provider(), *ScriptProvider(), shown);
    if (applied) text_->Contents = TKadroContents(shown);
  }

  if (text_->Variable != nullptr && !computedMode_) {
    TVar* v = text_->Variable;
    v->Prefix = b.Prefix;
    v->Suffix = b.Suffix;
    ShowComputedValue(*label, *text_, *v, true);
  }

  // Exactly one of a shown variable and a hidden fixed value.
  if (text_->Variable != nullptr && text_->SecondVariable != nullptr) {
    TVar* hidden = text_->SecondVariable;
    text_->SecondVariable = nullptr;
    label->Registry.ParkVariable(hidden);
  } else if (text_->Variable == nullptr && text_->SecondVariable == nullptr) {
    auto fixed = MakeFixedValueVariable(label, *text_, FreeVariableID(*label));
    text_->SecondVariable = fixed.get();
    label->Vars.Add(fixed.release());
  } else if (auto* hidden = dynamic_cast<TPromptVar*>(text_->SecondVariable)) {
    RefreshFixedValueVariable(*hidden, *text_);
  }
  if (TVar* now = text_->Variable ? text_->Variable : text_->SecondVariable;
      now != nullptr && fed != nullptr && now != fed &&
      std::find(label->Vars.begin(), label->Vars.end(), fed) == label->Vars.end())
    for (TOperator* f : readers)
      if (std::find(f->InVars.begin(), f->InVars.end(), fed) != f->InVars.end()) FollowJoin(*f, *fed, *now);
  // What the text feeds shows its new value.
  const bool showValues = DeskTop.VariableViewMode == 1;
  auto refreshConsumers = [&] {
    if (!showValues) return;
    for (TVar* v : {text_->Variable, text_->SecondVariable})
      if (v != nullptr)
        for (TVarFunction* f : std::vector<TVarFunction*>(v->Consumers)) label->PropagateVariable(AsOperator(f), true, true);
  };
  if (showValues && newSource && b.Is(b.Linked) && text_->Variable != nullptr)
    if (TOperator* made = TextWizSourceOf(label, text_->Variable)) label->PropagateVariable(made, true, true);
  refreshConsumers();
  const TVarObjectView rebuilt = text_->VariableView();
  for (TConcOperator* conc : relinked) conc->RestoreObjectLinks(&rebuilt, formerName);
  if (TVar* v = text_->Variable ? text_->Variable : text_->SecondVariable) v->UpdateDependantOperators();
  refreshConsumers();

  // RFID binding: the text shows what the tag is given.
  if (rfidSource) text_->Contents = TKadroContents(b.RfidText);
  StoreRfidBinding(*label, *text_, b, rfidSource, *rfidPrinter_);
  // The variable takes the object's name; a look-up's statement names its key by that name.
  TVar* named = text_->Variable ? text_->Variable : text_->SecondVariable;
  TVar formerly(nullptr, 0);
  if (named != nullptr) formerly.LongName = named->LongName.empty() ? std::string(named->Name) : named->LongName;
  NameVariableAfterObject(*text_);
  if (named != nullptr && !named->LongName.empty() && named->LongName != formerly.LongName)
    for (TVarFunction* consumer : std::vector<TVarFunction*>(named->Consumers))
      if (TOperator* f = AsOperator(consumer); f != nullptr && f->OperatorKind == OpDatabaseLookup) {
        try {
          f->ReplaceVariable(&formerly, named);
        } catch (const xmsg&) {
        }
      }
  return true;
}

// --- launchers ---

int RunTextWizard(TWindow* parent, TLabel&, TText& text, bool preset, bool fromCreation, TModule* module,
                  bool* fontChanged) {
  TTextWizard wizard(parent, &text, preset, fromCreation, module);
  const int result = wizard.Execute();
  if (fontChanged) *fontChanged = wizard.FontChanged();
  if (result == IDOK) {
    text.RecalcContents();
    text.RecalcLayout();
  }
  return result;
}

void InstallTextWizardHook() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.TextWizard = [](TLabel& label, TObject& object, bool fromSource) {
    auto* text = dynamic_cast<TText*>(&object);
    if (text == nullptr) return static_cast<int>(IDCANCEL);
    TApplication* app = TApplication::Current();
    // A text just drawn is not yet among the label's objects; one being edited was taken out.
    const bool creation = std::none_of(label.GetObjects().begin(), label.GetObjects().end(),
                                       [&](TObject* o) { return o == text; }) &&
                          text->Variable == nullptr && text->SecondVariable == nullptr;
    return RunTextWizard(app ? app->GetMainWindow() : nullptr, label, *text, fromSource, creation, nullptr);
  };
  SetLabelEditorHooks(std::move(hooks));
}
