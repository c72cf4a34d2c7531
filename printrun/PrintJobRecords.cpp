/*
 * Lays out the records of a print job as byte vectors, with numbers and texts at fixed offsets.
 * The vectors start zero-filled, so a field that is not written reads as 0. MakeVariableRecord
 * builds on a head it shares with MakePrinterKeptRecord and adds continuation records that carry a
 * text whole when its field cuts it. PrinterKeptTextsOf divides a variable's printed text into the
 * three texts MakePrinterKeptRecord takes.
 */
#include "printrun/PrintJobRecords.h"

#include "label/TLabel.h"
#include "platform/framework/TDocManager.h"
#include "functions/TOperator.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/InBandCommands.h"
#include "services/TextConversions.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

#include <algorithm>
#include <cstring>

using kadro::platform::PutI16;
using kadro::platform::PutU16;
using kadro::platform::PutU32;

namespace {

// Copies at most room - 1 bytes of the text into the field, so that a NUL always remains.
void PutText(std::vector<uint8_t>& b, size_t offset, size_t room, const std::string& text) {
  // The terminator is the record's own zero fill, so the field must not have been written before.
  // room must be at least 1, or room - 1 wraps around.
  const size_t n = std::min(text.size(), room - 1);
  if (offset + n > b.size()) return;
  std::memcpy(b.data() + offset, text.data(), n);
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& text, size_t n) {
  // Bytes of the form 10xxxxxx continue a character and are taken with the byte that began it, so
  // the cut does not split one: the first character of éa is two bytes long.
  size_t i = 0, count = 0;
  while (i < text.size() && count < n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return text.substr(0, i);
}

size_t CharCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::string PrintJobLabelName(const TLabel& label) {
  const TDocument* doc = label.GetDocument();
  std::string path = doc != nullptr ? doc->GetDocPath() : std::string();
  // The folder goes before the extension, so a dot in a folder name is not taken for one:
  // /v1.2/box.a.lbl gives box.a.
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) path = path.substr(slash + 1);
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos) path = path.substr(0, dot);
  // A file named just .lbl is empty by now and gets the same substitute as a label without a path.
  return path.empty() ? "NEWLABEL" : path;
}

std::vector<uint8_t> MakeStoreRecord(uint16_t mode, uint16_t location, const std::string& labelName, bool storeFlag) {
  std::vector<uint8_t> b(522, 0);
  PutU16(b, 0, 522);
  PutU16(b, 2, mode);
  PutU16(b, 4, location);
  PutText(b, 6, 260, labelName);
  PutU16(b, 266, storeFlag ? 1 : 0);
  return b;
}

std::vector<uint8_t> MakeFlagOnlyStoreRecord(bool storeFlag) {
  std::vector<uint8_t> b(522, 0);
  PutU16(b, 0, 522);
  PutU16(b, 266, storeFlag ? 1 : 0);
  return b;
}

std::vector<uint8_t> MakeJobRecord(const std::string& labelName, uint16_t storeNumber) {
  std::vector<uint8_t> b(170, 0);
  PutU16(b, 0, 170);
  PutU16(b, 2, 1);
  PutText(b, 4, 16, FirstChars(labelName, 15));
  PutU16(b, 84, storeNumber);
  return b;
}

// The vector is 22 bytes long whatever r.Size says, and its last six bytes stay 0.
std::vector<uint8_t> MakeParamRecord(const TPrintParamRecord& r) {
  std::vector<uint8_t> b(22, 0);
  PutU16(b, 0, r.Size);
  PutU32(b, 2, static_cast<uint32_t>(r.Copies));
  PutI16(b, 6, r.PageAction);
  PutI16(b, 8, r.ActionCount);
  PutI16(b, 10, r.MoreLabels);
  PutI16(b, 12, r.RfidObject);
  PutI16(b, 14, r.OutputMode);
  return b;
}

