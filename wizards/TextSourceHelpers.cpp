/*
 * Turns the fields of the wizard's source pages into variables and clocks, and reads existing ones
 * back into those fields. A second group judges a choice before it is applied, against the
 * printer's capability blocks, the joins of the label and the names of its objects. What is built
 * here is handed back as a unique_ptr and not entered in the label, so the caller decides when it
 * takes effect. Two checks do borrow live state, the tag settings and the values of the join
 * inputs, and put it back before returning. The outside provider functions work directly on the
 * label's functions and variables.
 */
#include "wizards/TextSourceHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "database/TSeekOperator.h"
#include "functions/TConcOperator.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "services/MessageIds.h"
#include "services/TExtKadroError.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "printer/TSVisor.h"
#include "functions/TExternalOperator.h"
#include "functions/TIKCPLib4Proxy.h"
#include "services/TDeskTop.h"
#include "services/TExternalOpProvider.h"
#include "designwin/kadroView.h"
#include "rfid/TRFIDTag.h"
#include "richobjects/TBarcode.h"
#include "services/TextHelpers.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVarDefinitionXfer.h"
#include "variables/TVarLabelLink.h"
#include "platform/framework/TControl.h"
#include "wizards/TSourcePagesXfer.h"

namespace {

// Reads a 16-bit value stored low byte first: bytes 34 12 at the offset give 0x1234. A block too
// short to hold it reads as 0, so callers treat a missing entry like a capability the printer does
// not have.
unsigned HelperWord(const uint8_t* bytes, size_t size, size_t at) {
  if (at + 2 > size) return 0;
  return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::string FixedValueText(TObject& object) {
  // Control characters by their names; a line break stays one.
  if (auto* t = dynamic_cast<TText*>(&object)) return EncodeSpecialChars(t->Contents, false, false).Narrow();
  if (auto* b = dynamic_cast<TBarcode*>(&object)) return EncodeSpecialChars(b->Contents, false, false).Narrow();
  // Only texts and barcodes hold fixed contents of this kind; other objects give an empty value.
  return std::string();
}

// Brings the hidden variable in line with what the object shows now. The LongName is left alone
// here, as MakeFixedValueVariable and NameVariableAfterObject take care of it.
void RefreshFixedValueVariable(TPromptVar& var, TObject& object) {
  const std::string text = FixedValueText(object);
  var.Description = object.GetName();
  var.PromptType = 0;
  var.DefaultValue = TKadroContents(text);
  var.Value = var.DefaultValue;
  var.DefaultType = 2;
  // Counted in UTF-16 units of the stored default, so the default must be set first.
  var.Length = static_cast<int32_t>(var.DefaultValue.Wide().size());
  var.HasMinValue = var.HasMaxValue = false;
  var.MinValue.Clear();
  var.MaxValue.Clear();
}

// The caller owns the result; it is not yet among the label's variables.
std::unique_ptr<TPromptVar> MakeFixedValueVariable(TLabel* label, TObject& object, int id) {
  auto var = std::make_unique<TPromptVar>(label, id);
  // The variable goes by its object's name: the label file keeps that name for the object, and
  // lists that show variables (the RFID dialog's, the link page's) show what the user called it.
  // An object without a name yet keeps the numbered name until the finish names it.
  const std::string name = object.GetName();
  var->LongName = name.empty() ? "FixedV" + std::to_string(id) : name;
  RefreshFixedValueVariable(*var, object);
  return var;
}

// Builds the picture from the right, starting with the decimals. For length 10 with "," and "." it
// goes from ".99" to "999.99", and the remaining 4 places become a separator and three digits:
// "999,999.99". Length 8 leaves 2 places after the first group and gives "9,999.99". A length of 3
// or less gives just the decimals.
std::string MoneyPictureText(int length, const std::string& thousands, const std::string& decimal) {
  std::string text = decimal + "99";
  bool first = true;
  while (static_cast<int>(text.size()) < length) {
    // One place is counted for the separator in any case, so a picture of 7 stops at 999.99.
    const int left = length - static_cast<int>(text.size());
    if (!first && left >= 2) text = thousands + text;
    const int places = std::min(3, first ? left : left - 1);
    if (places <= 0) break;
    text = std::string(static_cast<size_t>(places), '9') + text;
    first = false;
  }
  return text;
}

// Without a format there is nothing to compare with, and the limits stay as they are. The format
// must therefore be set on the variable before this is called.
void OrderRollOverLimits(TVar& var) {
  // Compared as the counter compares a value with its limits.
  if (var.Format != nullptr && var.Format->CompareValues(var.MinValue, var.MaxValue, var.GetInputPicture()) > 0)
    std::swap(var.MinValue, var.MaxValue);
}

// The limits do not record which of them is the roll-over value, so it is taken to be the one that
// differs from the start: start 1 with limits 1 and 99 gives 99. When both or neither equal the
// start, the direction decides: the lower limit for counting down (IncrementType 2), else the
// upper.
std::string RollOverValueOf(const TVar& var) {
  const bool minIsStart = var.MinValue == var.DefaultValue;
  const bool maxIsStart = var.MaxValue == var.DefaultValue;
  if (minIsStart != maxIsStart) return (minIsStart ? var.MaxValue : var.MinValue).Narrow();
  return (var.VarIncrement.IncrementType == 2 ? var.MinValue : var.MaxValue).Narrow();
}

// Runs a throwaway variable through ten prints and joins the values with commas. An empty start,
// or roll-over without its value, gives an empty preview.
std::string CounterPreviewText(TLabel* label, const CounterPreviewSettings& s) {
  if (s.start.empty() || (s.rollOver && s.rollOverValue.empty())) return std::string();
  TPromptVar var(label, 0);
  // The preview counts the way the finished counter will: digits count as numbers.
  TFormat* digits = FindLabelFormat(label, 1);
  var.SetFormatID(digits != nullptr && digits->IsValidValue(TKadroContents(s.start), nullptr) ? 1 : 0);
  var.Length = s.length;
  var.Value = var.DefaultValue = TKadroContents(s.start);
  var.DefaultType = 2;
  var.VarIncrement.IncrementType = s.up ? 1 : 2;
  var.VarIncrement.StepKind = 0;
  var.VarIncrement.StepInt = s.step;
  var.Count = std::max(1, s.labelsPerValue);
  var.RollOver = s.rollOver;
  var.HasMinValue = var.HasMaxValue = s.rollOver;
  if (s.rollOver) {
    // The start is one limit and the roll-over value the other, placed by direction. The user may
    // have typed them the other way round, such as counting up from 50 with roll-over value 10, so
    // they are put in order afterwards.
    var.MinValue = TKadroContents(s.up ? s.start : s.rollOverValue);
    var.MaxValue = TKadroContents(s.up ? s.rollOverValue : s.start);
    OrderRollOverLimits(var);
  }
  std::string out;
  for (int i = 0; i < 10; ++i) {
    TKadroContents text;
    var.GetPrintText(text, nullptr);
    if (i) out += ", ";
    out += text.Narrow();
    // Counting comes after the text is taken, so the preview begins with the start value itself.
    var.Increment(1, 1);
  }
  return out;
}

// A block too short for these entries leaves zeros, which CheckPrinterCounterRules refuses as a
// printer without counters.
PrinterCounterCaps ReadCounterCaps(const TSVisor& visor) {
  const auto& b = visor.GetCounterCaps();
  PrinterCounterCaps caps;
  caps.kind = static_cast<int>(HelperWord(b.data(), b.size(), 2));
  caps.maxStep = static_cast<int>(HelperWord(b.data(), b.size(), 4));
  caps.maxCounters = static_cast<int>(HelperWord(b.data(), b.size(), 8));
  caps.maxDigits = static_cast<int>(HelperWord(b.data(), b.size(), 10));
  return caps;
}

unsigned ReadClockWord(const TSVisor& visor) {
  const auto& b = visor.GetClockCaps();
  return HelperWord(b.data(), b.size(), 2);
}

unsigned ReadDriverConcatWord(const TSVisor& visor) {
  const auto b = visor.GetDriverInfo();
  return HelperWord(b.data(), b.size(), 16);
}

unsigned ReadInfoBlock6Value(const TSVisor& visor) {
  const auto b = visor.GetInfoBlock6();
  return HelperWord(b.data(), b.size(), 2);
}

// Sizes are in tenths of a point, and `offered` must be in ascending order. With 80, 100 and 120
// offered, 60 becomes 80, 104 stays 104 because it shares its whole points with 100, 112 becomes
// 120 and 300 becomes 120. With nothing offered the wanted size stands.
int SnapFontSize(int wanted, const std::vector<int>& offered) {
  if (offered.empty()) return wanted;
  const int points = (wanted + 5) / 10;
  if (points < (offered.front() + 5) / 10) return offered.front();
  for (int size : offered)
    if (size / 10 == wanted / 10) return wanted;
  for (int size : offered)
    if ((size + 5) / 10 >= points) return size;
  return offered.back();
}

// Returns whether any character was refused, with the remaining text in `kept`. Line breaks are
// not put to `allowed`; they are judged by what surrounds them.
bool KeepFormatCharacters(const std::u16string& text, const std::function<bool(char16_t)>& allowed,
                          std::u16string& kept) {
  kept.clear();
  bool dropped = false;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') {
      // The second half of a kept CR LF belongs to the break already taken.
      const bool sameBreak = c == u'\n' && !kept.empty() && kept.back() == u'\r';
      const bool opensLine = kept.empty() || kept.back() == u'\n';
      // A break that would leave an empty line is skipped once something was dropped, since that
      // line may have been emptied by the dropping: "#", break, "A" with "#" refused leaves just
      // "A". While nothing has been dropped, empty lines are the user's own and stay.
      if (sameBreak || !opensLine || !dropped) kept += c;
    } else if (allowed(c)) {
      kept += c;
    } else {
      dropped = true;
    }
  }
  // Breaks taken before the first refused character may be all that is left; such a text counts as
  // empty.
  if (dropped && kept.find_first_not_of(u"\r\n") == std::u16string::npos) kept.clear();
  return dropped;
}

