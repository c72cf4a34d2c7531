/*
 * Keeps the text tool bar's font list, size list and style buttons in step with the current view,
 * and turns the user's choices there into changes of text. Reading runs from CeRefresh through
 * FillFontList to UpdateFromLabel, which shows the open editor, the selection or, failing both, a
 * prototype of a new text. Writing tries the same places in turn: a rich-edit control, the stored
 * defaults when no text is there to change, the in-place editor, and last the selected objects.
 * CurrentView, the Bold, Italic, Underline and Alignment states and FilledFor link the two
 * directions. Sizes are held in tenths of a point.
 */
#include "designwin/TTextControlBar.h"

#include "designwin/TFontEnumer.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObjectDefaults.h"
#include "objects/TText.h"
#include "platform/core/Locale.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TRichEdit.h"
#include "platform/registry/International.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "services/TextHelpers.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "services/MessageIds.h"
#include "services/CommandIds.h"

#include <algorithm>
#include <cstring>

namespace tb = kadro::platform::toolbars;

namespace {

// Rich text is deliberately not among these kinds: callers test KindRichText separately, because
// it takes face, size and style through other fields.
bool IsBarTextKind(uint32_t kind) { return kind == 301 || kind == 309 || kind == 311 || kind == 320; }

// The length is bounded because a face name that fills the whole array has no terminating zero.
std::string FaceName(const LOGFONT& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

// Cuts the face to LF_FACESIZE - 1 bytes and clears the array first, so the name always ends in a
// zero and no tail of a longer former name survives to upset a comparison.
void SetFaceName(LOGFONT& font, const std::string& face) {
  const std::string_view cut = kadro::platform::CutUtf8(face, LF_FACESIZE - 1);
  std::memset(font.lfFaceName, 0, LF_FACESIZE);
  std::memcpy(font.lfFaceName, cut.data(), cut.size());
}

bool SelectionHoldsKind(TLabel& label, uint32_t kind) {
  for (TObject* object : label.GetSelection())
    if (object->Kind == kind) return true;
  return false;
}

// A style state (0 off, 1 on) meeting another object's value: different values are mixed (2).
void MergeStyle(int& state, int value) {
  // Mixed is final: 0 meeting 1 gives 2, and a later 0 or 1 leaves it at 2, so the order of the
  // objects does not matter.
  if (state != 2 && state != value) state = 2;
}

// Justified text (0) and values out of range count as left (1), so that one of the three alignment
// buttons can stand for them.
int AlignmentOf(const TText& text) { return text.Justification == 2 || text.Justification == 3 ? text.Justification : 1; }

}  // namespace

// Whole point sizes, offered when the font brings no height list of its own.
const char* const TTextControlBar::StandardSizes[19] = {"4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "14",
                                                        "16", "18", "20", "22", "24", "28", "36", "48", "72"};

// CeRefresh hangs on the Bold command, so the regular enabling of that button is also the moment
// when the bar notices a changed view. The styles have separate on and off commands, which CmStyle
// folds together again.
DEFINE_RESPONSE_TABLE1(TTextControlBar, TWindow)
  EV_COMMAND_ENABLE(Cmd::Bold, CeRefresh),
  EV_COMMAND(Cmd::Font, CmFont),
  EV_COMMAND(Cmd::Size, CmSize),
  EV_COMMAND(Cmd::Bold, Cm301),
  EV_COMMAND(Cmd::BoldOff, Cm311),
  EV_COMMAND_AND_ENABLE(Cmd::Italic, Cm302, CeItalic),
  EV_COMMAND(Cmd::ItalicOff, Cm312),
  EV_COMMAND_AND_ENABLE(Cmd::Underline, Cm305, CeUnderline),
  EV_COMMAND(Cmd::UnderlineOff, Cm315),
  EV_COMMAND_AND_ENABLE(Cmd::AlignLeft, Cm306, CeAlign),
  EV_COMMAND_AND_ENABLE(Cmd::Centre, Cm307, CeAlign),
  EV_COMMAND_AND_ENABLE(Cmd::AlignRight, Cm308, CeAlign),
  EV_COMMAND(Cmd::Justify, CmJustify),
  EV_COMMAND_AND_ENABLE(Cmd::SmallerText, Cm508, CeSizeStep),
  EV_COMMAND_AND_ENABLE(Cmd::LargerText, Cm509, CeSizeStep),
  EV_COMMAND_AND_ENABLE(Cmd::ComputerFonts, Cm510, CeFilterTrueType),
  EV_COMMAND_AND_ENABLE(Cmd::PrinterFonts, Cm511, CeFilterPrinter),
END_RESPONSE_TABLE;

TTextControlBar::TTextControlBar(int id, const std::string& title, TWindow* frame)
    : TKadroControlBar(frame, id, title, {511, 510, 301, 302, 305, 509, 508, 306, 307, 308}) {}

TTextControlBar::~TTextControlBar() = default;

TLabel* TTextControlBar::BarLabel() const { return CurrentLabel(); }

// Null unless the current view has a rich-edit control open. The control can be there while the
// edited object is not a TText; then the result is set but *edited is null, so a caller that needs
// the object must test both.
TRichEdit* TTextControlBar::RichEditor(TText** edited) const {
  auto* view = CurrentView != nullptr ? dynamic_cast<kadroView*>(CurrentView->GetClientWindow()) : nullptr;
  if (view == nullptr || view->RichEditor == nullptr) return nullptr;
  if (edited != nullptr) *edited = dynamic_cast<TText*>(view->RichEditedObject);
  return view->RichEditor;
}

namespace {

// Sends a character format to the rich-edit control's selection.
void SetRichSelection(TRichEdit& editor, CHARFORMAT& format) {
  editor.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// Translates to the bar's numbering of left 1, centre 2, right 3; the control counts right as 2
// and centre as 3, so its value cannot be used directly. A missing mask bit means the selected
// paragraphs differ, given as -1.
int RichAlignmentState(const PARAFORMAT& format) {
  if ((format.dwMask & PFM_ALIGNMENT) == 0) return -1;
  return format.wAlignment == PFA_RIGHT ? 3 : format.wAlignment == PFA_CENTER ? 2 : 1;
}

// The control leaves a mask bit out when the selection is not uniform in that attribute; this
// becomes the mixed state 2, whatever the effect bit says.
int RichStyleState(const CHARFORMAT& format, DWORD mask, DWORD effect) {
  if ((format.dwMask & mask) == 0) return 2;
  return (format.dwEffects & effect) != 0 ? 1 : 0;
}

}  // namespace

// Returns a detached copy of the edited text that carries the format at the control's selection,
// and sets the four button states on the way. The caller owns the copy and must keep it alive
// while it fills the lists from it.
std::unique_ptr<TText> TTextControlBar::ReadRichEditor(TRichEdit& editor, TText& edited, bool& fontMixed,
                                                      bool& sizeMixed) {
  CHARFORMAT format;
  // On return the mask names the attributes that hold throughout the selection, so an absent face
  // or size bit means mixed.
  editor.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  fontMixed = (format.dwMask & CFM_FACE) == 0;
  sizeMixed = (format.dwMask & CFM_SIZE) == 0;
  // The object itself changes only when the control closes (in the undo step of its text): the
  // lists read a copy that carries the format.
  std::unique_ptr<TObject> copy = edited.Clone();
  // The cast relies on the clone of a TText being a TText again.
  std::unique_ptr<TText> reference(static_cast<TText*>(copy.release()));
  SetFaceName(reference->Font, std::string(format.szFaceName, strnlen(format.szFaceName, LF_FACESIZE)));
  reference->Font.lfCharSet = format.bCharSet;
  reference->Font.lfPitchAndFamily = format.bPitchAndFamily;
  // The control measures in twips, 20 to the point, and the bar in tenths: 240 twips become 120,
  // which is 12.0 points. CmSize doubles the value on the way back.
  reference->PtSizeY = format.yHeight / 2;
  // The width belonged to the object's former font; 0 lets it follow from the height.
  reference->PtSizeX = 0;
  reference->Font.lfWidth = 0;
  Bold = RichStyleState(format, CFM_BOLD, CFE_BOLD);
  Italic = RichStyleState(format, CFM_ITALIC, CFE_ITALIC);
  Underline = RichStyleState(format, CFM_UNDERLINE, CFE_UNDERLINE);
  PARAFORMAT paragraph;
  editor.SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
  Alignment = RichAlignmentState(paragraph);
  return reference;
}

// The prototype was built on a label of the view being left, so it goes with the view. With the
// font list empty, UpdateFromLabel refills it at the next chance, even if FilledFor still matches.
void TTextControlBar::DetachView() {
  TKadroControlBar::DetachView();
  PrototypeText.reset();
  // No view, no fonts: the lists of the view gone do not stay on offer.
  tb::KBarsTextBarClearFontList();
  tb::KBarsTextBarClearSizeList();
}

// ---------------------------------------------------------------------------------------------
// Rules of the lists

bool TTextControlBar::ShowsEntry(uint32_t data, int pitch, bool showTrueType, bool showPrinterFonts, bool fixedPitchOnly) {
  // A font that is both outline and device counts as outline. With both switches off the entries
  // that are neither remain; with only the printer switch on they go too, leaving the device
  // fonts. Under fixedPitchOnly outline fonts drop out altogether and the others need the low
  // pitch bit.
  const int type = FontEntryType(data);
  const bool trueType = (type & TRUETYPE_FONTTYPE) != 0, device = (type & DEVICE_FONTTYPE) != 0;
  if (trueType && (!showTrueType || fixedPitchOnly)) return false;
  if (!showPrinterFonts && device && !trueType) return false;
  if (!showTrueType && showPrinterFonts && !trueType && !device) return false;
  if (fixedPitchOnly && (pitch & 0x1) == 0) return false;
  return true;
}

// Picks from a list that must ascend the height closest to the requested one, in tenths of a
// point. The first height above the request is weighed against the one before it, and a tie goes
// to the larger: 90 against 80, 100, 120 gives 100. An empty list returns the request with exact
// false.
int TTextControlBar::NearestHeight(const std::vector<int>& heights, int requested, bool& exact) {
  exact = false;
  if (heights.empty()) return requested;
  int nearest = heights.front();
  bool decided = false;
  for (size_t i = 0; i < heights.size(); ++i) {
    const int c = heights[i];
    // Exact means equal after rounding to whole points: 118 and 122 both round to 12, so either
    // satisfies a request for the other.
    if ((c + 5) / 10 == (requested + 5) / 10) exact = true;
    // Starting at the second entry guarantees a predecessor. A request below the whole list still
    // works: 60 against 80, 100 compares -20 with 40 and takes 80.
    if (!decided && i > 0 && c > requested) {
      const int previous = heights[i - 1];
      nearest = requested - previous < c - requested ? previous : c;
      decided = true;
    }
  }
  // Reached when no later entry exceeds the request, so the last height is taken: 200 against 80,
  // 100, 120 gives 120.
  if (!decided) nearest = heights.size() == 1 || heights.back() <= requested ? heights.back() : heights.front();
  return nearest;
}

// Writes one decimal and no leading zero: 120 becomes 12,0 with a comma as separator, -25 becomes
// -2,5 and 5 becomes just ,5.
std::string TTextControlBar::SizeText(int tenths, const std::string& separator) {
  const bool negative = tenths < 0;
  const int value = negative ? -tenths : tenths;
  std::string text = negative ? "-" : "";
  if (value >= 10) text += std::to_string(value / 10);
  return text + separator + std::to_string(value % 10);
}

// Reads a typed size into tenths of a point, skipping characters it does not know, so a unit after
// the number does no harm. Text without digits gives 0, which CmSize treats as no size. A minus
// sign or an opening bracket anywhere makes the result negative.
int TTextControlBar::ParseSizeText(const std::string& text, const std::string& separator) {
  const char sep = separator.empty() ? ',' : separator[0];
  long long whole = 0;
  int fraction = 0, fractionDigits = 0;
  bool afterSeparator = false, negative = false;
  for (char c : text) {
    if (c == '-' || c == '(') negative = true;
    if (c == sep && !afterSeparator) {
      afterSeparator = true;
      continue;
    }
    if (c < '0' || c > '9') continue;
    if (!afterSeparator) {
      // The cap is applied at each digit, so however long the input, the product stays far inside
      // the range of long long.
      whole = std::min<long long>(whole * 10 + (c - '0'), 100000000);
    } else if (fractionDigits < 2) {
      // Two decimals are enough for rounding and further digits are dropped: 12,25 gives 120 plus
      // (25 + 5) / 10, that is 123, and 12,99 carries over to 130.
      fraction = fraction * 10 + (c - '0');
      ++fractionDigits;
    }
  }
  // Tenths, rounded on the hundredths.
  long long tenths = whole * 10;
  if (fractionDigits == 1) tenths += fraction;
  if (fractionDigits == 2) tenths += (fraction + 5) / 10;
  // The limit fits an int with either sign, which makes the narrowing cast below lossless.
  tenths = std::min<long long>(tenths, 1000000000);
  return static_cast<int>(negative ? -tenths : tenths);
}

// SizeText and ParseSizeText must be given the same separator, or a size written by the bar would
// not read back as itself. The comma fallback matches the one inside ParseSizeText.
std::string TTextControlBar::DecimalSeparator() {
  const std::string sep = kadro::platform::UserDecimalSeparator();
  return sep.empty() ? std::string(",") : sep;
}

// ---------------------------------------------------------------------------------------------
// Following the view

void TTextControlBar::CeRefresh(TCommandEnabler& ce) {
  // Mixed (2) shows as not pressed, like off.
  ce.SetCheck(Bold == 1 ? 1 : 0);
  // A view that refuses editing (layout mode, an edit-locked label, a print run) has no lists.
  kadroChild* candidate = EditableCandidate(true);
  if (candidate == nullptr) {
    // Enablers run again and again, so the detaching is done once, while a view is still attached.
    if (CurrentView != nullptr) DetachView();
    ce.Enable(false);
    return;
  }
  auto* view = dynamic_cast<kadroView*>(candidate->GetClientWindow());
  ce.Enable(true);
  // Filling the list enumerates the printer's fonts, far too slow for each enabler pass; an
  // unchanged view is passed over unless a refresh was asked for.
  if (candidate == CurrentView && !RefreshRequested) return;
  // Must be set before FillFontList, since UpdateFromLabel does nothing without a current view and
  // the lists would then show no selection.
  CurrentView = candidate;
  RefreshRequested = false;
  // The colour palette offers the colours of the new view's printer.
  if (view != nullptr) view->UpdateColourPrinter(true);
  PrototypeText.reset();
  tb::KBarsTextBarClearFontList();
  tb::KBarsTextBarClearSizeList();
  FillFontList();
}

// Returns the label's own print DC when it is valid, otherwise a new one that the caller holds
// through own. The pointer is good only while both the label's DC and own live, and it is null
// when the printer is invalid, has no device name or gives no valid DC.
TDC* TTextControlBar::PrinterDC(TLabel& label, std::unique_ptr<TDC>& own) const {
  if (!label.GetPrinter().IsValid() || label.GetPrinter().GetDevice().empty()) return nullptr;
  if (label.PrintDC != nullptr && label.PrintDC->IsValid()) return label.PrintDC.get();
  auto made = std::make_unique<TKadroPrintDC>(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
  if (!made->IsValid()) return nullptr;
  own = std::move(made);
  return own.get();
}

// Enumerates the printer's fonts, adds those the filters let through and then has UpdateFromLabel
// select the current one. Without a label or a printer DC it returns early and leaves the lists as
// they are, so callers clear them beforehand.
void TTextControlBar::FillFontList() {
  TLabel* label = BarLabel();
  if (label == nullptr) return;
  // Declared ahead of the enumerator so that a DC made here outlives it.
  std::unique_ptr<TDC> own;
  TDC* dc = PrinterDC(*label, own);
  if (dc == nullptr) return;
  TFontEnumer enumer(&label->GetVisor(), dc);
  LOGFONT all{};
  // An empty face with DEFAULT_CHARSET asks for the faces of every script rather than for one
  // font.
  all.lfCharSet = DEFAULT_CHARSET;
  enumer.Enumerate(all, DeskTop.ShowCodepages);
  // The fixed-pitch rule holds for the whole list as soon as one selected object is of kind 311.
  const bool fixedPitchOnly = SelectionHoldsKind(*label, 311);
  tb::KBarsTextBarClearFontList();
  for (size_t i = 0; i < enumer.Names.size(); ++i) {
    const uint32_t data = enumer.Data[i];
    // The default printer font is recorded ahead of the filter, so a device font that the list
    // hides can still be taken.
    if ((FontEntryType(data) & DEVICE_FONTTYPE) != 0 && DeskTop.DefaultPrinterFont.Marker != 1)
      DeskTop.DefaultPrinterFont = TDeskTop::TDefaultPrinterFont{enumer.Names[i], data, enumer.FoundType};
    if (ShowsEntry(data, enumer.Pitch[i], DeskTop.ShowTTFonts, DeskTop.ShowPrinterFonts, fixedPitchOnly))
      tb::KBarsTextBarAddFont(enumer.Names[i], data);
  }
  // Stored before the call below, so that the later passes of UpdateFromLabel recognise the list
  // as current.
  FilledFor = FontListKey(*label);
  // UpdateFromLabel calls this method when the list is empty. The flag cuts that circle, which
  // would otherwise never end for a printer whose fonts are all filtered out.
  FillingFonts = true;
  UpdateFromLabel(label);
  FillingFonts = false;
}

// A fingerprint of what the font list depends on: label, printer device, the three display
// switches and whether fixed pitch is demanded. With outline and printer fonts shown and nothing
// else, the flags read -TP-. Selecting an object of kind 311 turns the last into F and so causes a
// refill.
std::string TTextControlBar::FontListKey(TLabel& label) const {
  // The closing zero is needed because the array is appended as a C string.
  const char flags[] = {DeskTop.ShowCodepages ? 'C' : '-', DeskTop.ShowTTFonts ? 'T' : '-',
                        DeskTop.ShowPrinterFonts ? 'P' : '-', SelectionHoldsKind(label, 311) ? 'F' : '-', '\0'};
  return std::to_string(reinterpret_cast<uintptr_t>(&label)) + '|' + label.GetPrinter().GetDevice() + '|' + flags;
}

// Returns the index of the entry for this face, or -1. Scripts are compared only when the list
// shows them; otherwise the first entry with the face wins.
int TTextControlBar::FindFontEntry(const LOGFONT& font) const {
  const std::string face = FaceName(font);
  const int count = static_cast<int>(tb::KBarsTextBarGetCount());
  for (int i = 0; i < count; ++i) {
    const std::string text = tb::KBarsTextBarGetFontName(i);
    const uint32_t data = tb::KBarsTextBarGetFontData(i);
    const size_t faceLength = FontEntryFaceLength(data) != 0 ? FontEntryFaceLength(data) : text.size();
    // Comparing over the longer of the two lengths makes this equality and not a prefix test:
    // Arial against Arial Black runs over 11 characters and fails. Text that an entry carries
    // after its face is ignored through the stored length.
    if (std::strncmp(text.c_str(), face.c_str(), std::max(faceLength, face.size())) != 0) continue;
    if (DeskTop.ShowCodepages) {
      const int charSet = FontEntryCharset(data);
      // A font without a particular script accepts the entry with character set 0 in place of an
      // exact match.
      if (font.lfCharSet != charSet && !(font.lfCharSet == DEFAULT_CHARSET && charSet == 0)) continue;
    }
    return i;
  }
  return -1;
}

// Fills in face, character set and pitch only, so the caller passes a zeroed LOGFONT. With no
// entry selected it returns -1 and leaves the font untouched.
int TTextControlBar::GetSelectedFont(LOGFONT& font) const {
  const int index = tb::KBarsTextBarGetFontSelIndex();
  if (index < 0) return -1;
  const std::string text = tb::KBarsTextBarGetFontName(index);
  const uint32_t data = tb::KBarsTextBarGetFontData(index);
  const size_t faceLength = FontEntryFaceLength(data);
  SetFaceName(font, faceLength != 0 ? text.substr(0, faceLength) : text);
  const bool device = (FontEntryType(data) & DEVICE_FONTTYPE) != 0;
  // The entry's script counts when scripts are listed or the font is the device's own. Otherwise
  // DEFAULT_CHARSET says that no script was chosen, and CmFont carries that through to the text.
  font.lfCharSet = static_cast<BYTE>(DeskTop.ShowCodepages || device ? FontEntryCharset(data) : DEFAULT_CHARSET);
  font.lfPitchAndFamily = 0;
  return index;
}

// Rebuilds the size list and shows size in it. The heights come from the given text or, if null,
// from a temporary one set in face; an empty face asks for the standard sizes. The label may be
// null only when the text has no height list, since the printer's scale is read from it.
void TTextControlBar::FillTextBarSizeList(TLabel* label, const std::string& face, int size, TText* text) {
  std::unique_ptr<TText> own;
  if (text == nullptr && label != nullptr) {
    own = std::make_unique<TText>(label, 0);
    if (!face.empty()) {
      SetFaceName(own->Font, face);
      CopyLogFont(own->ChosenFont, own->Font);
      // The font kind and the height list read below are those of the face just set, so the text
      // has to be recalculated first.
      own->RecalcContents();
      own->Format = FindLabelFormat(label, own->FormatID);
    }
    text = own.get();
  }
  tb::KBarsTextBarClearSizeList();
  const std::string separator = DecimalSeparator();
  if (text == nullptr || face.empty() || text->FontKind != TText::SizeListFont) {
    for (const char* standard : StandardSizes) tb::KBarsTextBarAddSize(standard);
  } else {
    // At 720 units to the inch and 100 percent zoom one unit is a tenth of a point, so the
    // printer's heights convert straight into the bar's sizes: a sixth of an inch is 120, or 12.0
    // points.
    TXY scale720;
    InitDeviceScale(scale720, 720, 720);
    scale720.zoom = 100;
    std::vector<int> heights;
    for (int32_t h : text->ResizeData.VLayout.multipliers) {
      const int c = ToDevice(scale720, ToLogical(label->PrinterScale, h, false), false);
      heights.push_back(c);
      tb::KBarsTextBarAddSize(SizeText(c, separator));
    }
    bool exact = false;
    const int nearest = NearestHeight(heights, size, exact);
    // An exact hit keeps the requested number even where the listed height differs by a few
    // tenths; anything else moves to the nearest height the font really has.
    if (!exact) size = nearest;
  }
  const std::string shown = SizeText(size, separator);
  const int index = tb::KBarsTextBarGetSizeIndex(shown);
  // A size that is not in the list is still shown, as free text.
  if (index >= 0)
    tb::KBarsTextBarSetSizeSelIndex(index);
  else
    tb::KBarsTextBarSetSizeText(shown);
}

// Decides in the commands whether objects change or the stored defaults do. Open in-place editing
// always counts as a target, whatever is selected.
bool TTextControlBar::HasTextTargets(TLabel* label) const {
  if (label == nullptr) return false;
  if (label->IsEditingInPlace()) return true;
  for (TObject* object : label->GetSelection())
    if (const_cast<TTextControlBar*>(this)->AcceptsKind(static_cast<int>(object->Kind))) return true;
  // With this driver flag a barcode fed by a variable counts too, because CmAlign can align it.
  if (label->GetVisor().HasDriverFlag(TSVisor::KeepsValues))
    for (TObject* object : label->GetSelection())
      if (object->Kind == KindBarcode && object->Variable != nullptr) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Reading the selection back

void TTextControlBar::ReadStyleFrom(const TText& text) {
  // Any weight above 400, the normal one, counts as bold, though CmStyle itself writes only 700 or
  // 400.
  Bold = text.Font.lfWeight > 400 ? 1 : 0;
  Italic = text.Font.lfItalic != 0 ? 1 : 0;
  Underline = text.Font.lfUnderline != 0 ? 1 : 0;
  Alignment = AlignmentOf(text);
}

// Shows the first source that applies: the open rich-edit control, the in-place editor's text, the
// selected texts, or the prototype. From a selection the first text is the reference, and the
// others only decide what is mixed.
void TTextControlBar::UpdateFromLabel(TLabel* label) {
  if (CurrentView == nullptr || label == nullptr) return;
  // A stale or empty list is refilled first. FillFontList calls back here with FillingFonts set,
  // so that inner pass does the rest and this one can return.
  if (!FillingFonts && (tb::KBarsTextBarGetCount() == 0 || FontListKey(*label) != FilledFor)) {
    tb::KBarsTextBarClearFontList();
    tb::KBarsTextBarClearSizeList();
    FillFontList();
    return;
  }
  TText* reference = nullptr;
  std::unique_ptr<TText> richReference;
  bool fontMixed = false, sizeMixed = false;
  TText* richEdited = nullptr;
  if (TRichEdit* rich = RichEditor(&richEdited); rich != nullptr && richEdited != nullptr) {
    Bold = Italic = Underline = 0;
    richReference = ReadRichEditor(*rich, *richEdited, fontMixed, sizeMixed);
    reference = richReference.get();
  } else if (label->IsEditingInPlace() && EditorOn(label)->GetTextObject() != nullptr) {
    Bold = Italic = Underline = 0;
    reference = EditorOn(label)->GetTextObject();
    ReadStyleFrom(*reference);
  } else if (!label->GetSelection().Empty()) {
    Bold = Italic = Underline = 0;
    for (TObject* object : label->GetSelection()) {
      if (!IsBarTextKind(object->Kind) && object->Kind != KindRichText) continue;
      auto* text = dynamic_cast<TText*>(object);
      if (text == nullptr) continue;
      if (reference == nullptr) {
        reference = text;
        ReadStyleFrom(*text);
      } else {
        // The comparison covers the script too: the same face in two character sets counts as
        // mixed.
        if (FaceName(text->Font) != FaceName(reference->Font) || text->Font.lfCharSet != reference->Font.lfCharSet)
          fontMixed = true;
        if (text->PtSizeY != reference->PtSizeY) sizeMixed = true;
        MergeStyle(Bold, text->Font.lfWeight > 400 ? 1 : 0);
        MergeStyle(Italic, text->Font.lfItalic != 0 ? 1 : 0);
        MergeStyle(Underline, text->Font.lfUnderline != 0 ? 1 : 0);
        // Justified paragraphs do not disturb the common alignment. Left followed by right gives
        // -1, and since no valid value equals -1 it stays so for the rest.
        if (text->Justification >= 1 && text->Justification <= 3 && text->Justification != Alignment) Alignment = -1;
      }
      // Rich text knows of its own whether its text holds one face, size or style throughout.
      if (auto* rich = dynamic_cast<TRTFText*>(text)) {
        if (!rich->UniformFace) fontMixed = true;
        if (!rich->UniformSize) sizeMixed = true;
        if (!rich->UniformBold) Bold = 2;
        if (!rich->UniformItalic) Italic = 2;
        if (!rich->UniformUnderline) Underline = 2;
        if (!rich->UniformAlignment) Alignment = -1;
      }
    }
  }
  if (reference == nullptr) {
    UsePrototype(*label);
    return;
  }
  // Selected paragraphs show on the justification button whether their lines are justified.
  if (richEdited == nullptr && !label->IsEditingInPlace()) {
    // The button shows pressed only if every selected paragraph is justified; one with a side of
    // its own is enough to release it.
    bool paragraphs = false, justified = true;
    for (TObject* object : label->GetSelection())
      if (object->Kind == KindParagraph) {
        paragraphs = true;
        justified = justified && static_cast<TText*>(object)->Justification == 0;
      }
    if (paragraphs) tb::KBarsTextBarShowJustification(justified);
  }
  if (fontMixed) {
    tb::KBarsTextBarSetFontSelIndex(-1);
    // The empty face makes the size list fall back to the standard sizes, as no single font can
    // supply its heights.
    FillTextBarSizeList(label, std::string(), 100, nullptr);
  } else {
    const int index = FindFontEntry(reference->Font);
    if (index >= 0)
      tb::KBarsTextBarSetFontSelIndex(index);
    else
      tb::KBarsTextBarSetFontText(FaceName(reference->Font));
    FillTextBarSizeList(label, FaceName(reference->Font), reference->PtSizeY, reference);
  }
  // Has to come last, because filling the size list also selects a size.
  if (sizeMixed) tb::KBarsTextBarSetSizeSelIndex(-1);
}

// Makes a new text on the label with the stored defaults applied; the caller owns the raw pointer.
// Commands change one attribute of such a text and write it back, which leaves the other defaults
// as they were.
TText* TTextControlBar::StoredDefaults(TLabel& label) {
  auto* text = new TText(&label, 0);
  text->ApplyDefaults();
  return text;
}

void TTextControlBar::WriteDefaults(TText& text) { SaveObjectDefaultsBlock(text); }

// Shows what a new text on this label would look like. The prototype is kept between calls and
// rebuilt when the system language or the stored face changes.
void TTextControlBar::UsePrototype(TLabel& label) {
  // KeyboardLayout holds the system's default language id as text, despite its name.
  const std::string layout = std::to_string(kadro::platform::GetSystemDefaultLangID());
  if (layout != KeyboardLayout) {
    KeyboardLayout = layout;
    PrototypeText.reset();
  }
  if (PrototypeText != nullptr) {
    std::unique_ptr<TText> fresh(StoredDefaults(label));
    // With the face unchanged only the sizes are taken over, which saves fitting the font to the
    // printer again.
    if (FaceName(fresh->Font) != FaceName(PrototypeText->Font)) {
      PrototypeText.reset();
    } else {
      PrototypeText->PtSizeX = fresh->PtSizeX;
      PrototypeText->PtSizeY = fresh->PtSizeY;
    }
  }
  if (PrototypeText == nullptr) {
    PrototypeText.reset(StoredDefaults(label));
    CopyLogFont(PrototypeText->ChosenFont, PrototypeText->Font);
    PrototypeText->RecalcContents();
  }
  // The prototype's font is fitted to this label's printer as a new text's is: a default face
  // the printer lacks has already become the face that stands in for it. The bar shows that
  // face, listed or not, since it is the one a new text on this label is given; the stored
  // defaults stay the user's for every label (only choosing a font in the bar changes them).
  const std::string face = FaceName(PrototypeText->Font);
  const int index = FindFontEntry(PrototypeText->Font);
  if (index >= 0) {
    tb::KBarsTextBarSetFontSelIndex(index);
    // The face is read back from the entry because the entry's text may hold more than the face.
    LOGFONT selected{};
    GetSelectedFont(selected);
    FillTextBarSizeList(&label, FaceName(selected), PrototypeText->PtSizeY, PrototypeText.get());
  } else {
    tb::KBarsTextBarSetFontText(face);
    FillTextBarSizeList(&label, face, PrototypeText->PtSizeY, PrototypeText.get());
  }
  ReadStyleFrom(*PrototypeText);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TTextControlBar::RefreshEditorBefore(TOnScreenEdit* editor) {
  // Forms a pair with RefreshEditorAfter around a change of the edited text. The commands test the
  // text for null before this call, so no path hides the caret without showing it again.
  if (editor != nullptr) editor->HideCaret();
}

void TTextControlBar::RefreshEditorAfter(TOnScreenEdit* editor) {
  if (editor == nullptr) return;
  // The layout is renewed before the lines and the caret, which depend on it.
  editor->UpdateLayout();
  editor->RestoreLines();
  editor->ShowCaret();
}

// Looks the wanted font up on the label's printer. On failure it returns false and leaves found
// and type unwritten, so they may be used only after true.
bool TTextControlBar::FindPrinterFont(TLabel& label, const LOGFONT& wanted, LOGFONT& found, int& type) const {
  std::unique_ptr<TDC> own;
  TDC* dc = PrinterDC(label, own);
  if (dc == nullptr) return false;
  TFontEnumer enumer(&label.GetVisor(), dc, true);
  enumer.Enumerate(wanted, DeskTop.ShowCodepages);
  if (!enumer.Found) return false;
  found = enumer.FoundFont;
  type = enumer.FoundType;
  return true;
}

// Takes the face and script from font but keeps the text's weight, slant, underline, height and
// width, so choosing a face does not disturb the style or size. The caller has to recalculate
// contents and layout afterwards.
void TTextControlBar::ApplyFontToText(TText& text, const LOGFONT& font) {
  const BYTE before = text.Font.lfCharSet;
  LOGFONT next = font;
  next.lfWeight = text.Font.lfWeight;
  next.lfItalic = text.Font.lfItalic;
  next.lfUnderline = text.Font.lfUnderline;
  next.lfHeight = text.Font.lfHeight;
  next.lfWidth = text.Font.lfWidth;
  CopyLogFont(text.Font, next);
  // The reading direction is derived anew only when the script changes; a change of face within
  // one script leaves the text's own direction alone.
  if (before != next.lfCharSet) text.bRTL = next.lfCharSet == HEBREW_CHARSET || next.lfCharSet == ARABIC_CHARSET;
  CopyLogFont(text.ChosenFont, text.Font);
  text.ChosenFontKept = false;
}

// Drops the characters that the text's format refuses and returns false if there were any. Text
// filled by a variable, or without a format, is left as it is. The test looks at the first 4096
// UTF-16 units.
bool TTextControlBar::CheckValueFormat(TText& text) {
  if (text.Format == nullptr || text.Variable != nullptr) return true;
  const std::u16string contents = text.Contents.Wide().substr(0, 4096);
  std::u16string kept;
  bool failed = false;
  bool onlyBreaks = true;
  for (char16_t c : contents) {
    if (c == u'\r' || c == u'\n') {
      kept += c;
      continue;
    }
    // Each character is tried alone against the format; line breaks bypass the test and are kept.
    if (text.Format->IsValidValue(TKadroContents(std::u16string(1, c)), nullptr)) {
      kept += c;
      onlyBreaks = false;
    } else {
      failed = true;
    }
  }
  if (!failed) return true;
  // If nothing but line breaks survives, the format's first character takes their place: abc under
  // a format of digits ends as one character that the format supplies.
  if (onlyBreaks) kept = std::u16string(1, static_cast<char16_t>(text.Format->GetFirstChar(false, false)));
  text.Contents = TKadroContents(kept);
  text.RecalcContents();
  // While the message is up, a change command from the bar would act on a half-finished change;
  // CmFont and CmSize swallow one that arrives with the flag set.
  SuppressNextChange = true;
  ReportError(this, Msg::CharactersOutsideFormatRemoved);
  SuppressNextChange = false;
  return false;
}

// Null when there is no view window; the commands hand the result to PaintSelection as it is.
std::unique_ptr<TDC> TTextControlBar::ViewDC() const {
  TWindow* view = CurrentView != nullptr ? CurrentView->GetClientWindow() : nullptr;
  if (view == nullptr || !view->IsWindow()) return nullptr;
  return std::make_unique<TClientDC>(*view);
}

// The common ending after PaintSelection: renews the objects, marks the document and its window as
// modified, repaints the view and updates the status. Only CmFont asks for the variable to be
// propagated as well.
void TTextControlBar::FinishSelectionChange(TLabel& label, bool propagate) {
  label.UpdateObjects();
  TWindow* view = CurrentView != nullptr ? CurrentView->GetClientWindow() : nullptr;
  if (SuppressNextChange && view != nullptr) view->SetFocus();
  SuppressNextChange = false;
  if (auto* doc = dynamic_cast<kadroDocument*>(label.GetDocument())) doc->SetDirty(true);
  kadroChild::ShowModifiedMark(CurrentView, true);
  if (view != nullptr) view->Invalidate(true);
  label.ShowSelectionStatus(false);
  if (propagate) label.PropagateVariable(nullptr, true, true);
}

// Applies the face selected in the list. The size list is rebuilt first, since the new font may
// have other heights, and then the font goes to the first place that applies: rich-edit control,
// defaults, in-place editor or selection.
void TTextControlBar::CmFont() {
  // The flag is used up by the one command it swallows, so the next choice works again.
  if (SuppressNextChange) {
    SuppressNextChange = false;
    return;
  }
  TLabel* label = BarLabel();
  if (label == nullptr || !label->GetPrinter().IsValid()) return;
  LOGFONT chosen{};
  if (GetSelectedFont(chosen) < 0) return;
  const int sizeIndex = tb::KBarsTextBarGetSizeSelIndex();
  const std::string sizeText = sizeIndex >= 0 ? tb::KBarsTextBarGetSizeTextByIndex(sizeIndex) : tb::KBarsTextBarGetSizeText();
  // atoi stops at the decimal separator, so 12,0 gives 12 and the list looks for 120. The null
  // text makes it measure the newly chosen face instead of a selected object.
  FillTextBarSizeList(label, FaceName(chosen), std::atoi(sizeText.c_str()) * 10, nullptr);
  LOGFONT found{};
  int type = 0;
  if (!FindPrinterFont(*label, chosen, found, type)) return;
  // The printer lookup answers with a concrete script and its own spelling of the face. Where no
  // script was chosen that openness is restored, and the name stays the one picked in the list.
  if (chosen.lfCharSet == DEFAULT_CHARSET) found.lfCharSet = DEFAULT_CHARSET;
  SetFaceName(found, FaceName(chosen));

  if (TRichEdit* rich = RichEditor()) {
    // The control draws outlines only: a printer's own font means nothing to it.
    if ((type & TRUETYPE_FONTTYPE) != 0) {
      CHARFORMAT format;
      // The mask restricts the change to face and script, so mixed sizes and styles inside the
      // selection survive.
      format.dwMask = CFM_FACE | CFM_CHARSET;
      std::memcpy(format.szFaceName, found.lfFaceName, LF_FACESIZE);
      format.bCharSet = found.lfCharSet;
      format.bPitchAndFamily = found.lfPitchAndFamily;
      SetRichSelection(*rich, format);
    }
    return;
  }
  if (!HasTextTargets(label)) {
    // No text to change: the font becomes the default for new text and paragraphs.
    std::unique_ptr<TText> defaults(StoredDefaults(*label));
    ApplyFontToText(*defaults, found);
    WriteDefaults(*defaults);
    TParagraph paragraph(label, 0);
    paragraph.ApplyDefaults();
    ApplyFontToText(paragraph, found);
    WriteDefaults(paragraph);
    // The prototype follows at once, so the bar shows the new default without waiting for a
    // rebuild.
    if (PrototypeText != nullptr) ApplyFontToText(*PrototypeText, found);
    return;
  }
  if (TOnScreenEdit* editor = EditorOn(label)) {
    TText* text = editor->GetTextObject();
    if (text == nullptr) return;
    RefreshEditorBefore(editor);
    ApplyFontToText(*text, found);
    text->RecalcContents();
    // The size step is an index into the new font's own list of heights: find it again.
    text->RemeasureForPrinter(false);
    text->RecalcSize();
    text->RecalcLayout();
    CheckValueFormat(*text);
    RefreshEditorAfter(editor);
    return;
  }
  // Called while the objects still have their old values, before PaintSelection changes the first
  // of them.
  label->ApplyTextBarChange();
  // A trial text tells once, before any object changes, whether the label's printer renders this
  // font by its driver.
  TText scratch(label, 0);
  CopyLogFont(scratch.Font, found);
  CopyLogFont(scratch.ChosenFont, found);
  scratch.RecalcContents();
  const bool driverFont = scratch.PrinterFont || (scratch.DriverFontFlags & 0x1) != 0;
  bool refused = false;
  const std::unique_ptr<TDC> viewDc = ViewDC();
  label->PaintSelection(viewDc.get(), [&](TObject& changed) {
    TObject* object = &changed;
    auto* text = dynamic_cast<TText*>(object);
    // After a refusal the remaining objects are passed over one by one, since the loop itself
    // cannot be left from here.
    if (text == nullptr || refused) return;
    if (object->Kind == KindRichText) {
      // Rich text lays itself out with outline fonts only.
      if ((type & TRUETYPE_FONTTYPE) != 0) {
        SetFaceName(text->Font, FaceName(chosen));
        text->NeedsLayout = true;
        text->ContentsChanged = true;
      }
      return;
    }
    if (!IsBarTextKind(object->Kind)) return;
    // Text in this role accepts driver fonts only, hence the trial above.
    if (text->RfidRole == 450 && !driverFont) {
      // The objects changed so far stay changed (the undo step holds them) and are shown so; a
      // refusal must not leave them looking untouched and the document unmodified.
      ReportError(this, Msg::ChooseRfidPrinterFont);
      refused = true;
      return;
    }
    // Both values are noted before ApplyFontToText and RecalcContents overwrite them.
    const BYTE formerCharset = text->Font.lfCharSet;
    const uint32_t formerKind = text->FontKind;
    ApplyFontToText(*text, found);
    // With scripts unlisted, GetSelectedFont gives a concrete character set for device fonts only,
    // so outline fonts skip this search.
    if (!DeskTop.ShowCodepages && text->Font.lfCharSet != DEFAULT_CHARSET) {
      // The face's scripts one by one: the object keeps its script when the face has it.
      std::unique_ptr<TDC> own;
      if (TDC* dc = PrinterDC(*label, own)) {
        TFontEnumer scripts(&label->GetVisor(), dc);
        LOGFONT face{};
        SetFaceName(face, FaceName(found));
        face.lfCharSet = DEFAULT_CHARSET;
        scripts.Enumerate(face, true);
        // Names are compared by their beginning because an entry may carry its script after the
        // face. A Greek text given a device font whose first script is Western stays Greek if the
        // font lists Greek as well.
        for (size_t i = 0; i < scripts.Names.size(); ++i)
          if (scripts.Names[i].rfind(FaceName(found), 0) == 0 && FontEntryCharset(scripts.Data[i]) == formerCharset) {
            text->Font.lfCharSet = formerCharset;
            text->ChosenFont.lfCharSet = formerCharset;
            break;
          }
      }
    }
    text->RecalcContents();
    // The width came from a step of the former font's height list. Outside such a list it would
    // stretch the new font, so it returns to 0 and follows the height.
    if (formerKind == TText::SizeListFont && text->FontKind != TText::SizeListFont) {
      text->PtSizeX = 0;
      text->Font.lfWidth = 0;
    }
    text->RemeasureForPrinter(false);
    text->RecalcSize();
    text->RecalcLayout();
    if (object->Kind == KindParagraph) text->NeedsLayout = true;
    CheckValueFormat(*text);
    text->ContentsChanged = true;
  });
  FinishSelectionChange(*label, true);
}

// Applies the size selected or typed in the bar, through the same places in the same order as
// CmFont.
void TTextControlBar::CmSize() {
  if (SuppressNextChange) {
    SuppressNextChange = false;
    return;
  }
  TLabel* label = BarLabel();
  if (label == nullptr || !label->GetPrinter().IsValid()) return;
  const int index = tb::KBarsTextBarGetSizeSelIndex();
  const std::string text = index >= 0 ? tb::KBarsTextBarGetSizeTextByIndex(index) : tb::KBarsTextBarGetSizeText();
  // An empty box is no request, for example after a mixed selection has cleared it.
  if (text.empty()) return;
  const int size = ParseSizeText(text, DecimalSeparator());
  // Nothing readable, 0 or a negative size: no size at all.
  if (size <= 0) {
    tb::KBarsTextBarSetSizeSelIndex(-1);
    return;
  }
  if (TRichEdit* rich = RichEditor()) {
    CHARFORMAT format;
    // With only the size bit in the mask, faces and styles within the selection remain as they
    // are.
    format.dwMask = CFM_SIZE;
    format.yHeight = size * 2;  // tenths of a point to twips
    SetRichSelection(*rich, format);
    return;
  }
  if (!HasTextTargets(label)) {
    std::unique_ptr<TText> defaults(StoredDefaults(*label));
    defaults->PtSizeY = size;
    // A width chosen for the old height would distort the new one, so it is cleared wherever a
    // size is set.
    defaults->PtSizeX = 0;
    WriteDefaults(*defaults);
    if (PrototypeText != nullptr) PrototypeText->PtSizeY = size;
    return;
  }
  if (TOnScreenEdit* editor = EditorOn(label)) {
    TText* edited = editor->GetTextObject();
    if (edited == nullptr) return;
    RefreshEditorBefore(editor);
    edited->PtSizeY = size;
    edited->PtSizeX = 0;
    edited->RecalcContents();
    edited->RemeasureForPrinter(false);
    edited->RecalcSize();
    edited->RecalcLayout();
    RefreshEditorAfter(editor);
    return;
  }
  label->ApplyTextBarChange();
  const std::unique_ptr<TDC> viewDc = ViewDC();
  label->PaintSelection(viewDc.get(), [&](TObject& changed) {
    TObject* object = &changed;
    auto* t = dynamic_cast<TText*>(object);
    if (t == nullptr) return;
    if (object->Kind == KindRichText) {
      t->Font.lfHeight = size * 2;  // rich text keeps its size in twips
      t->NeedsLayout = true;
      t->ContentsChanged = true;
      return;
    }
    if (!IsBarTextKind(object->Kind)) return;
    // A paragraph with both fitting switches on keeps its size; the typed one is not applied to
    // it.
    if (auto* paragraph = dynamic_cast<TParagraph*>(t); paragraph != nullptr && paragraph->BestFit && paragraph->FitMode)
      return;
    t->PtSizeY = size;
    t->PtSizeX = 0;
    t->Font.lfWidth = 0;
    t->ScaleFactor = 100;
    if (object->Kind == KindParagraph) t->NeedsLayout = true;
    t->RecalcContents();
    t->RemeasureForPrinter(false);
    t->RecalcSize();
    t->RecalcLayout();
    t->ContentsChanged = true;
  });
  label->UpdateObjects();
  TWindow* view = CurrentView != nullptr ? CurrentView->GetClientWindow() : nullptr;
  // Moving the focus out of the size box can raise the size command once more. The flag is up just
  // for that move, so CmSize drops the repeat instead of changing the selection twice.
  SuppressNextChange = true;
  if (view != nullptr) view->SetFocus();
  SuppressNextChange = false;
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  kadroChild::ShowModifiedMark(CurrentView, true);
  if (view != nullptr) view->Invalidate(true);
  label->ShowSelectionStatus(true);
}

// Serves the on and off commands of three styles. An off id lies ten above its on id, so 315 gives
// base 305 with on false. The bar's own state is set first and so follows the button even without
// a label.
void TTextControlBar::CmStyle(UINT id) {
  const bool on = id == 301 || id == 302 || id == 305;
  const UINT base = on ? id : id - 10;
  if (base == 301) Bold = on ? 1 : 0;
  if (base == 302) Italic = on ? 1 : 0;
  if (base == 305) Underline = on ? 1 : 0;
  auto apply = [&](LOGFONT& font) {
    if (base == 301) font.lfWeight = on ? 700 : 400;
    if (base == 302) font.lfItalic = on ? 255 : 0;
    if (base == 305) font.lfUnderline = on ? 255 : 0;
  };
  TLabel* label = BarLabel();
  if (label == nullptr) return;
  if (TRichEdit* rich = RichEditor()) {
    CHARFORMAT format;
    // Only the touched style is in the mask, so switching bold leaves mixed italic or underline in
    // the selection alone.
    format.dwMask = base == 301 ? CFM_BOLD : base == 302 ? CFM_ITALIC : CFM_UNDERLINE;
    const DWORD effect = base == 301 ? CFE_BOLD : base == 302 ? CFE_ITALIC : CFE_UNDERLINE;
    format.dwEffects = on ? effect : 0;
    SetRichSelection(*rich, format);
    return;
  }
  // A printer's own fonts take a style only if the driver sets this bit; without it texts in such
  // fonts are passed over.
  const bool printerFontsStyled = (label->GetVisor().GetFontStyleWord() & 0x2) != 0;
  if (!HasTextTargets(label)) {
    std::unique_ptr<TText> defaults(StoredDefaults(*label));
    if (defaults->PrinterFont) return;
    apply(defaults->Font);
    if (PrototypeText != nullptr) apply(PrototypeText->Font);
    WriteDefaults(*defaults);
    return;
  }
  if (TOnScreenEdit* editor = EditorOn(label)) {
    TText* text = editor->GetTextObject();
    if (text == nullptr || (text->PrinterFont && !printerFontsStyled)) return;
    RefreshEditorBefore(editor);
    apply(text->Font);
    // ChosenFont gets the style as well, so that the requested font and the one in use do not
    // drift apart.
    apply(text->ChosenFont);
    text->RecalcSize();
    text->RecalcLayout();
    RefreshEditorAfter(editor);
    return;
  }
  label->ApplyTextBarChange();
  const std::unique_ptr<TDC> viewDc = ViewDC();
  label->PaintSelection(viewDc.get(), [&](TObject& changed) {
    TObject* object = &changed;
    if (object->Kind == KindRichText) {
      if (auto* rich = dynamic_cast<TText*>(object)) {
        // Rich text stores 1 for a style where the other texts store 255. Readers must therefore
        // test for nonzero, as ReadStyleFrom does, and not compare the values.
        if (base == 301) rich->Font.lfWeight = on ? 700 : 400;
        if (base == 302) rich->Font.lfItalic = on ? 1 : 0;
        if (base == 305) rich->Font.lfUnderline = on ? 1 : 0;
        rich->NeedsLayout = true;
        rich->ContentsChanged = true;
      }
      return;
    }
    // Curved text takes bold and italic but no underline.
    if (!IsBarTextKind(object->Kind) || (base == 305 && object->Kind == KindCurvedText)) return;
    auto* text = dynamic_cast<TText*>(object);
    if (text == nullptr || (text->PrinterFont && !printerFontsStyled)) return;
    apply(text->Font);
    apply(text->ChosenFont);
    text->RecalcSize();
    text->RecalcLayout();
    text->ContentsChanged = true;
  });
  FinishSelectionChange(*label, false);
}

// The ids run on from 305: 306 gives 1 for left, 307 gives 2 for centre, 308 gives 3 for right.
// PrinterAlignment counts the same sides from 0, hence the subtraction of 1 wherever it is set.
void TTextControlBar::CmAlign(UINT id) {
  Alignment = static_cast<int>(id) - 305;
  TLabel* label = BarLabel();
  if (label == nullptr) return;
  // The rich-edit control's paragraph alignments count left 1, right 2, centre 3.
  const WORD richAlignment = Alignment == 2 ? PFA_CENTER : Alignment == 3 ? PFA_RIGHT : PFA_LEFT;
  if (TRichEdit* rich = RichEditor()) {
    PARAFORMAT format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = richAlignment;
    rich->SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    return;
  }
  if (!HasTextTargets(label)) {
    std::unique_ptr<TText> defaults(StoredDefaults(*label));
    defaults->Justification = Alignment;
    WriteDefaults(*defaults);
    return;
  }
  if (TOnScreenEdit* editor = EditorOn(label)) {
    TText* text = editor->GetTextObject();
    if (text == nullptr) return;
    RefreshEditorBefore(editor);
    text->SetJustification(Alignment);
    text->PrinterAlignment = Alignment - 1;
    text->RecalcSize();
    text->RecalcLayout();
    RefreshEditorAfter(editor);
    return;
  }
  label->ApplyTextBarChange();
  const bool printerSide = label->GetVisor().HasDriverFlag(TSVisor::KeepsValues);
  const std::unique_ptr<TDC> viewDc = ViewDC();
  label->PaintSelection(viewDc.get(), [&](TObject& changed) {
    TObject* object = &changed;
    if (object->Kind == KindText || object->Kind == KindParagraph || object->Kind == KindCurvedText) {
      auto* text = dynamic_cast<TText*>(object);
      if (text == nullptr) return;
      text->SetJustification(Alignment);
      text->PrinterAlignment = Alignment - 1;
      text->RecalcLayout();
      text->ContentsChanged = true;
      // With the driver flag the printer-side setting follows the justification button. Without it
      // a setting left on from before is switched off, and objects that have none are not touched.
      if (printerSide)
        object->SetPrinterSideVariable(tb::KBarsJustificationOn() == 1);
      else if (object->GetPrinterSideVariable())
        object->SetPrinterSideVariable(false);
    } else if (auto* rich = dynamic_cast<TRTFText*>(object); rich != nullptr && object->Kind == KindRichText) {
      // The mask limits the change handed to the rich text to the alignment, leaving its other
      // paragraph attributes alone.
      rich->ParaFormatMask = PFM_ALIGNMENT;
      rich->ParaFormatAlignment = richAlignment;
      rich->ParaFormatChanged = 1;
      rich->Justification = Alignment;
      rich->PrinterAlignment = Alignment - 1;
      rich->NeedsLayout = true;
      rich->ContentsChanged = true;
    } else if (object->Kind == KindBarcode && object->Variable != nullptr) {
      // Barcodes have no Justification to set here; only the printer's alignment applies, and only
      // to one fed by a variable.
      object->PrinterAlignment = Alignment - 1;
      object->ContentsChanged = true;
      if (printerSide)
        object->SetPrinterSideVariable(tb::KBarsJustificationOn() == 1);
      else if (object->GetPrinterSideVariable())
        object->SetPrinterSideVariable(false);
    }
  });
  FinishSelectionChange(*label, false);
}

// Switches full justification of the selected paragraphs to the state of the button. The list of
// unlocked paragraphs serves just to find out whether there is work, so that a selection without
// any leaves the document unmodified.
void TTextControlBar::CmJustify() {
  TLabel* label = BarLabel();
  if (label == nullptr) return;
  const bool on = tb::KBarsJustificationOn() == 1;
  std::vector<TText*> paragraphs;
  for (TObject* object : label->GetSelection())
    if (object->Kind == KindParagraph && !object->bLocked)
      if (auto* text = dynamic_cast<TText*>(object)) paragraphs.push_back(text);
  if (paragraphs.empty()) return;
  label->ApplyTextBarChange();
  // A mixed alignment is -1 and cannot be given to a paragraph; left stands in for it.
  const int side = Alignment >= 1 && Alignment <= 3 ? Alignment : 1;
  const std::unique_ptr<TDC> viewDc = ViewDC();
  label->PaintSelection(viewDc.get(), [&](TObject& changed) {
    auto* text = dynamic_cast<TText*>(&changed);
    if (text == nullptr || changed.Kind != KindParagraph) return;
    // Coming up, a justified paragraph takes the bar's alignment; one that was not stays.
    if (!on && text->Justification != 0) return;
    // Justification 0 means justified; 1 to 3 are the sides.
    text->SetJustification(on ? 0 : side);
    text->RecalcLayout();
    text->ContentsChanged = true;
  });
  FinishSelectionChange(*label, false);
}

// Moves each selected text one size up or down. How far a step goes is left to the text itself, so
// texts of different sizes keep their differences in steps rather than meeting at one size.
void TTextControlBar::CmSizeStep(bool larger) {
  TLabel* label = BarLabel();
  if (label == nullptr) return;
  TWindow* view = CurrentView != nullptr ? CurrentView->GetClientWindow() : nullptr;
  label->ApplyTextBarChange();
  TText* single = nullptr;
  int texts = 0;
  const std::unique_ptr<TDC> viewDc = ViewDC();
  label->PaintSelection(viewDc.get(), [&](TObject& object) {
    if (auto* text = dynamic_cast<TText*>(&object); text != nullptr && IsBarTextKind(object.Kind)) {
      text->Edit(larger);
      text->RecalcSize();
      text->RecalcLayout();
      text->ContentsChanged = true;
      // Holds the last text changed and is read only when exactly one was, so it cannot be null
      // there.
      single = text;
      ++texts;
    }
  });
  label->UpdateObjects();
  // The whole view: the selection's rectangle is measured on the label's canvas, not in the
  // scrolled window, and a text that grew reaches past it.
  if (view != nullptr) view->Invalidate(true);
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  kadroChild::ShowModifiedMark(CurrentView, true);
  // One stepped text of a kind (a text, a paragraph or a curved text) shows its new size in
  // the list.
  const bool oneOfAKind = label->CountSelectedOfKind(KindText) == 1 || label->CountSelectedOfKind(KindParagraph) == 1 ||
                          label->CountSelectedOfKind(KindCurvedText) == 1;
  if (texts == 1 && oneOfAKind)
    FillTextBarSizeList(label, FaceName(single->Font), single->PtSizeY, single);
  label->ShowSelectionStatus(false);
}

// Flips one display switch, saves it for later sessions and refills the list. Both lists are
// cleared here because FillFontList returns early without a label or printer and would leave
// entries of the old filter standing.
void TTextControlBar::CmFilter(UINT id) {
  tb::KBarsTextBarClearFontList();
  if (id == 510) DeskTop.ShowTTFonts = !DeskTop.ShowTTFonts;
  if (id == 511) DeskTop.ShowPrinterFonts = !DeskTop.ShowPrinterFonts;
  DeskTop.Save(false);
  tb::KBarsTextBarClearSizeList();
  FillFontList();
}

// ---------------------------------------------------------------------------------------------
// Enablers

void TTextControlBar::CeItalic(TCommandEnabler& ce) {
  ce.Enable(CurrentView != nullptr);
  // Mixed italic shows as not pressed, the same as for bold.
  ce.SetCheck(Italic == 1 ? 1 : 0);
}

void TTextControlBar::CeUnderline(TCommandEnabler& ce) {
  ce.Enable(CurrentView != nullptr);
  ce.SetCheck(Underline == 1 ? 1 : 0);
}

void TTextControlBar::CeFilterTrueType(TCommandEnabler& ce) {
  TLabel* label = BarLabel();
  ce.Enable(label != nullptr && label->GetVisor().GetToolCaps()[2] != 0);
  ce.SetCheck(DeskTop.ShowTTFonts ? 1 : 0);
}

void TTextControlBar::CeFilterPrinter(TCommandEnabler& ce) {
  ce.Enable(CurrentView != nullptr);
  ce.SetCheck(DeskTop.ShowPrinterFonts ? 1 : 0);
}

// Rich text does not count here, which matches CmSizeStep passing it over; one text of the other
// kinds is enough to enable both buttons.
void TTextControlBar::CeSizeStep(TCommandEnabler& ce) {
  TLabel* label = BarLabel();
  bool texts = false;
  if (label != nullptr && label->GetVisor().GetToolCaps()[2] != 0)
    for (TObject* object : label->GetSelection())
      if (object->Kind == KindText || object->Kind == KindParagraph || object->Kind == KindCurvedText) texts = true;
  ce.Enable(texts);
}

// Runs once for each of the three alignment buttons. The first loop works out the check mark, the
// second whether aligning makes sense for the selection.
void TTextControlBar::CeAlign(TCommandEnabler& ce) {
  TLabel* label = BarLabel();
  if (label == nullptr) {
    ce.SetCheck(0);
    ce.Enable(false);
    return;
  }
  // The rich-edit control aligns its own paragraphs, whatever is selected around it.
  if (RichEditor() != nullptr) {
    ce.Enable(true);
    return;
  }
  const int button = static_cast<int>(ce.GetId()) - 305;
  const bool printerSide = label->GetVisor().HasDriverFlag(TSVisor::KeepsValues);
  int check = 0;
  for (TObject* object : label->GetSelection()) {
    auto* text = dynamic_cast<TText*>(object);
    if (printerSide) {
      // Each object overwrites the result, so the last one selected decides. With the driver flag
      // a text or variable barcode shows its side only while its printer-side setting is on; the
      // barcode's alignment counts from 0, hence button - 1.
      if (object->Kind == KindText && text != nullptr)
        check = object->GetPrinterSideVariable() && AlignmentOf(*text) == button ? 1 : 0;
      else if (object->Kind == KindBarcode && object->Variable != nullptr)
        check = object->GetPrinterSideVariable() && object->GetPrinterAlignment() == button - 1 ? 1 : 0;
      else
        check = Alignment == button ? 1 : 0;
    } else {
      check = object->Kind == KindText && Alignment == button ? 1 : 0;
    }
  }
  ce.SetCheck(check);
  // The first object that settles the question ends the loop. A text does so only if it has
  // several lines, is stacked or is fed by a variable; a fixed single line is passed over. Rich
  // text outside its editor disables the buttons.
  for (TObject* object : label->GetSelection()) {
    if (object->Kind == KindText) {
      auto* text = dynamic_cast<TText*>(object);
      if (text != nullptr && (text->Contents.Narrow().find("\r\n") != std::string::npos || text->bStackedText ||
                              object->Variable != nullptr)) {
        ce.Enable(true);
        return;
      }
    } else if (object->Kind == KindParagraph) {
      ce.Enable(true);
      return;
    } else if (object->Kind == KindRichText) {
      ce.Enable(false);
      return;
    } else if (object->Kind == KindBarcode && object->Variable != nullptr && printerSide) {
      ce.Enable(true);
      return;
    }
  }
  // Nothing in the selection can be aligned, so the mark worked out above is withdrawn together
  // with the button.
  ce.SetCheck(0);
  ce.Enable(false);
}
