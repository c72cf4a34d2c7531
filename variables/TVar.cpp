/*
 * Keeps a variable's value and the rules that guard it. SetValue is the inner way in: it
 * validates, lets the input picture normalize the text and stores it. SetValueFromCommand and
 * SetValueFromAutomation put stricter checks before it, mark the variable as given from outside
 * and queue the value while the printer prints; Undefine takes that mark back. Pictures hold
 * parsed state between calls, so code that compares or converts calls ResetPictures afterwards.
 * The remaining methods build edit validators from the picture or the format, and report the
 * variable as text.
 */
#include "variables/TVar.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TVarFunction.h"
#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TControl.h"
#include "variables/TFPPicture.h"
#include "variables/TFormat.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/TVarValidator.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVarValue.h"
#include "variables/TVars.h"
#include "variables/VarText.h"
#include "services/MessageIds.h"

std::unique_ptr<TVarImage> LoadVarImage(const std::string& path) {
  // Binary mode keeps the bytes exactly as they are on disk. A file that cannot be opened gives
  // null.
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  auto image = std::make_unique<TVarImage>();
  image->Path = path;
  image->Bytes = ss.str();
  return image;
}

// ---------------------------------------------------------------------------------------------
// Construction

TVar::TVar(TLabelCore* label) : TVar(label, -1) {
  // Without an ID of its own the variable is asked for after the label's others.
  if (TVars* vars = varlink::Vars(label))
    PromptOrder = 1000 + NextFreeVarID(*vars, 0);
  else
    PromptOrder = 1000;
}

// Given its ID, a variable counts none of the label's others: building or reading a label of
// many variables stays linear.
TVar::TVar(TLabelCore* label, int id) : Label(label), ID(id), PromptOrder(id + 1000) {
  // The lookup may find nothing, so code that uses Format tests it for null first.
  Format = FindFormatByID(varlink::Formats(label), 0);
  InputPicture = std::make_unique<TPicture>();
  OutputPicture = std::make_unique<TPicture>();
  const SYSTEMTIME now = kadro::platform::GetLocalTime();
  // One reading of the clock serves all five fields, so a new variable starts with no difference
  // between them.
  LastRolloverDate = LastRolloverTime = RolloverTime = SavedRolloverDate = LastDailyRollover = now;
}

