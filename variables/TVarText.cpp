// The shown and printed text of a variable, its preparation for a print run, counting, and the
// tests that tell whether the printer keeps a variable itself.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "variables/TVarFunction.h"
#include "platform/core/SystemTime.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"
#include "variables/VarText.h"

namespace {

constexpr uint32_t kDriverKeepsPrefixSuffix = 0x20;
constexpr uint32_t kDriverKeepsMultiLine = 0x80;
constexpr int kConcatenation = 1;
constexpr int kExternalFunction = 9;
// The run's quantity kind when a variable gives the quantity.
constexpr int kQuantityFromVariable = 2;

// The test comes before the cast, since a negative width turned into size_t would ask for a huge
// string.
std::string Placeholder(int width) { return width > 0 ? std::string(static_cast<size_t>(width), '?') : std::string(); }

// Two objects with the same ID count as one variable. Two null pointers do not count as the same.
bool SameVar(const TVar* a, const TVar* b) { return a && b && (a == b || a->ID == b->ID); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Use and source

bool TVar::IsUsed(bool flag) const {
  // With flag set, having a consumer is enough. Without it a consumer counts when it is used
  // itself, which can lead on through a chain of functions.
  if (UseCount > 0) return true;
  if (varlink::RFIDUses(Label, this)) return true;
  if (VarQuantity && (SilentMode || varlink::FillingPreview(Label) || varlink::CollectingPrompts(Label) ||
                      varlink::RunQuantityKind(Label) == kQuantityFromVariable))
    return true;
  if (Consumers.empty()) return false;
  if (flag) return true;
  // A used function makes its inputs used, a filtering lookup too: its key must step and be
  // asked for on every label even when no object shows it, or the lookup would never run again.
  // A lookup that does not filter by its inputs reads on regardless of them.
  for (TVarFunction* f : Consumers) {
    if (f->OperatorKind == OpDatabaseLookup && !f->FiltersByInputs()) continue;
    if (varlink::FunctionIsUsed(f, flag)) return true;
  }
  return false;
}

TVarFunction* TVar::GetSourceFunction() const {
  // Variables of other kinds have no source, even if a function lists their ID. Where several
  // functions list it, the first in the label's order is taken.
  if (InputType != VarFunctionOutput && InputType != VarDatabaseOutput && InputType != VarExternalOutput) return nullptr;
  for (TVarFunction* f : varlink::Functions(Label))
    if (varlink::HasOutput(f, ID)) return f;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Shown text

bool TVar::MakeSample(TKadroContents& out, bool forceCharacters) const {
  // Without a format out is left untouched, so the caller has to supply a text of its own when
  // this answers false.
  if (!Format) return false;
  if (MultiLine)
    Format->MakeSampleText(out, LineLength, nLines, forceCharacters);
  else
    Format->MakeSampleText(out, Length, 1, forceCharacters);
  return true;
}

void TVar::ComputeValue(TKadroContents& out, int, bool usePreview) {
  // Sources are tried in order: a provider's value, the text of the function that makes this
  // output, the preview value, then a sample or placeholder. The provider branches return early;
  // the others meet at the end, where the text is framed and broken into lines.
  const bool filling = varlink::FillingPreview(Label);
  const int sampleMode = varlink::SampleDisplayMode(Label);
  const auto sampleOrPlaceholder = [&](std::string& text) {
    // Stands in for an empty provider text while no print run exists. During a run the text stays
    // empty, so that no sample or question marks reach a printed label.
    if (!Label || !text.empty() || varlink::HasPrintRun(Label)) return;
    TKadroContents sample;
    if (sampleMode == 1 && MakeSample(sample))
      text = sample.Narrow();
    else if (sampleMode == 0)
      text += Placeholder(Length);
  };
  // The output of an external function with a value of its own.
  if (InputType == VarFunctionOutput) {
    TVarFunction* source = GetSourceFunction();
    TKadroContents provided;
    // The provider's text goes out here without Prefix and Suffix, unlike in the branch for
    // VarExternalOutput below.
    if (source && varlink::FunctionKind(source) == kExternalFunction && varlink::GetProviderValue(source, ID, provided)) {
      std::string text = provided.Narrow();
      sampleOrPlaceholder(text);
      out = TKadroContents(text);
      return;
    }
  }
  // A contents provider's output: the last provider function that makes it.
  if (InputType == VarExternalOutput) {
    // The loop has no break, so a later provider replaces an earlier one; GetSourceFunction takes
    // the first.
    TVarFunction* last = nullptr;
    for (TVarFunction* f : varlink::Functions(Label))
      if (varlink::FunctionKind(f) == kExternalFunction && varlink::HasOutput(f, ID)) last = f;
    TKadroContents provided;
    if (last && varlink::GetProviderValue(last, ID, provided)) {
      std::string text = provided.Narrow();
      sampleOrPlaceholder(text);
      out = TKadroContents(Prefix.Narrow() + text + Suffix.Narrow());
      return;
    }
  }
  // The text a function gives for this output.
  TKadroContents pc;
  // Once this is set, neither the preview value nor a sample may replace the text. If it stays
  // false, the function's text is still in p and remains there when none of the later sources
  // applies.
  bool final = false;
  if (Label) {
    for (TVarFunction* f : varlink::Functions(Label))
      if (varlink::HasOutput(f, ID)) {
        final = varlink::GetOutputText(f, ID, pc);
        break;
      }
  }
  std::string p = pc.Narrow();
  // The preview value.
  if (!final && !PreviewValue.IsEmpty() && (usePreview || sampleMode == 1)) {
    TKadroContents converted;
    OutputPicture->Convert(PreviewValue, converted, InputPicture.get());
    p = converted.Narrow();
    if (Justification) {
      // Blanks are trimmed before the cut, so they take no room from the text itself, and Justify
      // then pads what is left.
      p = vartext::Left(vartext::TrimSpaces(p), Length);
      const int width = Length + (MultiLine ? 2 * (nLines - 1) : 0);
      p = Justify(p, width);
    }
    final = true;
  }
  // Samples and placeholders.
  if (!final && !usePreview) {
    // A plain output picture has no form to show, so the input picture supplies the sample. The
    // result -2 means that the picture offers none, and the branches below make one.
    TPicture* picture = OutputPicture->Type == PicturePlain ? InputPicture.get() : OutputPicture.get();
    TKadroContents sampleValue;
    if (picture->GetSampleValue(sampleValue, false) != -2) {
      p = sampleValue.Narrow();
    } else {
      TKadroContents sample;
      TVarFunction* source = InputType == VarFunctionOutput ? GetSourceFunction() : nullptr;
      if (sampleMode == 1 && Format) {
        // While the preview is being filled the sample stays empty. The framing step at the end
        // then returns empty contents instead of a bare Prefix and Suffix.
        p = filling ? std::string() : (MakeSample(sample), sample.Narrow());
      } else if (source && !MultiLine && varlink::FunctionKind(source) == kConcatenation) {
        // A composed placeholder: each input's own shown text, separated, within the width.
        // Concatenations that feed each other in a cycle compose each variable once.
        static std::vector<const TVar*> composing;
        // Holds the variables on the present path of nested calls. Leave removes this one when the
        // branch ends, so an input is skipped while it is being composed further up but can appear
        // again in another branch.
        composing.push_back(this);
        struct Leave {
          ~Leave() { composing.pop_back(); }
        } leave;
        int room = GetTotalLength();
        const std::string separator = vartext::Left(varlink::Separator(source), 10);
        TVars* vars = varlink::Vars(Label);
        bool first = true;
        for (int id : varlink::InputIds(source)) {
          if (room <= 0) break;
          TVar* input = vars ? FindVarByID(*vars, id) : nullptr;
          if (!input || std::find(composing.begin(), composing.end(), input) != composing.end()) continue;
          if (!first && !separator.empty() && !p.empty()) {
            // Separator and inputs share one width. With room for 12, an input of 8 characters
            // leaves 4, the separator "-" leaves 3, and the next input is cut to 3.
            const std::string cut = vartext::Left(separator, room);
            p += cut;
            room -= vartext::Length(cut);
          }
          first = false;
          TKadroContents tmp;
          input->ComputeValue(tmp, 0, false);
          std::string taken = tmp.Narrow();
          // Under a date output picture an input is not cut. room may then fall below zero, which
          // ends the loop at its next turn.
          if (OutputPicture->Type != PictureDate) taken = vartext::Left(taken, room);
          p += taken;
          room -= vartext::Length(taken);
        }
      } else if (MultiLine) {
        const int lineLength = LineLength > 0 ? LineLength : 1;
        // The two characters of a line break count towards Length. Length 30 with lines of 10
        // gives 29 / 12 + 1 = 3 lines: without a frame these are 10, 10 and 6 question marks,
        // which with two breaks make 30.
        const int n = (Length - 1) / (lineLength + 2) + 1;
        int width = lineLength;
        int position = 0;
        for (int line = 0; line < n; ++line) {
          position += lineLength;
          if (position > Length) width -= position - Length;
          if (width < 1) break;
          if (line == 0) width = std::max(1, width - vartext::Length(Prefix.Narrow()));
          if (line == n - 1) width = std::max(1, width - vartext::Length(Suffix.Narrow()));
          p += Placeholder(width);
          if (line < n - 1) {
            p += "\r\n";
            position += 2;
          }
        }
      } else {
        p = Placeholder(Length);
      }
    }
  }
  ResetPictures();
  // Framed, unless an empty preview value stays empty.
  if (filling && p.empty())
    out = TKadroContents(std::string());
  else
    out = TKadroContents(Prefix.Narrow() + p + Suffix.Narrow());
  // Breaking comes after framing, so Prefix and Suffix take up room in the lines.
  BreakIntoLines(out);
}

// ---------------------------------------------------------------------------------------------
// Printed text

void TVar::StepForPrint() {
  // Increment returns at once for type 3 and otherwise waits for Count labels. Setting type and
  // Count to 1 for the call forces exactly one upward step. The caller puts back Value,
  // CountCounter and Changed.
  const int keptCount = Count;
  const int keptType = VarIncrement.IncrementType;
  Count = 1;
  VarIncrement.IncrementType = 1;
  Increment(1, 1);
  Count = keptCount;
  VarIncrement.IncrementType = keptType;
}

int TVar::GetPrintText(TKadroContents& out, TObject*) {
  // In a preview the composed text is shown without checking the limits. Given values are excepted
  // and go through the same steps as in print.
  if (varlink::FillingPreview(Label) && InputType != VarGiven && InputType != VarGivenLocal) {
    ComputeValue(out, 0, false);
    return 0;
  }
  // Outside the limits: the shown text, and the refusal.
  if (HasMinValue && CompareWithFormat(MinValue, Value) > 0) {
    ResetPictures();
    ExtKadroError().Clear();
    ExtKadroError().AddEntry(15001, TKadroContents("MinValue=" + MinValue.Narrow() + "\r\nCurrentValue=" + Value.Narrow()));
    ComputeValue(out, 0, false);
    return 1021;
  }
  if (HasMaxValue && CompareWithFormat(MaxValue, Value) < 0) {
    ResetPictures();
    ExtKadroError().Clear();
    ExtKadroError().AddEntry(15002, TKadroContents("MaxValue=" + MaxValue.Narrow() + "\r\nCurrentValue=" + Value.Narrow()));
    ComputeValue(out, 0, false);
    return 1021;
  }
  ResetPictures();
  // A counter that steps before printing prints its next value and keeps its own.
  const bool stepped = VarIncrement.IncrementType == 3 && InputType != VarClock;
  // Copied before the step and put back at the end, so asking for the text does not move the
  // counter. A numeric 7 with a step of 1 prints 8 and stays 7.
  const TKadroContents keptValue = Value;
  const int keptCountCounter = CountCounter;
  const bool keptChanged = Changed;
  if (stepped) StepForPrint();
  TKadroContents converted;
  if (!Value.IsEmpty()) OutputPicture->Convert(Value, converted, InputPicture.get());
  // A clock moved by an offset prints the moved date or time, the one the design view shows;
  // its own reading stays the current one.
  if (InputType == VarClock && VarIncrement.IncrementType == 3 && !converted.IsEmpty())
    OutputPicture->AddStep(converted, VarIncrement, 1);
  std::string text = converted.Narrow();
  // Texts of Length characters or more are neither padded nor cut here.
  if (Justification && vartext::Length(text) < Length) {
    const int width = Length - (MultiLine ? 2 * (nLines - 1) : 0);
    text = Justify(text, width);
  }
  // Prefix and Suffix are printed around a text but not on their own: an empty value gives the
  // default value or nothing.
  if (!text.empty())
    out = TKadroContents(Prefix.Narrow() + text + Suffix.Narrow());
  else if (PrintsDefaultWhenEmpty())
    out = DefaultValue;
  else
    out = TKadroContents(std::string());
  BreakIntoLines(out);
  if (stepped) {
    Value = keptValue;
    CountCounter = keptCountCounter;
    Changed = keptChanged;
  }
  ResetPictures();
  return 0;
}

void TVar::BreakIntoLines(TKadroContents& textInOut) const {
  if (!MultiLine || !(WordWrap || BreakLines)) return;
  // Works on decoded characters rather than bytes, so a character of several bytes counts as one
  // in the line length and cannot be split.
  std::vector<uint32_t> t = vartext::Decode(textInOut.Narrow());
  const int lineLength = LineLength > 0 ? LineLength : 1;
  const auto isWrap = [](uint32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
  // CR LF, a lone CR and a lone LF each end a line, as they do in the texts that show the value.
  const auto breakLength = [&](size_t at) -> size_t {
    // Gives the size of the line end at this position: 2 for CR LF, 1 for a lone CR or LF and 0
    // for anything else, including the end of the text.
    if (at >= t.size() || (t[at] != '\r' && t[at] != '\n')) return 0;
    return t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n' ? 2 : 1;
  };
  size_t start = 0;
  while (start <= t.size()) {
    // The end of this line: the next line end.
    size_t end = start;
    while (end < t.size() && breakLength(end) == 0) ++end;
    const size_t length = end - start;
    if (length > static_cast<size_t>(lineLength)) {
      size_t breakAt = 0;
      bool found = false;
      if (WordWrap) {
        // Starts at the character just behind a full line, so a word that fills the line exactly
        // stays whole, and stops at 1, so no empty line arises. With lines of 8, "HELLO BIG WORLD"
        // breaks at the blank after HELLO, then at the one after BIG, giving three lines.
        for (size_t k = static_cast<size_t>(lineLength); k >= 1; --k)
          if (isWrap(t[start + k])) {
            breakAt = start + k;
            found = true;
            break;
          }
      }
      if (found) {
        // The blank itself becomes the CR, so it appears on neither line.
        t[breakAt] = '\r';
        t.insert(t.begin() + static_cast<long>(breakAt) + 1, '\n');
        start = breakAt + 2;
      } else {
        // Without a blank to break at, or without word wrap, the line is cut at full length and no
        // character is lost: "ABCDEFGHIJ" in lines of 4 gives ABCD, EFGH and IJ.
        const size_t at = start + static_cast<size_t>(lineLength);
        t.insert(t.begin() + static_cast<long>(at), {'\r', '\n'});
        start = at + 2;
      }
      // The rest is measured again from the new start, since it may still be longer than a line.
      continue;
    }
    if (end >= t.size()) break;
    start = end + breakLength(end);
  }
  // Only nLines lines are kept; the break that ends the last kept line stays.
  if (nLines > 0) {
    int breaks = 0;
    for (size_t i = 0; i < t.size();) {
      const size_t b = breakLength(i);
      if (b == 0) {
        ++i;
        continue;
      }
      // With nLines at 2, three lines are cut right behind the second break. Zero or less sets no
      // limit.
      if (++breaks == nLines) {
        t.resize(i + b);
        break;
      }
      i += b;
    }
  }
  textInOut = TKadroContents(vartext::Encode(t));
}

// ---------------------------------------------------------------------------------------------
// Print preparation and the printer's support

int TVar::PrepareForPrint(int mode) {
  // Cleared before the first return, so a flag from an earlier run does not survive a refusal or
  // mode 4. The counters are reset further down, after the refusals, and keep their state when the
  // variable is refused.
  Prepared = false;
  if (mode == 4) return 0;
  if (InputType == VarRestricted && mode != 1 && mode != 3 && mode != 7) return 1025;
  if (Label && varlink::PrinterVarMode(Label) == 1) {
    const uint32_t flags = varlink::DriverFlags(Label);
    if (MultiLine && IsPrinterKept(Label) && !(flags & kDriverKeepsMultiLine)) return 1607;
    if ((!Prefix.IsEmpty() || !Suffix.IsEmpty()) && IsPrinterKept(Label) && !(flags & kDriverKeepsPrefixSuffix))
      return 1608;
  }
  LifetimeCounter = 0;
  CountCounter = 0;
  // The given value is kept while the kind goes back to the variable's own. As this is an else-if
  // chain, a local database or function output does not reach the branch that empties Value.
  if (InputType == VarGivenLocal) {
    Prepared = true;
    InputType = LocalKind;
    // Has to be marked here, because the general rule below leaves database outputs out.
    if (LocalKind == VarDatabaseOutput) Changed = true;
  } else if (InputType == VarGiven && QueueCount > 0) {
    // A result other than 0 is an error number and ends the preparation.
    if (const int id = TakeQueuedValue()) return id;
  } else if (InputType == VarFunctionOutput || InputType == VarDatabaseOutput || InputType == VarExternalOutput) {
    // Function outputs are worked out afresh for every label. Counters, stored values and values
    // given by automation or job files keep theirs: they are the run's starting values.
    Value = TKadroContents(std::string());
  }
  if (InputType != VarFunctionOutput && InputType != VarDatabaseOutput) Changed = true;
  ResetPictures();
  return 0;
}

int TVar::CheckPrinterSupport() {
  // An unused variable cannot hold up the label, whatever its settings. PrepareForPrint repeats
  // the first two checks without asking this, but under PrinterVarMode 1 alone.
  if (!IsUsed(false)) return 0;
  if (Label) {
    const uint32_t flags = varlink::DriverFlags(Label);
    if (MultiLine && IsPrinterKept(Label) && !(flags & kDriverKeepsMultiLine)) return 1607;
    // Clocks may carry a Prefix and Suffix here even if the driver does not announce support for
    // them.
    if (InputType != VarClock && InputType != VarPrinterClock && (!Prefix.IsEmpty() || !Suffix.IsEmpty()) &&
        IsPrinterKept(Label) && !(flags & kDriverKeepsPrefixSuffix))
      return 1608;
  }
  if (IsInternal) return 1353;
  if (varlink::UsePrinterSideVariables(Label) && IsPrinterComputedOutput()) {
    // IsPrinterComputedOutput has already found the source function, so it is not null here. A
    // concatenation that puts its inputs on separate lines is refused when the printer has to join
    // them.
    if (varlink::Separator(GetSourceFunction()) == "\r\n") return 1621;
  }
  return 0;
}

bool TVar::IsPrinterKept(TLabelCore* label) const {
  for (const TVarObjectView& o : varlink::Objects(label)) {
    if (!o.PrinterNative || !o.FirstVariable) continue;
    // An object that shows a function's output does not prove that the printer keeps the inputs,
    // so it is passed over before dependencies are looked at.
    if (o.FirstVariable->InputType == VarFunctionOutput || InputType == VarExternalOutput) continue;
    if (SameVar(o.FirstVariable, this) || o.FirstVariable->DependsOnVar(this)) return true;
  }
  // An exported label's tag is written by the printer from what it keeps.
  return varlink::ExportingLabel(label) && varlink::RFIDUses(label, this);
}

bool TVar::IsShownByDrawnObject(TLabelCore* label) const {
  // Outputs count as shown without a look at the objects.
  if (InputType == VarFunctionOutput || InputType == VarExternalOutput) return true;
  for (const TVarObjectView& o : varlink::Objects(label))
    if (SameVar(o.FirstVariable, this) && !o.PrinterNative) return true;
  return false;
}

bool TVar::FeedsFunction(TLabelCore* label, TVarFunction* function) const {
  if (!function || !IsUsed(false)) return false;
  TVars* vars = varlink::Vars(label);
  for (int id : varlink::InputIds(function)) {
    TVar* input = vars ? FindVarByID(*vars, id) : nullptr;
    // An input that is itself a function output is not compared by ID but followed to its own
    // source. The question is therefore answered for the variables at the start of a chain. An ID
    // without a variable is still compared.
    if (!input || input->InputType != VarFunctionOutput) {
      if (id == ID) return true;
      continue;
    }
    TVarFunction* source = input->GetSourceFunction();
    if (source && source != function && FeedsFunction(label, source)) return true;
  }
  return false;
}

bool TVar::FeedsPrinterFunction(TLabelCore* label) const {
  if (!IsUsed(false)) return false;
  for (TVarFunction* f : varlink::Functions(label)) {
    if (!FeedsFunction(label, f)) continue;
    // A function with one input counts only when the printer computes it; one with two or more
    // counts in either case.
    if ((varlink::UsePrinterSideVariables(label) && varlink::IsPrinterComputed(f)) || varlink::InputIds(f).size() > 1)
      return true;
  }
  return false;
}

bool TVar::IsPrinterComputedOutput() const {
  if (InputType != VarFunctionOutput || !IsUsed(false)) return false;
  TVarFunction* source = GetSourceFunction();
  return source && varlink::FunctionKind(source) == kConcatenation && varlink::IsPrinterComputed(source) &&
         varlink::UsePrinterSideVariables(Label);
}

bool TVar::IsComputedByProgram() const {
  // Not the exact opposite of IsPrinterComputedOutput, which also asks whether the variable is
  // used. For an unused output of a printer-computed concatenation both answer false.
  if (InputType != VarFunctionOutput) return true;
  TVarFunction* source = GetSourceFunction();
  return !(source && varlink::FunctionKind(source) == kConcatenation && varlink::IsPrinterComputed(source) &&
           varlink::UsePrinterSideVariables(Label));
}

// ---------------------------------------------------------------------------------------------
// Counting

namespace varcount {

namespace {
// Plain ASCII digits and letters form the classes; an accented letter gives -1. ClassBase and
// ClassSize treat -1 like capitals, so callers test for it first.
int ClassOf(uint32_t c) {
  if (c >= '0' && c <= '9') return 0;
  if (c >= 'a' && c <= 'z') return 1;
  if (c >= 'A' && c <= 'Z') return 2;
  return -1;
}
uint32_t ClassBase(int cls) { return cls == 0 ? '0' : (cls == 1 ? 'a' : 'A'); }
int ClassSize(int cls) { return cls == 0 ? 10 : 26; }
// Rounds down for negative numbers, where plain division rounds towards zero. FloorDiv(-1, 10) is
// -1, which leaves the digit -1 + 10 = 9 and a borrow of 1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

// Reading stops at the first character that is not part of the number: "12A" gives 12, and a text
// without a number gives 0.
long LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::strtol(text.c_str() + i, nullptr, 10);
}

std::string StepText(const std::string& text, int d, const TFormat* format, int length, bool fixedLength) {
  // Steps from the last character to the left, handing the carry on as the next step, and stops
  // once none is left. Position 0 can leave a carry, which lengthens the text further down.
  if (!format || d == 0) return text;
  std::vector<uint32_t> r = vartext::Decode(text);
  const int t = d > 0 ? 1 : -1;
  // In this mode each position stays in its class: "A9" plus 1 gives "B0", and "Z9" plus 1 gives
  // "AA0" if the length allows three characters. Other texts leave the order of characters to the
  // format's StepChar.
  bool letterDigit = format->ID == 0 && !r.empty();
  bool allDigits = !r.empty();
  for (uint32_t c : r) {
    letterDigit = letterDigit && ClassOf(c) >= 0;
    allDigits = allDigits && ClassOf(c) == 0;
  }
  const bool allDigitsMode = allDigits && letterDigit;
  const int firstClass = r.empty() ? -1 : ClassOf(r.front());
  int c = d;
  int step = d;
  bool stoppedAtFirst = false;
  for (int i = static_cast<int>(r.size()) - 1; i >= 0; --i) {
    c = 0;
    uint32_t& ch = r[static_cast<size_t>(i)];
    const int cls = ClassOf(ch);
    if (letterDigit && cls < 0) letterDigit = false;
    if (letterDigit) {
      const int size = ClassSize(cls);
      // Stepping '3' by -5 gives moved = -2, so the carry is -1 and the digit -2 + 10 = 8.
      const int moved = static_cast<int>(ch - ClassBase(cls)) + step;
      c = FloorDiv(moved, size);
      ch = ClassBase(cls) + static_cast<uint32_t>(moved - c * size);
    } else {
      ch = format->StepChar(ch, step, &c);
    }
    if (c == 0) {
      // True when the first character changed and left no carry. The test for a leading zero
      // depends on it.
      stoppedAtFirst = i == 0;
      break;
    }
    step = c;
  }
  // An empty text never enters the loop, so c would still hold d and look like a carry.
  if (r.empty()) c = 0;
  // "10" minus 1 becomes "09" and is shortened to "9"; with a fixed length it stays "09". Zeros
  // that stood in front before are kept: "0100" minus 1 stops its borrow at the second character
  // and gives "0099".
  if (stoppedAtFirst && r.size() > 1 && (format->ID == 1 || allDigitsMode) && t < 0 && r.front() == '0' && !fixedLength)
    r.erase(r.begin());
  // A carry left over makes the text longer, up to the variable's length.
  const bool wasEmpty = r.empty();
  // Noted before the loop below uses up c, since the filling after a borrow needs to know.
  const bool carried = c != 0;
  while (c != 0 && !wasEmpty) {
    // A carry without room is dropped, so "99" plus 1 at length 2 wraps to "00".
    if (static_cast<int>(r.size()) >= length) break;
    if (letterDigit) {
      const int cls = firstClass;
      uint32_t add = '0';
      int next = 0;
      if (cls >= 0) {
        const int size = ClassSize(cls);
        if (c > 0) {
          if (cls == 0) {
            // A carry above 9 is written digit by digit: "5" plus 120 leaves '5' and a carry of
            // 12, which puts 2 and then 1 in front, giving "125".
            next = c / size;
            add = ClassBase(cls) + static_cast<uint32_t>(c % size);
          } else {
            // Letters have no zero: a carry of a whole multiple of 26 is written as its last
            // letter and one carry less.
            next = (c - 1) / size;
            // A carry of 26 writes Z and ends. A carry of 27 writes A and leaves 1, which puts
            // another A in front.
            add = ClassBase(cls) + static_cast<uint32_t>((c - 1) % size);
          }
        } else {
          const int back = -c;
          next = 0;
          add = ClassBase(cls) + static_cast<uint32_t>(size - 1 - ((back - 1) % size));
        }
      }
      r.insert(r.begin(), add);
      c = next;
    } else {
      int c2 = 0;
      // A carry of 1 steps the format's first character by 0 and so inserts that character itself,
      // hence c - 1.
      const uint32_t add = format->StepChar(format->GetFirstChar(true, false), c - 1, &c2);
      r.insert(r.begin(), add);
      c = c2;
    }
  }
  // A borrow past the first character wraps like a mechanical counter: with length 3, "0" minus 1
  // turns into "9", then "99", and is filled up to "999".
  if (t < 0 && carried && !wasEmpty) {
    while (static_cast<int>(r.size()) < length) {
      uint32_t fill;
      if (letterDigit) {
        fill = firstClass < 0 ? '9' : ClassBase(firstClass) + static_cast<uint32_t>(ClassSize(firstClass) - 1);
      } else {
        int carry = 0;
        // The same step that a borrow of 1 receives in the loop above, as c - 1 is then -2.
        fill = format->StepChar(format->GetFirstChar(true, false), -2, &carry);
      }
      // Without a character to fill with, the text stays short.
      if (fill == 0) break;
      r.insert(r.begin(), fill);
    }
  }
  return vartext::Encode(r);
}

}  // namespace varcount

int TVar::Increment(int labels, int multiplier) {
  const int type = VarIncrement.IncrementType;
  // Type 3 is left out because it steps while printing, through StepForPrint, and keeps its stored
  // value between labels.
  if (type == 0 || type == 3 || !Format || !Format->CanIncrement) return 0;
  CountCounter += labels;
  // Count 3 with a multiplier of 2 steps once six labels are counted. One call makes at most one
  // step, and labels beyond the due number are not carried over.
  if (CountCounter < multiplier * Count) return 0;
  CountCounter = 0;
  // A result other than 0 means that the picture did not step the value, and the text is then
  // stepped by characters.
  if (InputPicture->AddStep(Value, VarIncrement, type) != 0) {
    const int d = type == 2 ? -VarIncrement.StepInt : VarIncrement.StepInt;
    Value = TKadroContents(varcount::StepText(Value.Narrow(), d, Format, Length, FixedLength));
  }
  // Must follow the step: the limits are tested on the new value, before it can be printed.
  RollOverIfDue();
  Changed = true;
  ResetPictures();
  return 0;
}

void TVar::RollOverIfDue() {
  if (!RollOver) return;
  const bool down = VarIncrement.IncrementType == 2;
  // Limits take precedence: while MinMax is set, the clock is not consulted, even with DataChange
  // on.
  if (MinMax) {
    const std::string v = Value.Narrow();
    bool roll = false;
    // Here the values are compared as numbers and both limits are tested whichever way the counter
    // runs. Other formats compare in their own order, and with the limit that lies ahead.
    if (Format && Format->ID == 1) {
      const long n = varcount::LeadingNumber(v);
      const bool aboveMax = !MaxValue.IsEmpty() && n > varcount::LeadingNumber(MaxValue.Narrow());
      const bool belowMin = !MinValue.IsEmpty() && n < varcount::LeadingNumber(MinValue.Narrow());
      roll = aboveMax || belowMin;
    } else if (!down) {
      roll = !MaxValue.IsEmpty() && CompareWithFormat(Value, MaxValue) > 0;
    } else {
      roll = !MinValue.IsEmpty() && CompareWithFormat(Value, MinValue) < 0;
    }
    ResetPictures();
    // A counter running up from 1 to 50 goes from 51 back to 1; one running down goes from below
    // the minimum to the maximum.
    if (roll) Value = down ? MaxValue : MinValue;
    // Rolling over with an empty MinValue leaves an empty text, which could not be stepped again,
    // so the format's first character takes its place.
    if (!down && Value.IsEmpty() && Format) {
      const uint32_t first = Format->GetFirstChar(false, false);
      if (first) Value = TKadroContents(vartext::Encode(first));
    }
    return;
  }
  if (!DataChange) return;
  RollOverByClock(!down);
}

void TVar::RestartCount(bool upward) {
  // The start is the limit the counter moves away from. Without one the format's first character
  // serves, and without a format the value becomes empty.
  const TKadroContents& limit = upward ? MinValue : MaxValue;
  if (!limit.IsEmpty()) {
    Value = limit;
  } else {
    const uint32_t first = Format ? Format->GetFirstChar(true, false) : 0;
    Value = TKadroContents(first ? vartext::Encode(first) : std::string());
  }
  ResetPictures();
}

bool TVar::FollowsVariableChanges() const { return RollOver && VariableChange && !SelectedVarName.empty(); }

bool TVar::RestartOnVariableChange(const TKadroContents& followed) {
  // The new text is stored before the restart, so it restarts the count once and not again on each
  // label that repeats it.
  if (followed == ChangeReference) return false;
  ChangeReference = followed;
  RestartCount(VarIncrement.IncrementType != 2);
  Changed = true;
  return true;
}

// Compares the present time with that of the last restart, not of the last call, since the records
// change only when a restart happens.
bool TVar::RollOverByClock(bool upward) {
  const SYSTEMTIME now = kadro::platform::GetLocalTime();
  const SYSTEMTIME& lastDate = LastRolloverDate;
  const SYSTEMTIME& lastTime = LastRolloverTime;
  const bool sameDay = now.wYear == lastDate.wYear && now.wMonth == lastDate.wMonth && now.wDay == lastDate.wDay;
  bool reset = false;
  switch (DateRolloverType) {
    case 0:
      reset = now.wYear != lastTime.wYear || now.wMonth != lastTime.wMonth || now.wDay != lastTime.wDay ||
              now.wHour != lastTime.wHour || now.wMinute != lastTime.wMinute || now.wSecond != lastTime.wSecond;
      break;
    case 1:
      reset = !sameDay;
      break;
    case 4:
      reset = DayOfYear(now) != DayOfYear(lastDate);
      break;
    case 2:
      reset = now.wHour != lastTime.wHour;
      break;
    case 3:
      reset = now.wMinute != lastTime.wMinute;
      break;
    case 5:
    case 6:
      reset = now.wMonth != lastDate.wMonth;
      break;
    case 7:
      reset = IsWeekRollover(now, lastDate);
      break;
    case 8:
      reset = IsDailyRollover(lastDate, now, RolloverTime, now);
      break;
    default:
      break;
  }
  if (!reset) return false;
  RestartCount(upward);
  // Types 0, 2 and 3 compare with LastRolloverTime and the others with LastRolloverDate. Writing
  // the record that the type reads keeps the next step from restarting the count again.
  if (DateRolloverType == 0 || DateRolloverType == 2 || DateRolloverType == 3)
    LastRolloverTime = now;
  else
    LastRolloverDate = now;
  // Type 8 needs the time of day of its last restart as well; IsDailyRollover reads it for a
  // second check on the same day.
  if (DateRolloverType == 8) LastDailyRollover = now;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Calendar helpers of the clock roll-overs

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(int y, unsigned m, unsigned d) {
  // January and February are counted with the year before, so that a leap day falls at the end of
  // the counted year and the month lengths follow one formula.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days. The last number moves day 0 to 1970-01-01: that date gives 4 *
  // 146097 + 135080 = 719468 before the subtraction.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// 1 Monday to 7 Sunday.
int WeekDayOf(int y, int m, int d) {
  // Day 0 gives 0 + 3, plus 1 = 4, a Thursday. Adding 7 keeps the remainder positive for days
  // before 1970.
  const long days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
}

// Serves to order two local times; milliseconds are left out.
long Seconds(const SYSTEMTIME& t) {
  return (DaysFromCivil(t.wYear, t.wMonth, t.wDay) * 24 + t.wHour) * 3600L + t.wMinute * 60L + t.wSecond;
}

long DayNumber(const SYSTEMTIME& t) { return DaysFromCivil(t.wYear, t.wMonth, t.wDay); }

}  // namespace

int DayOfYear(const SYSTEMTIME& date) {
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // A record that was never set can hold month 0, which would index in front of the table. The
  // leap day is added from March on: 1 March 2024 is 59 + 1 + 1 = 61.
  const int m = std::clamp<int>(date.wMonth, 1, 12);
  return before[m - 1] + date.wDay + (m > 2 && IsLeap(date.wYear) ? 1 : 0);
}

int GetWeekNumber(const SYSTEMTIME& date) {
  const int w = WeekDayOf(date.wYear, 1, 1);
  // Weeks start on Monday, and week 1 holds 1 January if that is a Monday to Thursday. After a
  // Friday start the offset is 3: 1 to 3 January fall in week 0, and Monday the 4th gives 7 / 7 =
  // 1. The last days of a year are not moved into week 1 of the next.
  const int offset = w == 1 ? 6 : (w <= 4 ? w + 5 : w - 2);
  return (DayOfYear(date) + offset) / 7;
}

bool TVar::IsWeekRollover(const SYSTEMTIME& today, const SYSTEMTIME& last) const {
  const int todayDay = WeekDayOf(today.wYear, today.wMonth, today.wDay);
  // WeekRoloverType counts from 0 for Monday while WeekDayOf starts at 1. On other weekdays there
  // is no restart, even if the chosen day passed without a print.
  if (todayDay != WeekRoloverType + 1) return false;
  if (GetWeekNumber(today) != GetWeekNumber(last) || today.wYear != last.wYear) return true;
  // Within one week the last restart must lie on an earlier weekday. With type 2, a restart on
  // Monday allows one on Wednesday, and further labels that Wednesday do not restart again.
  return WeekDayOf(last.wYear, last.wMonth, last.wDay) < todayDay;
}

bool TVar::IsDailyRollover(const SYSTEMTIME& last, const SYSTEMTIME& today, const SYSTEMTIME& reset,
                           const SYSTEMTIME& now) const {
  // The reset time is a time of day: it lies on today.
  SYSTEMTIME resetToday = today;
  resetToday.wHour = reset.wHour;
  resetToday.wMinute = reset.wMinute;
  resetToday.wSecond = reset.wSecond;
  // The second of the reset itself counts as past. With a reset at 06:00 and the last restart
  // yesterday, 05:59:59 does nothing and 06:00:00 restarts.
  const bool pastReset = Seconds(now) >= Seconds(resetToday);
  if (DayNumber(last) < DayNumber(today)) return pastReset;
  if (DayNumber(last) == DayNumber(today)) {
    // On the same day the date cannot decide, so the time of the last daily restart does: one made
    // before today's reset time allows another after it, one made later does not.
    const bool lastBeforeReset = Seconds(LastDailyRollover) < Seconds(resetToday);
    return lastBeforeReset && pastReset;
  }
  return false;
}

int TVar::AdvanceLabels(int labels, int multiplier) {
  // The given value has served its label, so the variable goes back to its own kind even if its
  // lifetime has not run out.
  if (InputType == VarGivenLocal) InputType = LocalKind;
  // -1 stands for a value without an end, so nothing is counted.
  if (Lifetime == -1) return 0;
  LifetimeCounter += labels;
  if (LifetimeCounter < multiplier * Lifetime) return 0;
  LifetimeCounter = 0;
  // A new value starts its own count of labels per step; a remainder from the old value would make
  // its first step come early.
  CountCounter = 0;
  Changed = true;
  if (InputType == VarGiven) {
    if (QueueValues.empty()) return 1142;
    // With the queue used up the present value stays, and the lifetime becomes the number of
    // labels in this step.
    if (QueueCount == 0) {
      Lifetime = labels;
      return 0;
    }
    if (const int id = TakeQueuedValue()) return id;
  }
  ResetPictures();
  return 0;
}
