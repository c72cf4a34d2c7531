// A variable's definition to and from the transfer record of the variable pages.
#include <algorithm>
#include <cstring>

#include "services/StringResources.h"
#include "services/TextHelpers.h"
#include "variables/TClockVar.h"
#include "variables/TFPPicture.h"
#include "variables/TListPicture.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarDefinitionXfer.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"
#include "variables/VarText.h"
#include "services/MessageIds.h"

namespace {

// Stands in the kind list for a prompted variable whose input picture is a list. It lies beyond
// the VarKind values, so it can share their item data, and it must not reach InputType:
// SetDefinition turns it back into VarPrompted plus PictureList.
constexpr int kListKind = 11;
constexpr int kDateFormat = 6;
constexpr int kTimeFormat = 7;

// Strings and ItemDatas grow together, so one index serves both. With several selected entries the
// last one added wins.
void Add(TComboBoxData& list, const std::string& text, uint32_t data, bool select = false) {
  list.Strings.push_back(text);
  list.ItemDatas.push_back(data);
  if (select) list.Select(static_cast<int>(list.Strings.size()) - 1);
}
// An index outside ItemDatas, including a negative one for no selection, gives the fallback;
// SetDefinition passes the variable's current setting there, so an untouched list changes nothing.
int SelectedData(const TComboBoxData& list, int fallback) {
  if (list.SelIndex < 0 || list.SelIndex >= static_cast<int>(list.ItemDatas.size())) return fallback;
  return static_cast<int>(list.ItemDatas[static_cast<size_t>(list.SelIndex)]);
}
std::string SelectedText(const TComboBoxData& list) {
  if (list.SelIndex < 0 || list.SelIndex >= static_cast<int>(list.Strings.size())) return list.Selection;
  return list.Strings[static_cast<size_t>(list.SelIndex)];
}
// Counterpart of SelectedText: a text that is not in the list goes to Selection and leaves the
// index alone, and SelectedText reads it from there when no entry is selected. A picture outside
// the offered ones survives the round trip this way.
void SelectText(TComboBoxData& list, const std::string& text) {
  for (size_t i = 0; i < list.Strings.size(); ++i)
    if (list.Strings[i] == text) {
      list.Select(static_cast<int>(i));
      return;
    }
  list.Selection = text;
}
// Cuts the text to capacity - 1 characters and always ends it with a zero; capacity must be at
// least 1, as the subtraction is unsigned.
void CopyText(char* out, size_t capacity, const std::string& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}
// Together with FromMnemonics this carries prefix, suffix, limits, default and stored value
// through the record's plain strings: special characters are encoded on the way out and decoded on
// the way back.
std::string Mnemonics(const TKadroContents& text) { return EncodeSpecialChars(text, false, !text.IsWide()).Narrow(); }
TKadroContents FromMnemonics(const std::string& text) { return DecodeSpecialChars(TKadroContents(text), true); }

void FillPage(TVarCountingPage& page, int type, int count, int s1, int s2, int s3) {
  page.None = type == 0;
  page.Up = type == 1;
  page.Down = type == 2;
  page.PrintOnly = type == 3;
  page.Count = count;
  page.Step1 = s1;
  page.Step2 = s2;
  page.Step3 = s3;
}
// Reverses FillPage, testing None, Up and Down in that order; a page with none of the three set
// counts as type 3.
int PageType(const TVarCountingPage& page) {
  if (page.None) return 0;
  if (page.Up) return 1;
  if (page.Down) return 2;
  return 3;
}

}  // namespace