// The tag dialog works on the label's own tag, so the wizard's copy is lent to the tag while the
// dialog runs and taken back afterwards. Nothing happens without a kadroView, for tag type 0, or
// for a type the printer driver does not list.
void EditTagSettingsCopy(TLabel& label, int tagType, TRFIDPrinterSettings& copy, int& copyType) {
  auto* view = dynamic_cast<kadroView*>(label.View);
  if (view == nullptr || tagType == 0 || label.GetVisor().FindTagType(tagType) == nullptr) return;
  TRFIDTag& tag = label.GetRFIDTag();
  const int keptType = tag.GetTagType();
  const TRFIDPrinterSettings keptSettings = tag.PrinterSettings;
  tag.SetTagType(tagType, false);
  // Settings edited for another tag type do not carry over: the copy starts again from what the
  // tag holds after its type was set, and `copyType` remembers which type it now belongs to.
  if (tagType != copyType) {
    copy = tag.PrinterSettings;
    copyType = tagType;
  }
  tag.PrinterSettings = copy;
  view->CmRfidTag();
  copy = tag.PrinterSettings;
  tag.SetTagType(keptType, false);
  // The settings go back after the type, so that whatever SetTagType does to them is overwritten
  // by the kept ones.
  tag.PrinterSettings = keptSettings;
}