// For abc the record is 17 bytes long: the text starts at 12, the length field holds 4 to include
// the terminating zero, and one more zero follows. The length has 16 bits, so the text may take at
// most 65534 bytes.
std::vector<uint8_t> MakeContinuationRecord(int variableId, uint16_t part, const std::string& text) {
  std::vector<uint8_t> b(14 + text.size(), 0);
  PutU16(b, 0, 13);
  PutU16(b, 6, static_cast<uint16_t>(variableId));
  PutU16(b, 8, part);
  PutU16(b, 10, static_cast<uint16_t>(text.size() + 1));
  if (!text.empty()) std::memcpy(b.data() + 12, text.data(), text.size());
  return b;
}

namespace {

// The fields every type of variable record carries.
std::vector<uint8_t> VariableRecordHead(const TVar& var, uint16_t type) {
  // The pad character takes a single byte, so the ID and the name behind it lie at odd offsets.
  std::vector<uint8_t> b(363, 0);
  PutU16(b, 0, 363);
  PutU16(b, 2, static_cast<uint16_t>(var.Length));
  PutU16(b, 4, type);
  PutU16(b, 6, var.Justification == 1 ? 1 : var.Justification == 3 ? 2 : 0);
  b[8] = var.PadCharacter;
  PutU16(b, 9, static_cast<uint16_t>(var.ID));
  PutText(b, 11, 32, var.LongName);
  return b;
}

uint16_t FormatCode(const TVar& var) { return static_cast<uint16_t>(var.FormatID > 7 ? 8 : var.FormatID); }

}  // namespace

bool DriverTakesUtf8Texts(const std::array<uint8_t, 74>& driverInfo) {
  return (TSVisor::DriverFlagsOf(driverInfo) & TSVisor::TakesUtf8Texts) != 0;
}

// holder, when given, supplies the value in place of the variable's own; function matters for type
// 321 alone. Continuations come in the order value, prefix, suffix, definition, with the part
// numbers 1 to 4.
VariableRecordSet MakeVariableRecord(TVar& var, uint16_t type, bool utf8Driver, TOperator* function,
                                     const TKadroContents* holder) {
  VariableRecordSet set;
  std::vector<uint8_t>& b = set.Record;
  b = VariableRecordHead(var, type);
  const bool valueRecord = type == 316 || type == 318;
  if (valueRecord) {
    // A value of 32 characters or more is cut to its first 31; a holder's follows whole.
    const std::string value = holder != nullptr ? holder->Narrow() : var.Value.Narrow();
    PutText(b, 43, 32, FirstChars(value, 31));
    if (holder != nullptr && CharCount(value) >= 32) set.Continuations.push_back(MakeContinuationRecord(var.ID, 1, value));
    auto* prompted = dynamic_cast<TPromptVar*>(&var);
    if (var.InputType == VarPrompted) {
      const std::string prompt = prompted != nullptr && !prompted->Prompt.empty() ? prompted->Prompt : var.LongName;
      PutText(b, 75, 32, prompt);
    }
  }
  // Prefix and suffix: 31 bytes (UTF-8 drivers) or 31 characters; a longer text follows whole.
  auto affix = [&](size_t offset, const TKadroContents& text, uint16_t part) {
    const std::string t = text.Narrow();
    bool fits = CharCount(t) <= 31;
    if (utf8Driver) {
      char bytes[32] = {};
      fits = ContentsToUtf8(text, bytes, 31);
      if (!fits) ContentsToUtf8Fit(text, bytes, 31);
      PutText(b, offset, 32, std::string(bytes));
    } else {
      PutText(b, offset, 32, FirstChars(t, 31));
    }
    // The field keeps its cut text as well: for a driver without UTF-8 texts, a prefix of 40 plain
    // letters leaves 31 in the record and has all 40 in the continuation.
    if (!fits) set.Continuations.push_back(MakeContinuationRecord(var.ID, part, t));
  };
  affix(107, var.Prefix, 2);
  affix(139, var.Suffix, 3);
  if (type == 316) {
    PutU16(b, 171, 1);
    const int step = var.VarIncrement.IncrementType == 2 ? -var.VarIncrement.StepInt : var.VarIncrement.StepInt;
    PutI16(b, 173, static_cast<int16_t>(step));
    PutU16(b, 175, static_cast<uint16_t>(var.Count));
  }
  // The head holds at most 31 bytes of this name; here there is room for 127.
  PutText(b, 177, 128, var.LongName);
  if (valueRecord) {
    uint16_t flags = 0;
    // One limit is enough for 0x40. A fixed-length counter with a maximum alone gets 0x40 and
    // 0x80, together 0xC0.
    if (type == 316) flags |= var.HasMinValue || var.HasMaxValue ? 0x40 : 0x20;
    if (var.FixedLength) flags |= 0x80;
    if (var.InputType == VarPrompted && var.IsValueRequired()) flags |= 0x100;
    PutU16(b, 305, flags);
    PutU16(b, 313, FormatCode(var));
    // A counter the printer keeps rolls over between its limits: the printer needs them as
    // numbers.
    if (type == 316 && var.RollOver && var.MinMax && (var.FormatID == 1 || var.FormatID == 2)) {
      PutU16(b, 315, static_cast<uint16_t>(varcount::LeadingNumber(var.MinValue.Narrow())));
      PutU16(b, 317, static_cast<uint16_t>(varcount::LeadingNumber(var.MaxValue.Narrow())));
    }
  }
  // The printer computes the concatenation: its definition always follows.
  if (type == 321 && function != nullptr) {
    std::string definition;
    function->GetPrinterComposition(definition);
    set.Continuations.push_back(MakeContinuationRecord(var.ID, 4, definition));
  }
  return set;
}

