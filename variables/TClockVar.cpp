/*
 * Supplies the text of a clock variable, either from the computer's clock or, for a printer clock,
 * as the output picture that stands for the time the printer will fill in. StampCurrentTime reads
 * the clock into Value, and PrepareForPrint and ComputeValue call it before they use that value.
 * ComputeValue then builds on GetPrintText and adds the prefix, the suffix and any fixed offset.
 */
#include "variables/TClockVar.h"

#include "platform/core/SystemTime.h"
#include "variables/TFormat.h"
#include "variables/TVarLabelLink.h"

namespace {
constexpr int kTimeFormat = 7;
}

TClockVar::TClockVar(TLabelCore* label) : TVar(label) {
  InputType = VarClock;
  ClockDate = ClockTime = kadro::platform::GetLocalTime();
}

TClockVar::TClockVar(TLabelCore* label, int id) : TVar(label, id) {
  InputType = VarClock;
  ClockDate = ClockTime = kadro::platform::GetLocalTime();
}

// A copy takes a fresh reading of the clock instead of the other's stamp.
TClockVar::TClockVar(const TClockVar& o) : TVar(o) {
  ClockDate = ClockTime = kadro::platform::GetLocalTime();
  InputType = o.InputType;
}

std::unique_ptr<TVar> TClockVar::Clone() const { return std::make_unique<TClockVar>(*this); }

int TClockVar::StampCurrentTime() {
  ClockDate = ClockTime = kadro::platform::GetLocalTime();
  TKadroContents text;
  if (Format && Format->ID == kTimeFormat)
    InputPicture->FormatValue(text, TPictureValue::FromTime(ClockTime.wHour, ClockTime.wMinute, ClockTime.wSecond));
  else
    InputPicture->FormatValue(text, TPictureValue::FromDate(ClockDate.wDay, ClockDate.wMonth, ClockDate.wYear));
  Value = text;
  return 1;
}

bool TClockVar::FramesPrinterClock() const {
  // Bits 0x04 and 0x20 of the driver's variable support: the printer shows prefix and suffix.
  const uint16_t support = varlink::VariableSupport(Label);
  return (support & 0x04) || (support & 0x20);
}

// The base class goes first, and a nonzero answer from it ends the preparation. Modes 2 and 3
// stamp the time whatever the kind; in other modes a printer clock gets its picture as the value,
// and a given value stays as it is.
int TClockVar::PrepareForPrint(int mode) {
  if (const int r = TVar::PrepareForPrint(mode)) return r;
  if (InputType == VarClock || mode == 2 || mode == 3)
    StampCurrentTime();
  else if (InputType != VarGiven)
    Value = TKadroContents(OutputPicture->Text);
  return 0;
}

void TClockVar::ComputeValue(TKadroContents& out, int, bool sample) {
  StampCurrentTime();
  if (InputType == VarPrinterClock && varlink::SampleDisplayMode(Label) == 0 && !sample) {
    const std::string picture = OutputPicture->Text;
    out = TKadroContents(FramesPrinterClock() ? Prefix.Narrow() + picture + Suffix.Narrow() : picture);
    return;
  }
  // The printed text of a filling label is the shown one, which would bring us back here: the
  // clock reads its printed text with the label's filling flag off.
  const bool filling = varlink::FillingPreview(Label);
  // The flag must be off before GetPrintText runs and back on right after it, so that the caller
  // finds the label as it was.
  if (filling) varlink::SetFillingPreview(Label, false);
  const int r = GetPrintText(out, nullptr);
  if (filling) varlink::SetFillingPreview(Label, true);
  // With increment type 3 the variable's steps are an offset from now: the stamped Value is
  // brought into the output picture first and then moved forward once. If neither condition below
  // holds, out keeps what GetPrintText wrote.
  if (VarIncrement.IncrementType == 3) {
    if (r != 0 || InputType == VarClock) {
      OutputPicture->Reset();
      TKadroContents converted;
      OutputPicture->Convert(Value, converted, InputPicture.get());
      OutputPicture->AddStep(converted, VarIncrement, 1);
      out = TKadroContents(Prefix.Narrow() + converted.Narrow() + Suffix.Narrow());
      ResetPictures();
    }
  } else if (r != 0) {
    out = TKadroContents(Prefix.Narrow() + Value.Narrow() + Suffix.Narrow());
  }
}

int TClockVar::GetPrintText(TKadroContents& out, TObject* object) {
  if (InputType != VarPrinterClock && !WasPrinterClock()) return TVar::GetPrintText(out, object);
  const std::string picture = OutputPicture->Text;
  // During a print run the bare picture goes out, without prefix and suffix; otherwise they are
  // added if the printer shows them.
  if (varlink::HasPrintRun(Label)) {
    out = TKadroContents(picture);
    return 0;
  }
  out = TKadroContents(FramesPrinterClock() ? Prefix.Narrow() + picture + Suffix.Narrow() : picture);
  return 0;
}