// Copies the definition and not the running state: Value, DefaultValue, the saved kind and
// lifetime, the value slots and Consumers are left out. A subclass that needs its default value
// copies it itself, as TPromptVar does. A new field of the definition must be added to this list,
// or copies will silently lose it.
TVar::TVar(const TVar& o)
    : TAutoServed(),  // a copy is a new variable to clients
      Label(o.Label),
      ID(o.ID),
      LongName(o.LongName),
      DBFunctionName(o.DBFunctionName),
      Description(o.Description),
      Prefix(o.Prefix),
      Suffix(o.Suffix),
      InputType(o.InputType),
      Justification(o.Justification),
      DateRolloverType(o.DateRolloverType),
      WeekRoloverType(o.WeekRoloverType),
      PadCharacter(o.PadCharacter),
      FixedLength(o.FixedLength),
      Length(o.Length),
      MultiLine(o.MultiLine),
      WordWrap(o.WordWrap),
      BreakLines(o.BreakLines),
      LineLength(o.LineLength),
      nLines(o.nLines),
      HasMinValue(o.HasMinValue),
      HasMaxValue(o.HasMaxValue),
      MinValue(o.MinValue),
      MaxValue(o.MaxValue),
      Format(o.Format),
      FormatID(o.FormatID),
      BasedOnQuantity(o.BasedOnQuantity),
      PrintJobMark(o.PrintJobMark),
      Lifetime(o.Lifetime),
      Count(o.Count),
      ReplaceLastQueued(o.ReplaceLastQueued),
      SpecialVar(o.SpecialVar),
      VarIncrement(o.VarIncrement),
      RollOver(o.RollOver),
      MinMax(o.MinMax),
      DataChange(o.DataChange),
      VariableChange(o.VariableChange),
      SelectedVarName(o.SelectedVarName),
      OldSelectedVarName(o.OldSelectedVarName),
      LastRolloverDate(o.LastRolloverDate),
      LastRolloverTime(o.LastRolloverTime),
      sCustomSequence(o.sCustomSequence),
      RolloverTime(o.RolloverTime),
      SavedRolloverDate(o.SavedRolloverDate),
      LastDailyRollover(o.LastDailyRollover),
      PromptOrder(o.PromptOrder),
      Tag(o.Tag),
      AutoTrim(o.AutoTrim) {
  std::memcpy(Name, o.Name, sizeof Name);
  // Fresh pictures of the source's class with its texts. Money pictures keep both their symbol
  // and their placement, so that a copy prints exactly as its source does.
  InputPicture = MakePicture(o.InputPicture->Type);
  // Input and output picture are of one class, so the input picture's type decides for both.
  OutputPicture = MakePicture(o.InputPicture->Type);
  InputPicture->Text = o.InputPicture->Text;
  InputPicture->AutoFill = o.InputPicture->AutoFill;
  OutputPicture->Text = o.OutputPicture->Text;
  OutputPicture->AutoFill = o.OutputPicture->AutoFill;
  const auto copyMoney = [](TPicture* to, const TPicture* from) {
    auto* t = dynamic_cast<TMoneyPicture*>(to);
    auto* f = dynamic_cast<const TMoneyPicture*>(from);
    // Both casts succeed only for money pictures; for other types there is nothing more to copy.
    if (t && f) {
      t->Symbol = f->Symbol;
      t->Placement = f->Placement;
    }
  };
  copyMoney(InputPicture.get(), o.InputPicture.get());
  copyMoney(OutputPicture.get(), o.OutputPicture.get());
}

TVar::~TVar() {
  // A function never owns its variables: one that goes away leaves no pointer to it behind.
  for (TVarFunction* f : Consumers) f->InVars.Remove(this, false);
  // Consumers covers the functions that read this variable. Those that produce it are found by
  // asking all functions of the label.
  for (TVarFunction* f : varlink::Functions(Label)) f->OutVars.Remove(this, false);
}

std::unique_ptr<TVar> TVar::Clone() const { return std::make_unique<TVar>(*this); }

// ---------------------------------------------------------------------------------------------
// Helpers

void TVar::AddFailure(long detailId, const std::string& detail) const {
  // The first entry describes the variable and the second gives the reason, in the order the error
  // report receives them.
  ExtKadroError().AddEntry(1095, TKadroContents(DescriptionText()));
  ExtKadroError().AddEntry(detailId, TKadroContents(detail));
}

void TVar::ResetPictures() {
  // Converting and comparing leave parsed values in the pictures. Without the reset, the next call
  // could work with the previous text's value.
  InputPicture->Reset();
  OutputPicture->Reset();
}

int TVar::CompareWithFormat(const TKadroContents& a, const TKadroContents& b) const {
  // Without a format nothing can be ordered, so the values count as equal and the minimum and
  // maximum checks pass. The caller resets the pictures.
  if (!Format) return 0;
  return Format->CompareValues(a, b, InputPicture.get());
}

// Trims first, then fills up to width. With AB, pad character 0 and width 5 the fill is 3: type 1
// gives AB000, type 2 gives 000AB, and type 3 gives 0AB00, the odd character going to the right. A
// text that already fills the width comes back trimmed but not cut.
std::string TVar::Justify(const std::string& text, int width) const {
  const std::string p = vartext::TrimSpaces(text);
  const int fill = width - vartext::Length(p);
  if (fill <= 0) return p;
  switch (Justification) {
    case 1:
      return p + vartext::Repeat(PadCharacter, fill);
    case 2:
      return vartext::Repeat(PadCharacter, fill) + p;
    case 3:
      return vartext::Repeat(PadCharacter, fill / 2) + p + vartext::Repeat(PadCharacter, fill - fill / 2);
    default:
      return p;
  }
}