// Fills every list afresh and marks the current setting in it, so that SetDefinition can read the
// record back by selection. It is not a pure read: a variable without a format gets one bound
// here.
void TVar::GetDefinition(TVarDefinitionXfer& x) {
  CopyText(x.Name, sizeof x.Name, LongName);
  CopyText(x.Description, sizeof x.Description, Description);
  x.Width = MultiLine ? LineLength : Length;
  x.FixedLength = FixedLength;

  // Kinds offered.
  x.KindList.Clear();
  x.StoredKind = x.FunctionKind = x.PrinterClock = false;
  // Outputs of functions and databases, and stored values, get a list with just their own kind, so
  // their kind cannot be changed through the list. The others choose between several kinds.
  if (InputType == VarFunctionOutput || InputType == VarDatabaseOutput) {
    Add(x.KindList, LoadResString(InputType == VarFunctionOutput ? Msg::FunctionOutputKind : Msg::DatabaseFieldKind), static_cast<uint32_t>(InputType), true);
    x.FunctionKind = true;
  } else if (InputType == VarStored) {
    Add(x.KindList, LoadResString(Msg::Stored), VarStored, true);
    x.StoredKind = true;
  } else {
    Add(x.KindList, LoadResString(Msg::Prompted), VarPrompted);
    Add(x.KindList, LoadResString(Msg::Clock), VarClock);
    // The printer clock is offered as soon as one of the two picture queries for the label answers
    // with anything.
    const bool printerClocks = !varlink::PrinterClockPictures(Label, false).empty() ||
                               !varlink::PrinterClockPictures(Label, true).empty();
    if (printerClocks) {
      Add(x.KindList, LoadResString(Msg::PrinterClock), VarPrinterClock);
      x.PrinterClock = true;
    }
    // FixedChoice is read here as the caller left it and set back to -1 at the end of this method,
    // so a value other than -1 withholds the stored kind for one call.
    if (x.FixedChoice == -1) Add(x.KindList, LoadResString(Msg::Stored), VarStored);
    Add(x.KindList, LoadResString(Msg::List), kListKind);
    const int wanted = InputType == VarPrompted && InputPicture->Type == PictureList ? kListKind : InputType;
    for (size_t i = 0; i < x.KindList.ItemDatas.size(); ++i)
      if (static_cast<int>(x.KindList.ItemDatas[i]) == wanted && !(wanted == VarStored)) x.KindList.Select(static_cast<int>(i));
    // A kind that has no entry, such as 0 (plain), shows as the first entry, which is the prompted
    // kind.
    if (x.KindList.SelIndex < 0) x.KindList.Select(0);
  }

  // Formats: user formats only when they are the variable's own.
  TFormats& formats = varlink::Formats(Label);
  // The record keeps a pointer to the label's own list, and SetDefinition looks the chosen format
  // up through it, so the list must still exist then.
  x.Formats = &formats;
  // The first format becomes the variable's own before the lists below are built, because the
  // format choice and the picture types both depend on it.
  if (!Format && !formats.empty()) {
    Format = formats.front();
    FormatID = Format->ID;
  }
  x.FormatChoiceList.Clear();
  for (TFormat* f : formats)
    if (f->ID < 500 || f->ID > 999 || f == Format)
      Add(x.FormatChoiceList, f->Name.Narrow(), static_cast<uint32_t>(f->ID), f == Format);

  // Justification.
  x.JustificationList.Clear();
  for (int j = 0; j < 4; ++j) Add(x.JustificationList, LoadResString(Msg::JustificationNames + j), static_cast<uint32_t>(j), j == Justification);
  x.PadCharEntry[0] = static_cast<char>(PadCharacter);
  x.PadCharEntry[1] = '\0';
  x.Prefix = Mnemonics(Prefix);
  x.Suffix = Mnemonics(Suffix);
  CopyText(x.CustomSequence, sizeof x.CustomSequence, sCustomSequence);

  // Counting pages.
  const TVarIncrement& inc = VarIncrement;
  const int type = inc.IncrementType;
  // All three pages are filled from the one increment record, whatever the format. The plain page
  // has no print-only choice, so type 3 shows there as none.
  FillPage(x.PlainPage, type == 3 ? 0 : type, Count, inc.StepInt, 0, 0);
  x.PlainPage.PrintOnly = 0;
  // The meaning of the three steps depends on the page: day, month, year here, and second, minute,
  // hour on the time page. SetDefinition must read them in the same order.
  FillPage(x.DatePage, type, Count, inc.StepDay, inc.StepMon, inc.StepYear);
  FillPage(x.TimePage, type, Count, inc.StepSec, inc.StepMin, inc.StepHour);

  // Picture types that suit the format (the sixth entry is the binary picture).
  x.PictureTypeList.Clear();
  const int inputType = InputPicture->Type;
  for (int i = 0; i <= 5; ++i) {
    if (Format && !Format->SuitsPictureType(i)) continue;
    // Entry 5 carries PictureBinary as its data instead of its index, so the selection has to be
    // read through the item data.
    const int data = i == 5 ? PictureBinary : i;
    // A list picture has no entry of its own, so the money entry is marked in its place. This does
    // not matter while the kind stays a list, since SetDefinition then ignores this selection.
    const bool selected = inputType == PictureList ? i == PictureMoney : data == inputType;
    Add(x.PictureTypeList, LoadResString(Msg::PictureTypeNames + static_cast<unsigned>(i)), static_cast<uint32_t>(data), selected);
  }

  // Pictures.
  x.ListItems.Clear();
  x.InputPictureList.Clear();
  x.OutputPictureList.Clear();
  x.FilledWithList = InputType == VarPrompted && inputType == PictureList;
  if (x.FilledWithList) {
    // Items are numbered from 1 and the first empty one ends the loop. The whole text also goes
    // into ListText, which is what SetDefinition stores.
    for (int n = 1;; ++n) {
      const std::string item = ListPictureItem(InputPicture->Text, n);
      if (item.empty()) break;
      x.ListItems.AddString(item, n == 1);
    }
    x.ListText = InputPicture->Text;
  } else {
    TPictureCombo combo;
    InputPicture->FillPictureCombo(combo, false, Label, false);
    for (const std::string& s : combo) Add(x.InputPictureList, s, 0);
    SelectText(x.InputPictureList, InputPicture->Text);
  }
  x.PictureType = inputType;
  {
    TPictureCombo combo;
    OutputPicture->FillPictureCombo(combo, InputType == VarPrinterClock, Label, true);
    for (const std::string& s : combo) Add(x.OutputPictureList, s, 0);
    SelectText(x.OutputPictureList, OutputPicture->Text);
  }

  // Money.
  x.MoneyPlacementList.Clear();
  // With any other picture type the cast gives null: the symbol is left empty and the first
  // placement is marked.
  const auto* money = dynamic_cast<const TMoneyPicture*>(InputPicture.get());
  CopyText(x.MoneySymbol, sizeof x.MoneySymbol, money ? money->Symbol : std::string());
  const char* placements[] = {"$1", "1$", "$ 1", "1 $"};
  for (int i = 0; i < 4; ++i)
    Add(x.MoneyPlacementList, placements[i], static_cast<uint32_t>(i), money ? money->Placement == i : i == 0);

  // The stored value.
  x.ValueText = InputType == VarStored ? Mnemonics(Value) : std::string();

  x.MultiLine = MultiLine;
  x.WordWrap = WordWrap;
  x.BreakLines = BreakLines;
  // Derived for the page only; SetDefinition reads WordWrap and BreakLines and ignores this flag.
  x.NoBreak = !WordWrap && !BreakLines;
  x.Lines = MultiLine ? nLines : 1;
  x.VarQuantity = VarQuantity;
  x.HasMinValue = HasMinValue;
  x.HasMaxValue = HasMaxValue;
  x.MinValue = Mnemonics(MinValue);
  x.MaxValue = Mnemonics(MaxValue);
  x.RollOver = RollOver;
  x.MinMax = MinMax;
  x.DataChange = DataChange;
  x.VariableChange = VariableChange;
  x.VariableList.Clear();
  if (TVars* vars = varlink::Vars(Label))
    for (TVar* v : *vars) Add(x.VariableList, v->LongName, static_cast<uint32_t>(v->ID), v->LongName == SelectedVarName);

  // Clock roll-overs.
  x.DateRolloverList.Clear();
  for (int t = 0; t <= 8; ++t) {
    // Types 0 to 6 have consecutive string ids, while weekly (7) and daily (8) have their own. The
    // entries stay in type order because SetDefinition takes the list index itself as the type.
    const unsigned id = t <= 6 ? Msg::DateRolloverNames + static_cast<unsigned>(t) : (t == 7 ? Msg::WeeklyRolloverName : Msg::DailyRolloverName);
    Add(x.DateRolloverList, LoadResString(id), static_cast<uint32_t>(t), t == DateRolloverType);
  }
  x.WeekdayList.Clear();
  for (int d = 0; d < 7; ++d) Add(x.WeekdayList, LoadResString(Msg::WeekdayNames + static_cast<unsigned>(d)), static_cast<uint32_t>(d), d == WeekRoloverType);
  x.RolloverTime = RolloverTime;
  x.FixedChoice = -1;
}