// The proxy is given the object and the label before it is asked, because its answer may depend on
// them. An exception from the provider counts as not ready instead of ending the wizard.
int ScriptSetupReady(TIKCPLib4Proxy& proxy, TLabel* label, TObject* object) {
  try {
    if (auto face = TExternalOperator::ObjectFace(object)) proxy.PutLabelObject(face);
    if (label != nullptr)
      if (auto face = label->GetAutomationObject()) proxy.PutLabel(face);
    return proxy.CanFinishSetup();
  } catch (const std::exception&) {
    return 0;
  }
}

// The detached function is owned by `gone` and destroyed on return. The result therefore tells
// only which function was there, for comparing addresses, and must not be dereferenced; null means
// the object had none.
const TOperator* RemoveServingFunction(TLabel& label, TObject& object) {
  TOperator* served = object.FindProviderFunction();
  if (served == nullptr) return nullptr;
  while (!served->InVars.Empty()) served->RemoveInput(served->InVars[0]);
  std::unique_ptr<TOperator> gone = label.Functions.Detach(served);
  if (gone) gone->OutVars.Flush();
  return served;
}

// Returns whether the provider accepted its setup. On an exception `shown` keeps what it had, but
// the marking of the variable and the function below still takes place, as the provider may have
// created them before it failed.
bool ApplyScriptSource(TLabel& label, TObject& object, TExternalOpProvider& provider, TIKCPLib4Proxy& proxy,
                       std::u16string& shown) {
  constexpr int kOutsideKind = 9;
  bool applied = false;
  try {
    proxy.ReleaseObjects();
    if (auto face = TExternalOperator::ObjectFace(&object)) proxy.PutLabelObject(face);
    if (auto face = label.GetAutomationObject()) proxy.PutLabel(face);
    proxy.ApplySetup();
    shown = provider.InterfaceVersion >= 6 ? proxy.GetDefinitionTextW() : TKadroContents(proxy.GetDefinitionText()).Wide();
    applied = true;
  } catch (const std::exception&) {
  }
  if (object.Variable != nullptr) object.Variable->InputType = VarExternalOutput;
  TOperator* served = object.FindProviderFunction();
  if (served == nullptr) return applied;
  auto* outside = dynamic_cast<TExternalOperator*>(served);
  if (outside != nullptr) {
    outside->ProviderName = provider.InternalName;
    outside->bContentsProvider = true;
  }
  served->OperatorKind = kOutsideKind;
  // Each input must also know this function as its consumer. The search before adding keeps an
  // input that is already linked from being listed twice.
  for (TVar* in : served->InVars)
    if (std::find(in->Consumers.begin(), in->Consumers.end(), served) == in->Consumers.end())
      in->Consumers.push_back(served);
  if (TVar* out = served->OutVars.Empty() ? nullptr : served->OutVars[0]) {
    out->InputType = VarExternalOutput;
    if (DeskTop.VariableViewMode == 1) label.PropagateVariable(served, true, true);
    TKadroContents value;
    out->ComputeValue(value, 0, false);
    std::u16string contents;
    // From interface version 3 on the provider can give the real contents, which then replace the
    // definition text. If it gives none, the definition text remains what is shown.
    if (applied && outside != nullptr && provider.InterfaceVersion >= 3 &&
        outside->GetContents(&label, &object, out, contents))
      shown = contents;
  }
  return applied;
}