// A stored variable may have no label of its own; the label in StoreLabel then answers for it,
// also after a given value has replaced its kind.
TLabelCore* TVar::ValueLabel() const {
  if (Label) return Label;
  if (InputType == VarStored || SavedKind == VarStored) return StoreLabel;
  return nullptr;
}

// Looks through a value given from outside to the kind the variable had before, so rules for
// prompted variables still hold after the first such value.
bool TVar::CountsAsPrompted() const {
  return InputType == VarPrompted || (InputType == VarGiven && SavedKind == VarPrompted) ||
         (InputType == VarGivenLocal && LocalKind == VarPrompted);
}

int TVar::GetTotalLength() const {
  return Length + vartext::Length(Prefix.Narrow()) + vartext::Length(Suffix.Narrow());
}

// Replaces both pictures so that they stay of one class. The old texts and auto-fill flags go with
// them, so a caller sets those afterwards.
void TVar::SetPictureType(int type) {
  InputPicture = MakePicture(type);
  OutputPicture = MakePicture(type);
}

void TVar::SetFormatID(int id) {
  FormatID = id;
  Format = FindFormatByID(varlink::Formats(Label), id);
  // A label bound to a label printer before the global formats were read holds only the
  // printer's own: the built-in formats are still found in the global list.
  if (Format == nullptr) Format = FindFormatByID(FormatList(), id);
}

// ---------------------------------------------------------------------------------------------
// Taking a value in

int TVar::SetValue(const TKadroContents& value) {
  // While a preview is filled, the text goes to PreviewValue alone: Value stays as it is and no
  // rule is checked.
  if (varlink::FillingPreview(Label)) {
    // A picture that does not normalize answers -2, and the plain text is cut to Length instead.
    if (InputPicture->Normalize(value, PreviewValue) == -2)
      PreviewValue = TKadroContents(vartext::Left(value.Narrow(), Length));
    ResetPictures();
    return 0;
  }
  // Validate may shorten its argument, so it works on a copy. When it refuses, Value keeps its old
  // content.
  TKadroContents text = value;
  if (const int id = Validate(text)) return id;
  // Empty text means no value and is stored as such, without asking the picture to parse it.
  if (!text.IsEmpty()) {
    if (InputPicture->Normalize(text, Value) == -2) Value = text;
  } else {
    Value = text;
  }
  ResetPictures();
  return 0;
}

// Checks format, limits, fixed length and greatest length in that order and returns the first
// error, with its details already entered, or 0. The argument is also a result: a text that is too
// long comes back shortened, so the caller must store what it gets back and not its original.
int TVar::Validate(TKadroContents& value) {
  if (Format && !Format->IsValidValue(value, InputPicture.get())) {
    AddFailure(Msg::ValueDoesNotMatchFormat, "AIDValue=" + SingleQuote(value).Narrow() + "\r\nFormatName=" + SingleQuote(Format->Name).Narrow() +
                          "\r\nVarName=" + SingleQuote(LongName).Narrow());
    ResetPictures();
    return 1023;
  }
  // The limit is the first operand: with a minimum of 10 and a value of 7 the comparison is above
  // 0 and the value is refused. A value equal to the limit passes.
  if (HasMinValue && CompareWithFormat(MinValue, value) > 0) {
    AddFailure(Msg::ValueBelowLowestValueAllowed, "MinValue=" + MinValue.Narrow());
    ResetPictures();
    return 1024;
  }
  if (HasMaxValue && CompareWithFormat(MaxValue, value) < 0) {
    AddFailure(Msg::ValueAboveHighestValueAllowed, "MaxValue=" + MaxValue.Narrow());
    ResetPictures();
    return 1024;
  }
  if (FixedLength) {
    TKadroContents converted;
    // The fixed length applies to the text as the output picture writes it, not as it was typed.
    OutputPicture->Convert(value, converted, InputPicture.get());
    const std::string c = converted.Narrow();
    ResetPictures();
    // An empty text passes even with a fixed length; whether a value must be present is decided
    // elsewhere.
    if (!c.empty() && vartext::Length(c) != Length) {
      AddFailure(Msg::ValueLengthWrong, "Contents=" + c + "\r\nLength=" + IntToText(Length));
      return 1022;
    }
  }
  if (InputPicture->Type != PictureBinary) {
    // Typed values longer than the variable takes are cut here; values from outside are refused
    // before they get this far.
    if (vartext::Length(value.Narrow()) > GetMaxLength()) value = TKadroContents(vartext::Left(value.Narrow(), GetMaxLength()));
    return 0;
  }
  // Codes are longer than the characters they stand for, so the converted text is measured. One
  // that is too long is refused, because cutting the typed text could split a code.
  TKadroContents converted;
  OutputPicture->Convert(value, converted, InputPicture.get());
  ResetPictures();
  if (vartext::Length(converted.Narrow()) > Length) {
    AddFailure(Msg::ValueLongerVariableAllows, "Value=" + converted.Narrow() + "\r\nLength=" + IntToText(Length));
    return 1022;
  }
  return 0;
}

