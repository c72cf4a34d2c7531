#include "wizards/TextSourceHelpers.h"

#include <algorithm>

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "printer/TSVisor.h"
#include "richobjects/TBarcode.h"
#include "services/TextHelpers.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"

namespace {

unsigned HelperWord(const uint8_t* bytes, size_t size, size_t at) {
  if (at + 2 > size) return 0;
  return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::string FixedValueText(TObject& object) {
  // Control characters by their names; a line break stays one.
  if (auto* t = dynamic_cast<TText*>(&object)) return EncodeSpecialChars(t->Contents, false, false).Narrow();
  if (auto* b = dynamic_cast<TBarcode*>(&object)) return EncodeSpecialChars(b->Contents, false, false).Narrow();
  return std::string();
}

void RefreshFixedValueVariable(TPromptVar& var, TObject& object) {
  const std::string text = FixedValueText(object);
  var.Description = object.GetName();
  var.PromptType = 0;
  var.DefaultValue = TKadroContents(text);
  var.Value = var.DefaultValue;
  var.DefaultType = 2;
  var.Length = static_cast<int32_t>(var.DefaultValue.Wide().size());
  var.HasMinValue = var.HasMaxValue = false;
  var.MinValue.Clear();
  var.MaxValue.Clear();
}

std::unique_ptr<TPromptVar> MakeFixedValueVariable(TLabel* label, TObject& object, int id) {
  auto var = std::make_unique<TPromptVar>(label, id);
  var->LongName = "FixedV" + std::to_string(id);
  RefreshFixedValueVariable(*var, object);
  return var;
}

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
    var.MinValue = TKadroContents(s.up ? s.start : s.rollOverValue);
    var.MaxValue = TKadroContents(s.up ? s.rollOverValue : s.start);
  }
  std::string out;
  for (int i = 0; i < 10; ++i) {
    TKadroContents text;
    var.GetPrintText(text, nullptr);
    if (i) out += ", ";
    out += text.Narrow();
    var.Increment(1, 1);
  }
  return out;
}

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

unsigned ReadDriverInfoFlags(const TSVisor& visor) {
  const auto b = visor.GetDriverInfo();
  return HelperWord(b.data(), b.size(), 8);
}

unsigned ReadDriverConcatWord(const TSVisor& visor) {
  const auto b = visor.GetDriverInfo();
  return HelperWord(b.data(), b.size(), 16);
}

unsigned ReadInfoBlock6Value(const TSVisor& visor) {
  const auto b = visor.GetInfoBlock6();
  return HelperWord(b.data(), b.size(), 2);
}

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