// The order matters: the format is bound before the counting page is picked by FormatID, and the
// pictures get their final type before symbols and texts are written into them.
int TVar::SetDefinition(const TVarDefinitionXfer& x) {
  LongName = x.Name;
  Description = x.Description;
  if (x.MultiLine) {
    LineLength = x.Width;
    nLines = x.Lines;
    // Each line takes two more characters for its break, except the last: 3 lines of 30 give 3 *
    // 32 - 2 = 94, that is 90 characters and two breaks.
    Length = x.Lines * (x.Width + 2) - 2;  // the line breaks count
  } else {
    Length = LineLength = x.Width;
    nLines = 1;
  }
  MultiLine = x.MultiLine;
  WordWrap = x.WordWrap;
  BreakLines = x.BreakLines;
  FixedLength = x.FixedLength;
  VarQuantity = x.VarQuantity;
  // The base definition has no lifetime; TPromptVar::SetDefinition sets its own after this call.
  Lifetime = -1;

  const int kindChoice = SelectedData(x.KindList, InputType);
  InputType = kindChoice == kListKind ? VarPrompted : kindChoice;

  TFormats* formats = x.Formats ? x.Formats : &varlink::Formats(Label);
  // An ID that is not in the list leaves the variable without a format and with FormatID 0.
  Format = FindFormatByID(*formats, SelectedData(x.FormatChoiceList, FormatID));
  FormatID = Format ? Format->ID : 0;
  Justification = SelectedData(x.JustificationList, Justification);
  PadCharacter = static_cast<unsigned char>(x.PadCharEntry[0] ? x.PadCharEntry[0] : ' ');
  HasMinValue = x.HasMinValue;
  HasMaxValue = x.HasMaxValue;
  MinValue = FromMnemonics(x.MinValue);
  MaxValue = FromMnemonics(x.MaxValue);
  Prefix = FromMnemonics(x.Prefix);
  Suffix = FromMnemonics(x.Suffix);

  // The counting page of the new format.
  TVarIncrement& inc = VarIncrement;
  // Only the page that belongs to the new format is read; the steps of the other kinds keep their
  // old values in the increment record.
  if (FormatID == kDateFormat) {
    inc.StepKind = 1;
    inc.IncrementType = PageType(x.DatePage);
    Count = x.DatePage.Count;
    inc.StepDay = x.DatePage.Step1;
    inc.StepMon = x.DatePage.Step2;
    inc.StepYear = x.DatePage.Step3;
  } else if (FormatID == kTimeFormat) {
    inc.StepKind = 2;
    inc.IncrementType = PageType(x.TimePage);
    Count = x.TimePage.Count;
    inc.StepSec = static_cast<uint8_t>(x.TimePage.Step1);
    inc.StepMin = static_cast<uint8_t>(x.TimePage.Step2);
    inc.StepHour = static_cast<uint8_t>(x.TimePage.Step3);
  } else {
    inc.StepKind = 0;
    inc.IncrementType = PageType(x.PlainPage);
    Count = x.PlainPage.Count;
    inc.StepInt = x.PlainPage.Step1;
  }
  // Dates and times drop the roll-over switch, the followed variable and the custom sequence,
  // whatever the record says.
  if (FormatID == kDateFormat || FormatID == kTimeFormat) {
    RollOver = false;
    SelectedVarName.clear();
    sCustomSequence.clear();
  } else {
    RollOver = x.RollOver;
    const int sel = x.VariableList.SelIndex;
    // The followed variable is kept by name, and no selection clears it.
    SelectedVarName = sel >= 0 && sel < static_cast<int>(x.VariableList.Strings.size())
                          ? x.VariableList.Strings[static_cast<size_t>(sel)]
                          : std::string();
    sCustomSequence = x.CustomSequence;
  }
  MinMax = x.MinMax;
  DataChange = x.DataChange;
  VariableChange = x.VariableChange;

  // Pictures.
  const int pictureType = kindChoice == kListKind ? PictureList : SelectedData(x.PictureTypeList, InputPicture->Type);
  // New pictures are made only on a change of type, so pictures of the same type keep whatever the
  // record does not carry. Input and output change together.
  if (pictureType != InputPicture->Type) {
    InputPicture = MakePicture(pictureType);
    OutputPicture = MakePicture(pictureType);
  }
  // Money.
  const int placement = x.MoneyPlacementList.SelIndex < 0 ? 0 : x.MoneyPlacementList.SelIndex;
  for (TPicture* p : {InputPicture.get(), OutputPicture.get()})
    if (auto* money = dynamic_cast<TMoneyPicture*>(p)) {
      money->Symbol = x.MoneySymbol;
      money->Placement = placement;
    }
  // Picture texts.
  if (x.FilledWithList) {
    InputPicture->Text = x.ListText;
  } else {
    InputPicture->Text = SelectedText(x.InputPictureList);
    OutputPicture->Text = SelectedText(x.OutputPictureList);
  }
  InputPicture->AutoFill = false;
  OutputPicture->AutoFill = false;

  // Clock roll-overs.
  if (x.DateRolloverList.SelIndex >= 0) DateRolloverType = x.DateRolloverList.SelIndex;
  if (x.WeekdayList.SelIndex >= 0) WeekRoloverType = x.WeekdayList.SelIndex;
  RolloverTime = x.RolloverTime;
  // The weekday index goes back to the caller, -1 when none is selected.
  return x.WeekdayList.SelIndex >= 0 ? x.WeekdayList.SelIndex : -1;
}