// Takes a value with an optional step and count; null leaves either unchanged. The rules are
// checked before the kind changes, so a value refused by them leaves the variable in its former
// state. Returns 0 or the error number.
int TVar::SetValueFromCommand(const TKadroContents& value, const TVarIncrement* increment, const int* count) {
  const std::string text = value.Narrow();
  const int length = vartext::Length(text);
  // The variable's rules.
  if (IsInternal) return 1355;
  if ((HasMinValue && CompareWithFormat(MinValue, value) > 0) || (HasMaxValue && CompareWithFormat(MaxValue, value) < 0)) {
    ResetPictures();
    AddFailure(Msg::ValueOutsideLimitsVariable, HasMinValue ? "MinValue=" + MinValue.Narrow() : "MaxValue=" + MaxValue.Narrow());
    return 1021;
  }
  ResetPictures();
  // This measures the text as it was given; Validate later measures the converted one, so a value
  // that reaches SetValue has to meet both.
  if (FixedLength && !text.empty() && length != Length) {
    AddFailure(Msg::ValueLengthWrong, "Contents=" + text + "\r\nLength=" + IntToText(Length));
    return 1022;
  }
  if (InputType == VarPrompted && IsValueRequired() && text.empty()) return 1025;
  // Longer than the variable takes: only a function that makes the variable may widen it.
  if (length > GetMaxLength()) {
    bool widen = false;
    for (TVarFunction* f : varlink::Functions(Label)) {
      // The first function that has this variable among its outputs decides; later ones are not
      // asked.
      if (!varlink::HasOutput(f, ID)) continue;
      const int kind = varlink::FunctionKind(f);
      widen = kind == 9 || kind == 5;
      break;
    }
    if (!widen) {
      AddFailure(Msg::ValueLengthWrong, "Contents=" + text + "\r\nLength=" + IntToText(Length));
      return 1022;
    }
    // Has to happen before SetValue. With a plain picture, Length 10 and a text of 14 characters,
    // Validate would otherwise cut the last four.
    Length = length;
  }
  // The variable now holds a value given from outside.
  if (InputType != VarGiven) {
    // Saved on the first given value only. Saving again on the second would record VarGiven
    // itself, and Undefine could no longer return to the real kind.
    SavedKind = InputType;
    SavedLifetime = Lifetime;
    InputType = VarGiven;
  }
  // While the printer prints, the value waits in the queue.
  TLabelCore* label = ValueLabel();
  if (varlink::IsPrinting(label)) {
    // A variable that is not in use is not queued, yet the caller still gets 0. Value, step and
    // counters stay as they are on this path.
    if (IsUsed(false)) QueueValue(value);
    return 0;
  }
  // Stored now.
  Lifetime = -1;
  if (InputType == VarStored || SavedKind == VarStored) {
    // Stored variables take the text as it is, without Validate or the picture's normalizing.
    Value = value;
  } else if (const int id = SetValue(value)) {
    return id;
  }
  // A step of -9999 means that none was given, and the present counting stays.
  if (increment && increment->StepInt != -9999) {
    const int n = increment->StepInt;
    // The sign carries the direction: 5 becomes step 5 with type 1, -5 becomes step 5 with type 2,
    // and 0 turns counting off.
    if (n > 0) {
      VarIncrement.StepInt = n;
      VarIncrement.IncrementType = 1;
    } else if (n < 0) {
      // The largest step down a step of 32 bits can say.
      VarIncrement.StepInt = n == INT32_MIN ? INT32_MAX : -n;
      VarIncrement.IncrementType = 2;
    } else {
      VarIncrement.IncrementType = 0;
    }
    // A step gets a count of at least 1; a count passed by the caller replaces it on the next
    // line.
    if (n != 0 && Count == 0) Count = 1;
  }
  if (count && *count > 0) Count = *count;
  // Both counters start again, so that counting and lifetime run from the new value.
  CountCounter = 0;
  LifetimeCounter = 0;
  if (!ValueSlots.empty() && varlink::HasPrintRun(Label)) {
    // With 4 labels per page the value goes into slot 4; without a positive number, SlotCount
    // names the slot.
    const int slot = varlink::LabelsPerPage(Label);
    StoreValueAt(slot > 0 ? slot : SlotCount);
  }
  return 0;
}