std::vector<uint8_t> MakePrinterKeptRecord(const TVar& var, const PrinterKeptTexts& texts) {
  std::vector<uint8_t> b = VariableRecordHead(var, 317);
  PutText(b, 43, 32, texts.Value);
  PutText(b, 75, 32, var.LongName);
  PutText(b, 107, 32, texts.Prefix);
  PutText(b, 139, 32, texts.Suffix);
  PutU16(b, 305, var.FixedLength ? 0x80 : 0);
  const TVarIncrement& step = var.VarIncrement;
  // Dates and times share the three fields, smallest unit first, and StepKind picks which is
  // written: a date step of one month writes 0, 1, 0. Other increment types leave them 0.
  if (step.IncrementType == 3) {
    // Dates step in whole days, months and years; times in seconds, minutes and hours.
    if (step.StepKind == 1) {
      PutI16(b, 307, static_cast<int16_t>(step.StepDay));
      PutI16(b, 309, static_cast<int16_t>(step.StepMon));
      PutI16(b, 311, static_cast<int16_t>(step.StepYear));
    } else {
      PutI16(b, 307, step.StepSec);
      PutI16(b, 309, step.StepMin);
      PutI16(b, 311, step.StepHour);
    }
  }
  PutU16(b, 313, FormatCode(var));
  return b;
}

PrinterKeptTexts PrinterKeptTextsOf(TVar& var) {
  TKadroContents printed;
  if (var.GetPrintText(printed, nullptr) != 0) return {};
  const std::string text = printed.Narrow();
  if (var.InputType == VarPrinterClock || var.WasPrinterClock())
    return {var.Prefix.Narrow(), text, var.Suffix.Narrow()};
  // The first value the printer keeps, with the plain text on either side of it.
  std::string before;
  const auto parts = kadro::platform::SplitInBand(text);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].Kept) {
      before += parts[i].Text;
      continue;
    }
    const std::optional<std::string> command = kadro::platform::MakeInBandCommand(parts[i].Text);
    if (!command) return {};
    std::string after;
    // Parts A, kept K1, B, kept K2 give the prefix A, the command of K1 as the value, and B with
    // the command of K2 as the suffix.
    for (size_t j = i + 1; j < parts.size(); ++j)
      after += parts[j].Kept ? kadro::platform::MakeInBandCommand(parts[j].Text).value_or("") : parts[j].Text;
    return {before, *command, after};
  }
  // A text without a kept part gives three empty texts, as a failed GetPrintText does.
  return {};
}