// ---------------------------------------------------------------------------------------------
// The prompted variable's and the clock's pages

void TPromptVar::GetDefinition(TVarDefinitionXfer& x) {
  TVar::GetDefinition(x);
  x.DefaultText = Mnemonics(DefaultValue);
  x.DynamicValue = DynamicValue;
  x.ValueRequired = ValueRequired;
  x.PromptText = vartext::Left(Prompt, 255);
  x.PromptEvery = x.PromptOnce = x.PromptPerQuantity = x.PromptFixed = 0;
  // A fixed prompt is marked by DefaultType 2, whatever PromptType holds. The return leaves
  // LifetimeCount as the record had it.
  if (DefaultType == 2) {
    x.PromptFixed = 1;
    return;
  }
  x.PromptEvery = PromptType == 1;
  x.PromptOnce = PromptType == 0;
  x.PromptPerQuantity = PromptType == 2;
  x.LifetimeCount = Lifetime;
  x.PromptFixed = PromptType == 3;
}

int TPromptVar::SetDefinition(const TVarDefinitionXfer& x) {
  const int result = TVar::SetDefinition(x);
  DefaultValue = FromMnemonics(x.DefaultText);
  // A default takes the place of the current value, which is emptied; ApplyDefinitionKeepingValue
  // puts the value back afterwards.
  if (!DefaultValue.IsEmpty()) Value = TKadroContents(std::string());
  DynamicValue = x.DynamicValue != 0;
  ValueRequired = x.ValueRequired != 0;
  Prompt = x.PromptText;
  if (x.PromptFixed) {
    DefaultType = 2;
    PromptType = 0;
  } else {
    // When several choices are set, PromptEvery wins over PromptPerQuantity; with neither the
    // prompt comes once (0).
    PromptType = x.PromptEvery ? 1 : (x.PromptPerQuantity ? 2 : 0);
    DefaultType = !DefaultValue.IsEmpty() || DynamicValue ? 1 : 0;
  }
  // -10: the value lasts for the print quantity, marked as the label file reads it back.
  BasedOnQuantity = PromptType == 2;
  // Must follow the base call, which has set Lifetime to -1. Every-prompting with a count of 5
  // gives 5, per quantity gives -10, and once or fixed stays at -1.
  if (PromptType == 2) Lifetime = -10;
  else Lifetime = PromptType == 1 ? x.LifetimeCount : -1;
  return result;
}

int TClockVar::SetDefinition(const TVarDefinitionXfer& x) {
  const int result = TVar::SetDefinition(x);
  Value = FromMnemonics(x.ClockText);
  return result;
}

// The value is copied first because the prompted variable's and the clock's SetDefinition
// overwrite it. SetDefinition is virtual, so the variable's own version runs; its weekday answer
// is dropped.
void ApplyDefinitionKeepingValue(TVar& variable, const TVarDefinitionXfer& record) {
  const TKadroContents value = variable.Value;
  variable.SetDefinition(record);
  variable.Value = value;
  variable.Changed = true;
}