namespace {

// A refusal becomes the client's last error: reported with the silent flag raised, which is
// put back afterwards.
int ReportValueRefusal(int id) {
  const bool old = SilentMode;
  SilentMode = true;
  ReportError(nullptr, id);
  SilentMode = old;
  return id;
}

}  // namespace

// Takes a value from an automation client. The variable id holds the first rule broken, and each
// later check runs only while it is 0, so the client learns of the first failure. Refusals go
// through ReportValueRefusal, which records the error for the client as well as returning it.
int TVar::SetValueFromAutomation(const TKadroContents& value) {
  // Cleared at the start, so that an error left by an earlier call is not taken for this one's.
  SilentError.ErrorID = 0;
  int id = IsInternal ? 1355 : 0;
  TKadroContents text = value;
  // Trimming comes before the checks, so with a greatest length of 10 a text of 13 characters is
  // cut to 10 and passes the length rule below.
  if (AutoTrim && vartext::Length(text.Narrow()) > GetMaxLength())
    text = TKadroContents(vartext::Left(text.Narrow(), GetMaxLength()));
  const std::string s = text.Narrow();
  const int length = vartext::Length(s);
  if (id == 0 && HasMinValue && CompareWithFormat(MinValue, text) > 0) id = 1021;
  if (id == 0 && HasMaxValue && CompareWithFormat(MaxValue, text) < 0) id = 1021;
  if (id == 0 && FixedLength && !s.empty() && length != Length) id = 1022;
  // CountsAsPrompted also covers a variable that already holds a given value, so a required value
  // cannot be emptied by a second call.
  if (id == 0 && CountsAsPrompted() && IsValueRequired() && s.empty()) id = 1025;
  if (id == 0 && length > GetMaxLength()) {
    // A GS1 or external function hands its outputs texts of their own length.
    TVarFunction* source = GetSourceFunction();
    const int kind = source ? varlink::FunctionKind(source) : 0;
    if (kind == 5 || kind == 9)
      Length = length;
    else
      id = 1022;
  }
  ResetPictures();
  if (id != 0) {
    // Details entered earlier are kept; the description is added only when there are none.
    if (ExtKadroError().GetEntryCount() == 0) ExtKadroError().AddEntry(1095, TKadroContents(DescriptionText()));
    return ReportValueRefusal(id);
  }
  const bool printing = varlink::IsPrinting(ValueLabel());
  // A print run that is no session keeps no values per label: a value written now would go
  // nowhere, so the caller is told instead of answered success.
  if (printing && !varlink::HasPrintRun(ValueLabel())) return ReportValueRefusal(kValueWithoutQueue);

  // The state switch comes first: a value the store below refuses still leaves it in place.
  if (varlink::LocalActiveX(Label)) {
    if (InputType != VarGivenLocal) {
      // Remembered on the first local value only, for the same reason as SavedKind. Lifetime stays
      // unchanged here.
      LocalKind = InputType;
      InputType = VarGivenLocal;
    }
  } else {
    // Function outputs, external outputs and stored variables keep their kind, because other code
    // depends on it, such as the stored test below.
    if (InputType != VarExternalOutput && InputType != VarFunctionOutput && InputType != VarStored &&
        InputType != VarGiven) {
      SavedKind = InputType;
      SavedLifetime = Lifetime;
      InputType = VarGiven;
    }
    if (!printing) Lifetime = -1;
  }
  const bool stored = InputType == VarStored || SavedKind == VarStored;
  if (printing) {
    if (!IsUsed(stored)) return 0;
    // Unlike SetValueFromCommand, this queues the text and also hands it to the variable at once.
    QueueValue(text);
    if (stored)
      Value = text;
    else
      SetValue(text);
    return 0;
  }
  if (stored) {
    Value = text;
  } else if (const int refused = SetValue(text)) {
    return ReportValueRefusal(refused);
  }
  // The preview follows the new value too, which SetValue does not do outside a preview.
  PreviewValue = text;
  CountCounter = 0;
  LifetimeCounter = 0;
  if (!ValueSlots.empty() && varlink::HasPrintRun(Label)) {
    const int slot = varlink::LabelsPerPage(Label);
    StoreValueAt(slot > 0 ? slot : SlotCount);
  }
  return 0;
}