namespace {
// Cuts text that does not fit and always ends it with a zero. `room` counts that zero and must be
// at least 1.
void CopyPageText(char* out, size_t room, const std::string& text) {
  const size_t n = std::min(text.size(), room - 1);
  std::copy_n(text.data(), n, out);
  out[n] = '\0';
}
// Without a match the selection stays as it was; MakePageVariable relies on its own check of
// FormatID to catch that case.
void SelectItemData(TComboBoxData& list, uint32_t data) {
  for (size_t i = 0; i < list.ItemDatas.size(); ++i)
    if (list.ItemDatas[i] == data) list.Select(static_cast<int>(i));
}
std::string PageMnemonics(const std::string& text) { return EncodeSpecialChars(TKadroContents(text), false, true).Narrow(); }
int PageInt(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

// Starts from the new variable's own definition, overlays the page's fields and writes it back, so
// fields the pages do not offer keep their defaults. The caller owns the result, and the label is
// used only for its formats.
std::unique_ptr<TPromptVar> MakePageVariable(TLabel* label, int id, const TSourcePagesXfer& b, bool counter) {
  auto v = std::make_unique<TPromptVar>(label, id);
  TVarDefinitionXfer x;
  v->GetDefinition(x);
  CopyPageText(x.Name, sizeof x.Name, "PromptV" + std::to_string(id));
  x.MultiLine = 0;
  x.Lines = 1;
  x.PromptEvery = x.PromptPerQuantity = x.PromptFixed = 0;
  x.PromptOnce = 1;
  int format = 0;
  if (counter) {
    const bool up = b.Is(b.Up);
    x.DefaultText = PageMnemonics(b.StartValue);
    // A start value not asked for is fixed: the counter starts there without a question.
    x.PromptFixed = b.Is(b.AskStart) ? 0 : 1;
    x.PromptOnce = b.Is(b.AskStart) ? 1 : 0;
    x.PromptText = b.StartPrompt;
    x.Width = PageInt(b.CounterLength);
    x.PlainPage = TVarCountingPage{};
    x.PlainPage.Up = up ? 1 : 0;
    x.PlainPage.Down = up ? 0 : 1;
    x.PlainPage.Count = std::max(1, PageInt(b.LabelsPerValue));
    x.PlainPage.Step1 = PageInt(b.Step);
    // Counting up runs from the start to the roll-over value, counting down the other way.
    x.RollOver = b.Is(b.RollOver) ? 1 : 0;
    x.HasMinValue = x.HasMaxValue = x.RollOver;
    // Counting up from 1 with roll-over value 99 and counting down from 99 with roll-over value 1
    // both give the limits 1 and 99.
    x.MinValue = x.RollOver ? PageMnemonics(up ? b.StartValue : b.RollOverValue) : std::string();
    x.MaxValue = x.RollOver ? PageMnemonics(up ? b.RollOverValue : b.StartValue) : std::string();
    const TFormat* numeric = FindLabelFormat(label, 1);
    format = numeric && numeric->IsValidValue(TKadroContents(b.StartValue), nullptr) ? 1 : 0;
  } else {
    x.PromptText = b.Prompt;
    x.Width = PageInt(b.PromptLength);
    x.ValueRequired = b.Is(b.Required) ? 1 : 0;
    format = b.Is(b.Format1) ? 1 : b.Is(b.Format2) ? 2 : 0;
  }
  SelectItemData(x.FormatChoiceList, static_cast<uint32_t>(format));
  v->SetDefinition(x);
  // A label whose own list holds only its printer's formats still knows the program's.
  if (v->FormatID != format) v->SetFormatID(format);
  // Has to follow the setting of the format, because the limits are compared through it.
  if (counter && v->RollOver) OrderRollOverLimits(*v);
  // The counter shows its start value until it is asked for or counts.
  if (counter) {
    v->Value = v->DefaultValue;
    if (b.Is(b.AskStart)) v->DefaultType = 1;
  }
  return v;
}

// Reads the check state from the controls themselves, so the answer follows a click before the
// pages are transferred. A control that is missing counts as not checked. Getting the same page
// back means there is no next one: the general page with fixed text, and the advanced page.
int NextSourcePage(const TWindow& wizard, int page) {
  using namespace textwiz;
  const auto on = [&](int id) {
    const auto* box = dynamic_cast<const TCheckBox*>(wizard.ChildWithId(id));
    return box != nullptr && box->GetCheck() == BF_CHECKED;
  };
  switch (page) {
    case GeneralPage: return on(VariableId) ? SourcePage : GeneralPage;
    case SourcePage:
      if (on(CounterId)) return CounterPage;
      if (on(PromptedId)) return PromptPage;
      if (on(LinkedId)) return LinkedPage;
      if (on(DatabaseId)) return DatabasePage;
      if (on(RfidId)) return RfidPage;
      if (on(ScriptId)) return ScriptPage;
      // Date and time share one page, so it serves whichever of the two is checked.
      return ClockPage;
    case CounterPage: return CounterDetailsPage;
    default: return AdvancedPage;
  }
}

// The numbers are those of TTextWizard::Preset; PresetNone and unknown values start at the choice
// of source.
int SourcePageOfPreset(int preset) {
  using namespace textwiz;
  switch (preset) {
    case 1: return PromptPage;
    case 2: return CounterPage;
    case 3:
    case 4: return ClockPage;
    case 5: return DatabasePage;
    case 6: return LinkedPage;
    case 7: return RfidPage;
    case 8: return ScriptPage;
    default: return SourcePage;
  }
}

// The format id tells the two kinds apart, 6 for a date and 7 for a time, and LoadClockPage reads
// it back the same way. An empty picture leaves the output picture at its class's default.
// MakePageClock builds the final clock on this one too.
std::unique_ptr<TClockVar> MakeSampleClock(TLabel* label, bool date, const std::string& picture) {
  auto clock = std::make_unique<TClockVar>(label);
  clock->InputType = VarClock;
  clock->SetFormatID(date ? 6 : 7);
  if (date) {
    clock->SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
    clock->SetOutputPicture(picture.empty() ? std::make_unique<TDatePicture>() : std::make_unique<TDatePicture>(picture));
  } else {
    clock->SetInputPicture(std::make_unique<TTimePicture>("HH:MM:SS"));
    clock->SetOutputPicture(picture.empty() ? std::make_unique<TTimePicture>() : std::make_unique<TTimePicture>(picture));
  }
  return clock;
}

std::string ClockPrintText(TClockVar& clock) {
  clock.PrepareForPrint(2);
  TKadroContents out;
  clock.GetPrintText(out, nullptr);
  return out.Narrow();
}

// The steps are filled in even when they do not apply; only IncrementType 3 makes them count. It
// is set when at least one offset is 1 or more and the page is not locked: 30 days give StepDay 30
// with type 3, all zeros give type 0.
TVarIncrement ClockPageOffsets(const TSourcePagesXfer& page, bool date, bool locked) {
  const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
  TVarIncrement step;
  step.IncrementType = 0;
  if (date) {
    step.StepKind = 1;
    step.StepDay = whole(page.Days);
    step.StepMon = whole(page.Months);
    step.StepYear = whole(page.Years);
    if (!locked && (page.Days >= 1 || page.Months >= 1 || page.Years >= 1)) step.IncrementType = 3;
  } else {
    step.StepKind = 2;
    step.StepDay = 0;
    // Each time step is kept in a single byte, so the page's values must lie between 0 and 255 to
    // arrive unchanged.
    step.StepSec = static_cast<uint8_t>(whole(page.Seconds));
    step.StepMin = static_cast<uint8_t>(whole(page.Minutes));
    step.StepHour = static_cast<uint8_t>(whole(page.Hours));
    if (!locked && (page.Seconds >= 1 || page.Minutes >= 1 || page.Hours >= 1)) step.IncrementType = 3;
  }
  return step;
}

// Brings half-typed numbers into a usable range, so the preview can be drawn while the user is
// still editing: length 0 becomes 1, 300 becomes 255, and step 0 becomes 1.
CounterPreviewSettings CounterPageSettings(const TSourcePagesXfer& page) {
  const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
  CounterPreviewSettings s;
  s.length = std::clamp(whole(page.CounterLength), 1, 255);
  s.start = page.StartValue;
  s.up = !page.Is(page.Down);
  s.step = std::max(1, whole(page.Step));
  s.labelsPerValue = std::max(1, whole(page.LabelsPerValue));
  s.rollOver = page.Is(page.RollOver);
  s.rollOverValue = page.RollOverValue;
  return s;
}

void CutCounterValues(int length, TEdit* start, TEdit* rollOver) {
  // A length outside the range, as may occur while it is being typed, leaves the limits of both
  // edits unchanged.
  if (length < 1 || length > 255) return;
  // Both edits also take no more than that many characters while typing and pasting.
  for (TEdit* e : {start, rollOver}) e->LimitText(length);
}

// An index within the list wins; otherwise the text kept in Selection is used, which covers a
// picture that was typed rather than chosen.
std::string ComboChoiceText(const TComboBoxData& d) {
  if (d.SelIndex >= 0 && d.SelIndex < static_cast<int>(d.Strings.size())) return d.Strings[static_cast<size_t>(d.SelIndex)];
  return d.Selection;
}

uint32_t ComboChoiceItem(const TComboBoxData& d, uint32_t none) {
  if (d.SelIndex >= 0 && d.SelIndex < static_cast<int>(d.ItemDatas.size())) return d.ItemDatas[static_cast<size_t>(d.SelIndex)];
  return none;
}

// Both the kind and the class must match, and the first such function of the label is taken.
TSeekOperator* FindLookupFunction(TLabel* label) {
  constexpr int kLookupKind = 4;
  if (label == nullptr) return nullptr;
  for (TOperator* f : label->Functions.All())
    if (f->OperatorKind == kLookupKind)
      if (auto* lookup = dynamic_cast<TSeekOperator*>(f)) return lookup;
  return nullptr;
}

// No source, no format and no counting direction is checked here, so the caller has to choose them
// afterwards, for instance with CheckPresetSource for the source.
void SetSourcePageDefaults(TSourcePagesXfer& b) {
  b.Prompt.clear();
  b.PromptLength = 10;
  b.Required = BF_CHECKED;
  b.ClearSources();
  b.Format0 = b.Format1 = b.Format2 = BF_UNCHECKED;
  b.CounterLength = 8;
  b.AskStart = BF_UNCHECKED;
  b.StartValue = "1";
  b.StartPrompt.clear();
  b.Up = b.Down = BF_UNCHECKED;
  b.Step = b.LabelsPerValue = 1;
  b.RollOver = BF_UNCHECKED;
  b.RollOverValue.clear();
  b.Links.Clear();
  b.NoSeparator = BF_CHECKED;
  b.NewLine = b.OwnSeparator = BF_UNCHECKED;
  b.Separator.clear();
  b.PrinterClockPicture.Clear();
  b.ClockPicture.Clear();
}

void CheckPresetSource(TSourcePagesXfer& b, int preset) {
  b.ClearSources();
  switch (preset) {
    case 2: b.Counter = BF_CHECKED; break;
    case 3: b.Date = BF_CHECKED; break;
    case 4: b.Time = BF_CHECKED; break;
    case 5: b.Database = BF_CHECKED; break;
    case 6: b.Linked = BF_CHECKED; break;
    // This preset also switches the general page from fixed text to variable; the others leave
    // that choice to the caller.
    case 7:
      b.Rfid = BF_CHECKED;
      b.Variable = BF_CHECKED;
      b.FixedText = BF_UNCHECKED;
      break;
    case 8: b.Script = BF_CHECKED; break;
    default: b.Prompted = BF_CHECKED; break;
  }
}

// A counter is a prompted variable with an increment, so InputType alone does not tell the prompt
// page from the counter page.
int SourcePageOfVariable(const TVar& var) {
  using namespace textwiz;
  switch (var.InputType) {
    case VarPrompted: return var.VarIncrement.IncrementType != 0 ? CounterPage : PromptPage;
    case VarClock:
    case VarPrinterClock: return ClockPage;
    case VarFunctionOutput: return LinkedPage;
    case VarDatabaseOutput: return DatabasePage;
    case VarExternalOutput: return ScriptPage;
    default: return GeneralPage;
  }
}

// The reverse of ClockPageOffsets. Steps of a clock that does not move are shown as 0, whatever
// its step fields hold. Other source boxes are not unchecked here, so they have to be cleared
// before.
void LoadClockPage(TSourcePagesXfer& b, const TVar& clock) {
  const TVarIncrement& s = clock.VarIncrement;
  const bool stepped = s.IncrementType == 3;
  if (clock.FormatID == 6) {
    b.Date = BF_CHECKED;
    b.Days = stepped ? s.StepDay : 0;
    b.Months = stepped ? s.StepMon : 0;
    b.Years = stepped ? s.StepYear : 0;
  } else {
    b.Time = BF_CHECKED;
    b.Seconds = stepped ? s.StepSec : 0;
    b.Minutes = stepped ? s.StepMin : 0;
    b.Hours = stepped ? s.StepHour : 0;
  }
  b.Up = BF_CHECKED;
}

// A locked page gives a clock without offset, even if the page still holds numbers for one.
std::unique_ptr<TClockVar> MakePageClock(TLabel* label, int id, const TSourcePagesXfer& page, bool date,
                                         const std::string& picture, bool locked) {
  std::unique_ptr<TClockVar> clock = MakeSampleClock(label, date, picture);
  clock->ID = id;
  clock->LongName = "ClockV" + std::to_string(id);
  // The clock keeps the increment's other fields as they are: only a moved clock steps.
  const TVarIncrement offsets = ClockPageOffsets(page, date, locked);
  TVarIncrement& s = clock->VarIncrement;
  s.IncrementType = 0;
  if (offsets.IncrementType == 3) {
    s.IncrementType = 3;
    s.StepKind = offsets.StepKind;
    if (date) {
      s.StepDay = offsets.StepDay;
      s.StepMon = offsets.StepMon;
      s.StepYear = offsets.StepYear;
    } else {
      s.StepSec = offsets.StepSec;
      s.StepMin = offsets.StepMin;
      s.StepHour = offsets.StepHour;
    }
  }
  return clock;
}

// Goes on after a failure so that the user sees every reason at once. The entries go to the shared
// error list, and the result is true only when that list is empty, so it must be empty before the
// call.
bool CheckPrinterCounterRules(TLabel& label, const TSourcePagesXfer& b, unsigned caps, int counters) {
  // Detail entries: the printer keeps no counter, not on a sheet of several labels, not that
  // many digits, not that step, not counting down, no prefix or suffix, no roll-over, not that
  // many counters.
  enum : long { NoCounter = 1336, TooManyDigits = 1338, StepTooLarge = 1340, TooManyCounters = 1341,
                SeveralLabels = 1342, NoPrefixOrSuffix = 1346, NoCountingDown = 15040, NoRollOver = 15041 };
  TExtKadroError& details = ExtKadroError();
  const PrinterCounterCaps counter = ReadCounterCaps(label.GetVisor());
  auto fail = [&](long id) { details.AddEntry(id, TKadroContents("")); };
  const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
  if (!(caps & 1)) fail(NoCounter);
  if (counter.kind == 0) fail(NoCounter);
  const int across = std::max(1, label.GetSettings().WebX), down = std::max(1, label.GetSettings().WebY);
  if (across > 1 || down > 1) fail(SeveralLabels);
  if (whole(b.CounterLength) > counter.maxDigits) fail(TooManyDigits);
  if (whole(b.Step) > counter.maxStep) fail(StepTooLarge);
  if (b.Is(b.Down) && (caps & 4)) fail(NoCountingDown);
  if ((!b.Prefix.IsEmpty() || !b.Suffix.IsEmpty()) && !(caps & 2)) fail(NoPrefixOrSuffix);
  if (b.Is(b.RollOver) && counter.kind != 1) fail(NoRollOver);
  // Every label of the sheet needs counters of its own: 2 counters on a sheet of 3 by 2 labels
  // take 12.
  if (counters * across * down > counter.maxCounters) fail(TooManyCounters);
  return details.GetEntryCount() == 0;
}

// False when the shown variable is a counter feeding a concatenation, unless printer-side
// variables are in use or bit 2 of the printer's word is set. Inputs are compared by ID, so a
// rebuilt variable with the same ID is recognised.
bool CounterMayStayWithPrinter(TLabel* label, const TVar* shown, unsigned printerWord) {
  constexpr int kConcatKind = 1;
  if (label == nullptr || shown == nullptr) return true;
  if (varlink::UsePrinterSideVariables(label) || (printerWord & 2)) return true;
  for (TOperator* f : label->Functions.All()) {
    if (f->OperatorKind != kConcatKind) continue;
    for (TVar* in : f->InVars)
      if (in->ID == shown->ID && in->InputType == VarPrompted && in->VarIncrement.IncrementType != 0) return false;
  }
  return true;
}

// An object with the same ID counts as the object itself, which matters when the wizard works on
// an instance outside the label's list. Upper and lower case are treated as equal.
bool IsNameOfAnotherObject(TLabel& label, const TObject& self, const std::string& name) {
  const auto sameNoCase = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  // Objects showing the same variable (or the same hidden fixed value) rightly share its name:
  // reading a label names every object after the variable it shows.
  const auto sharesSource = [&self](const TObject& o) {
    for (const TVar* mine : {self.Variable, self.SecondVariable})
      if (mine != nullptr && (o.Variable == mine || o.SecondVariable == mine)) return true;
    return false;
  };
  for (const TObject* o : label.GetObjects())
    if (o != &self && o->ID != self.ID && sameNoCase(o->GetName(), name) && !sharesSource(*o)) return true;
  return false;
}

void NameVariableAfterObject(TObject& object) {
  if (object.Variable != nullptr) {
    // A database output keeps its name instead of taking that of the object showing it.
    if (object.Variable->InputType != VarDatabaseOutput) object.Variable->LongName = object.Name;
  } else if (object.SecondVariable != nullptr) {
    object.SecondVariable->LongName = object.Name;
  }
}

// Returns 0 when the change is acceptable, else the message id to report. A text that feeds a join
// kept by the printer must stay fixed, and its new contents must be accepted by that join.
int CheckPrinterJoinInput(TLabel& label, const TObject& object, const TSourcePagesXfer& page) {
  TVar* fed = object.Variable ? object.Variable : object.SecondVariable;
  if (fed == nullptr || !fed->IsPrinterFixedConcatInput()) return 0;
  if (!page.Is(page.FixedText)) return Msg::TextPartOfPrinterJoin;
  const TKadroContents fixed = DecodeSpecialChars(page.Text, false);
  if (fixed.IsEmpty()) return 0;
  // The trial computes the chain's outputs, and the objects showing them, with the new text: a
  // refused finish must not leave them showing it, nor an accepted one before the text is the
  // object's. The chain is computed again from the old text, and the values are put back.
  std::vector<std::pair<TKadroContents, int32_t>> kept;
  for (const TVar* v : label.Vars) kept.emplace_back(v->Value, v->Length);
  const TKadroContents was = fed->DefaultValue;
  const bool takes = fed->CanPrinterTakeFixedValue(fixed);
  // Run for its effect only: it computes the chain again from the old text.
  fed->CanPrinterTakeFixedValue(was);
  std::size_t at = 0;
  // The values are matched by position, which holds as long as the trial neither adds, removes nor
  // reorders variables.
  for (TVar* v : label.Vars) {
    v->Value = kept[at].first;
    v->Length = kept[at++].second;
  }
  return takes ? 0 : Msg::TextPrinterJoinsCannotTake;
}

// Tests the new text against the format of every object that shows a concatenation fed by the
// hidden variable. Just this piece is tested, not the joined result.
bool FixedTextFitsJoins(TLabel& label, const TObject& object, const TSourcePagesXfer& page) {
  const TVar* hidden = object.SecondVariable;
  if (page.Text.IsEmpty() || hidden == nullptr || !page.Is(page.FixedText)) return true;
  const TKadroContents fixed = DecodeSpecialChars(page.Text, false);
  for (TOperator* f : label.Functions.All()) {
    if (f->OperatorKind != OpConcatenation || !f->HasInput(hidden->ID)) continue;
    for (const TObject* o : label.GetObjects())
      for (TVar* out : f->OutVars)
        if (o->Variable == out && o->Format != nullptr && !o->Format->IsValidValue(fixed, nullptr)) return false;
  }
  return true;
}

void ShowComputedValue(TLabel& label, TObject& object, TVar& var, bool sample) {
  TKadroContents value;
  var.ComputeValue(value, 0, false);
  // A value the object's format refuses is replaced by a sample of the variable's size, so the
  // object has something valid to show.
  if (sample && object.Format != nullptr && !object.Format->IsValidValue(value, nullptr))
    object.Format->MakeSampleText(value, var.MultiLine ? var.LineLength : var.Length, var.MultiLine ? var.nLines : 1,
                                  true);
  object.SetContents(value, -1, -1);
  // Other objects showing the same variable follow. Each is invalidated before and after, since
  // new contents can change the area it covers; the edited object itself is not invalidated here.
  for (TObject* o : label.GetObjects()) {
    if (o == &object || o->Variable == nullptr || o->Variable->ID != var.ID) continue;
    label.InvalidateObject(o);
    o->SetContents(value, -1, -1);
    label.InvalidateObject(o);
  }
}

// Parked variables are searched as well, so an ID still held by one of them is not given out
// again.
int FreeVariableID(TLabel& label) { return FindFreeVarID(label.Vars, label.Registry.Parked(), 0); }

// Puts `to` in the place of `from` among the function's inputs, adding it only if it is not there
// yet. A concatenation also keeps its sequence as IDs, which must follow or the new piece loses
// its place: with 7 replaced by 12, the order 4, 7, 9 becomes 4, 12, 9.
void FollowJoin(TOperator& f, TVar& from, TVar& to) {
  f.ReplaceVariable(&from, &to);
  f.RemoveInput(&from);
  if (!f.HasInput(to.ID)) f.AddInput(&to);
  if (auto* conc = dynamic_cast<TConcOperator*>(&f))
    for (int32_t& id : conc->Order)
      if (id == from.ID) id = to.ID;
}