// Returns to the kind and lifetime saved when the first outside value came. Value itself stays,
// and a value given locally is not affected.
void TVar::Undefine() {
  if (InputType != VarGiven) return;
  InputType = SavedKind;
  Lifetime = SavedLifetime;
}

// Takes a number written in the 9.99 form and converts it to the notation of the input picture.
// The result goes through SetValue, so limits and lengths apply as for typed text.
int TVar::SetNumber(const TKadroContents& number) {
  TKadroContents converted;
  if (InputPicture->Type == PictureNumber) {
    TFPPicture source("9.99");
    InputPicture->Convert(number, converted, &source);
  } else if (InputPicture->Type == PictureMoney) {
    TMoneyPicture source("9.99");
    // The incoming number carries no currency symbol, so the source picture must not expect one.
    source.Symbol.clear();
    InputPicture->Convert(number, converted, &source);
  } else {
    TFPPicture source("9.99");
    // For other pictures the number is written in the notation of a default number picture.
    TFPPicture plainNumber;
    plainNumber.Convert(number, converted, &source);
  }
  ResetPictures();
  return SetValue(converted);
}

// Works from the text that would be printed. Convert leaves the number it parsed in the source
// picture's Current, and that is the result; the converted text is not used.
double TVar::GetNumber() {
  TKadroContents text;
  GetPrintText(text, nullptr);
  TKadroContents out;
  TFPPicture target("9.99");
  if (OutputPicture->Type == PictureNumber || OutputPicture->Type == PictureMoney) {
    // The cast relies on MakePicture: number and money types are built from classes derived from
    // TFPPicture.
    auto* source = static_cast<TFPPicture*>(OutputPicture.get());
    target.Convert(text, out, source);
    // Read before ResetPictures, which may clear the parsed number.
    const double v = source->Current;
    ResetPictures();
    return v;
  }
  TFPPicture source;
  target.Convert(text, out, &source);
  return source.Current;
}

void TVar::SetImage(const std::string& path) {
  // The old image goes first, so an empty path or a file that cannot be read leaves the variable
  // without an image.
  Image.reset();
  if (!path.empty()) Image = LoadVarImage(path);
}

bool TVar::IsPadded() const { return FixedLength || Justification != 0; }

int TVar::GetMaxLength() const {
  // The limit is for the text as typed. Dates and times have fixed limits, and numbers may be as
  // long as their picture: 999.99 allows 6 characters. Character codes get five places for each
  // character, so Length 4 allows 20.
  switch (InputPicture->Type) {
    case PictureDate:
      return 10;
    case PictureTime:
      return 8;
    case PictureNumber:
    case PictureMoney:
      return vartext::Length(InputPicture->Text);
    case PictureBinary:
      return Length * 5;
    default:
      return Length;
  }
}

// The picture's own validator comes first; -2 means that it has none, and one is built from the
// format. The edit takes over ownership.
int TVar::AttachEditValidator(TEdit* edit) {
  if (edit == nullptr) return -2;
  const int own = InputPicture->AttachValidator(edit);
  if (own != -2) return own;
  edit->SetValidator(MakeEditValidator(edit, false));
  return 0;
}

std::unique_ptr<TValidator> TVar::MakeInputValidator(TEdit* edit) const {
  // The same choice as in AttachEditValidator, but the validator is handed to the caller and not
  // attached.
  if (std::unique_ptr<TValidator> own = InputPicture->MakeValidator()) return own;
  return MakeEditValidator(edit, false);
}

void TVar::SetupEditValidator(TEdit* edit) {
  if (edit == nullptr || InputPicture->AttachValidator(edit) != -2) return;
  // The wide form differs in keeping line breaks among the allowed characters of a single line.
  edit->SetValidator(MakeEditValidator(edit, true));
}

std::unique_ptr<TValidator> TVar::MakeEditValidator(TEdit* edit, bool wide) const {
  if (Format == nullptr) {
    std::u32string every;
    // Without a format there is nothing to restrict, so characters 1 to 255 are all allowed.
    for (char32_t c = 1; c <= 255; ++c) every.push_back(c);
    return std::make_unique<TFilterValidator>(std::move(every));
  }
  const std::string allowed = Format->GetValidatorCharacters();
  if (nLines < 2 || WordWrap || BreakLines) {
    std::u32string set;
    for (char16_t c : kadro::platform::Utf8ToUtf16(allowed)) set.push_back(c);
    const int lines = std::max(nLines, 1);
    // A single narrow line must not take line breaks, even if the format allows them.
    if (lines < 2 && !wide) {
      std::erase(set, U'\r');
      std::erase(set, U'\n');
    } else if (lines >= 2) {
      // The validator breaks long lines itself: it must take the breaks it makes.
      for (char32_t c : {U'\r', U'\n'})
        if (set.find(c) == std::u32string::npos) set.push_back(c);
    }
    // With nLines at 0 or below, no line length applies and the whole Length serves as one line.
    return std::make_unique<TVarValidator>(edit, lines, nLines <= 0 ? Length : LineLength, WordWrap, std::move(set),
                                           wide);
  }
  // Several lines that the variable neither wraps nor breaks: the characters and line breaks.
  std::string set;
  std::string dashes;
  // Allowed characters +-* become +* followed by the line breaks and one dash; repeated dashes are
  // reduced to that one.
  for (char c : allowed) (c == '-' ? dashes : set).push_back(c);
  // A dash at the end stands for itself, not for a range.
  return std::make_unique<TKadroFilterValidator>(set + "\r\n" + dashes.substr(0, 1));
}

// ---------------------------------------------------------------------------------------------
// Description and properties

std::string TVar::DescriptionText() const {
  // Lines of key=value, each ending in a line break, so that subclasses can append their own.
  // Limits appear when they are set, and picture texts when the picture is not plain.
  std::string s;
  s += "VarCurrentValue=" + Value.Narrow() + "\r\n";
  s += "VarDefValue=" + DefaultValue.Narrow() + "\r\n";
  s += "VarID=" + IntToText(ID) + "\r\n";
  s += "VarName=" + LongName + "\r\n";
  s += "VarPrefix=" + Prefix.Narrow() + "\r\n";
  s += "VarSuffix=" + Suffix.Narrow() + "\r\n";
  s += "VarLength=" + IntToText(Length) + "\r\n";
  if (HasMinValue) s += "VarMinValue=" + MinValue.Narrow() + "\r\n";
  if (HasMaxValue) s += "VarMaxValue=" + MaxValue.Narrow() + "\r\n";
  if (InputPicture->Type != PicturePlain) s += "VarInputPicture=" + InputPicture->Text + "\r\n";
  if (OutputPicture->Type != PicturePlain) s += "VarOutputPicture=" + OutputPicture->Text + "\r\n";
  return s;
}

// Returns 0 when the text was written, otherwise the length needed without the terminating zero; a
// null buffer thus serves to ask for the size. A text of 120 bytes needs a size of 121. To append,
// the buffer must already hold a terminated text, which counts towards the size. A buffer that is
// too small is left unchanged.
int TVar::GetDescriptionText(char* buffer, int size, bool append) const {
  std::string text;
  if (append && buffer) text = buffer;
  text += DescriptionText();
  const int needed = static_cast<int>(text.size());
  // The terminating zero needs room too.
  if (!buffer || needed >= size) return needed;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

std::string TVar::GetProperty(const std::string& key) const {
  if (key == "ID") return IntToText(ID);
  // A value given from outside does not show here: the kind reported is the one it replaced.
  if (key == "InputType") return IntToText(InputType == VarGiven ? SavedKind : InputType);
  if (key == "Used") return BoolToText(IsUsed(false));
  if (key == "VarQuantity") return BoolToText(VarQuantity);
  if (key == "Description") return StringToText(Description);
  if (key == "Prefix") return Prefix.Narrow();
  if (key == "Suffix") return Suffix.Narrow();
  if (key == "Length") return IntToText(Length);
  if (key == "FixedLength") return BoolToText(FixedLength);
  if (key == "MultiLine") return BoolToText(MultiLine);
  if (key == "WordWrap") return BoolToText(WordWrap);
  if (key == "BreakLines") return BoolToText(BreakLines);
  if (key == "LineCount") return IntToText(nLines);
  if (key == "LineLength") return IntToText(LineLength);
  if (key == "FormatID") return IntToText(FormatID);
  if (key == "Justification") return IntToText(Justification);
  if (key == "PadChar") return vartext::Encode(PadCharacter);
  if (key == "MinValue") return MinValue.Narrow();
  if (key == "MaxValue") return MaxValue.Narrow();
  if (key == "HasMinValue") return BoolToText(HasMinValue);
  if (key == "HasMaxValue") return BoolToText(HasMaxValue);
  if (key == "InputPicture") return InputPicture->Text;
  if (key == "OutputPicture") return OutputPicture->Text;
  if (key == "PictureType") return IntToText(InputPicture->Type);
  // The name as users and automation know it.
  if (key == "Name") return StringToText(LongName);
  // An unknown key gives an empty text, not an error. Subclasses test their own keys first and
  // then come here.
  return {};
}

// The first object of kind 301 or 304 that shows the variable decides, and later ones are not
// looked at. Without such an object, or when its VariableOption is off, the answer is 3. Otherwise
// the anchor decides: 5 gives 2, 7 gives 1 and 9 gives 0.
int TVar::GetObjectAlignment() const {
  for (const TVarObjectView& o : varlink::Objects(Label)) {
    if (o.Kind != 301 && o.Kind != 304) continue;
    // Compared by ID, so an object that points to a copy with the same ID counts as well.
    const bool shows = (o.FirstVariable && o.FirstVariable->ID == ID) || (o.SecondVariable && o.SecondVariable->ID == ID);
    if (!shows) continue;
    if (!o.VariableOption) return 3;
    switch (o.AnchorPoint) {
      case 1:
      case 4:
      case 7:
        return 1;
      case 2:
      case 5:
      case 8:
        return 2;
      default:
        return 0;
    }
  }
  return 3;
}

bool TVar::IsGs1LinkedVariable() const {
  // Held by a GS1-128 function of the label (kinds 5 and 10) as its output.
  for (TVarFunction* f : varlink::Functions(Label)) {
    if (f == nullptr || (f->OperatorKind != 5 && f->OperatorKind != 10)) continue;
    // Outputs are compared by address here, so a copy with the same ID does not count as linked.
    for (TVar* out : f->OutVars)
      if (out == this) return true;
  }
  return false;
}
