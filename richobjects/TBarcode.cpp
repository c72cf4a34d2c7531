#include "richobjects/TBarcode.h"

#include <algorithm>
#include <cmath>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/TObjectDefaults.h"
#include "objects/TText.h"
#include "platform/utility/DeviceScale.h"
#include "functions/TEan128Operator.h"
#include "platform/barcode/BarSymbol.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TXOwl.h"
#include "printer/DriverCommand.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "richobjects/BarcodeDataErrors.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "variables/TFormat.h"
#include "variables/TPicture.h"
#include "variables/TVar.h"
#include "services/MessageIds.h"
#include "variables/TVarFunction.h"
#include "variables/TVarLabelLink.h"

namespace {

namespace bc = kadro::platform::barcode;

// What the user reads when a value has characters the barcode cannot encode.
constexpr long kNotEncodable = 1099;

// The sub-stream that carries the full (wide) text of the barcode.
constexpr int kBarcodeTextStream = 19;

// Tells the label's engine which printer it encodes for: the label's printer, and whether its
// driver's capability blocks let the driver draw barcodes itself.
void BindEngine(TLabelCore& label, TLabelBarServer& engine) {
  TSVisor& visor = label.GetVisor();
  TBarPrinter printer;
  printer.Name = label.GetPrinter().IsValid() ? label.GetPrinter().GetDevice() : std::string();
  printer.LabelDriver = visor.HasDriverData();
  printer.Dpi = label.PrinterScale.dpiX;
  const bool driverBarcodes =
      label.GetSettings().BarServerFlag && visor.HasDriverData() && visor.GetVariableCapabilities().second != 0;
  if (engine.Printer().Name != printer.Name || engine.Printer().LabelDriver != printer.LabelDriver ||
      engine.Printer().Dpi != printer.Dpi)
    engine.SetPrinterA(printer, driverBarcodes);
  else
    engine.SetPrinterA(engine.Printer(), driverBarcodes);
}

std::u16string Questions(size_t n) { return std::u16string(n, u'?'); }

// Whether a text keeps to a barcode's characters. A format's code set reaches to code 255;
// characters beyond it are the engine's to take or refuse (a matrix code encodes any text).
bool KeepsCharacters(const TFormat& format, const TKadroContents& text) {
  if (format.ID == 0) return true;
  for (char16_t c : text.Wide())
    if (c < 256 && !format.IsAllowed(c)) return false;
  return true;
}

// Bit of the driver's second variable capability word: it counts inside printer concatenations.
constexpr uint16_t kCountsInConcats = 0x2;

// The picture a printer-kept clock's stand-in text is read with: a date or a time picture of a
// fixed pattern, or the output picture itself for any other kind.
std::unique_ptr<TPicture> ReferencePicture(const TPicture& output) {
  if (output.GetType() == PictureDate || output.GetType() == PictureTime) {
    auto reference = MakePicture(output.GetType());
    reference->SetText(output.GetType() == PictureDate ? "DD/MM/YYYY" : "h:m:s");
    return reference;
  }
  return output.Clone();
}

}  // namespace

TBarcode::TBarcode(TLabelCore* label, uint32_t id) : TObject(label, id) {
  Kind = KindBarcode;
  if (TLabelBarServer* engine = Engine()) {
    BindEngine(*Label, *engine);
    engine->SetDefaults(Label->PrinterScale, Description);
  }
  MakeDefaultName(nullptr, false, nullptr);
}

TBarcode::TBarcode(TLabelCore* label, uint32_t id, int32_t x, int32_t y) : TBarcode(label, id) {
  Rect = RECT{x, y, x, y};
  Description.DriverPayload.clear();
  Description.OldBlock.clear();
}

TBarcode::TBarcode(const TBarcode& other)
    : TObject(other),
      Contents(other.Contents),
      Description(other.Description),
      LastEncoded(other.LastEncoded),
      PlaceholderShown(other.PlaceholderShown) {}

TLabelBarServer* TBarcode::Engine() const {
  if (Label == nullptr) return nullptr;
  return Label->GetBarServer();
}

HGLOBAL TBarcode::GetDefaultsBlock(bool create) { return GetKindDefaultsBlock(KindBarcode, create); }

std::u16string TBarcode::EngineText(const TKadroContents& value) const {
  if (!value.IsWide()) {
    const std::string bytes = value.Narrow();
    const int type = Description.Type;
    const bool gs1Type = type == bc::TypeGs1DataMatrix || type == bc::TypeGs1QrCode || type == bc::TypeEan14 ||
                         type == bc::TypeGs1_128Unchecked;
    // A value that begins with the FNC1 byte of code page 1252 keeps that code whatever the
    // program's own encoding is: the byte would otherwise be an invalid UTF-8 start.
    if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == 0xBC && (Description.FormatID != 0 || gs1Type)) {
      if (auto utf8 = kadro::platform::ConvertEncoding(bytes, "CP1252", "UTF-8"))
        return kadro::platform::Utf8ToUtf16(*utf8);
    }
  }
  return value.Wide();
}

int TBarcode::Encode(const std::u16string& text, SIZE& size) {
  TLabelBarServer* engine = Engine();
  if (engine == nullptr) return 222;
  BindEngine(*Label, *engine);
  Description.Rotation = static_cast<uint8_t>(GetQuarterTurns());
  // The printer is asked for the value only while the label check leaves it the mark: a printer
  // that cannot keep it gets the value from the program, and its record says so.
  if (PrinterSideVariable) {
    if (PrinterCounter) Description.RequestBits |= BarRequestPrinterValue;
    else Description.RequestBits &= ~uint32_t{BarRequestPrinterValue};
  }
  TAxisData x(true), y(false);
  const int code = engine->ProcessBarcode(Label->PrinterScale, Description, text.data(), static_cast<int>(text.size()),
                                          x, y, size);
  if (code == 0) {
    ResizeData.HLayout = x;
    ResizeData.VLayout = y;
  }
  return code;
}

unsigned TBarcode::FailureId(int code) {
  switch (code) {
    case 20:
    case 25: return 1097;
    case 21: return 1098;
    case 22: return 1099;
    case 23: return 1100;
    case 24: return 1110;
    case 220: return 1600;
    case 222: return 1670;
    default: return 0;
  }
}

void TBarcode::RaiseFailure(int code) {
  const unsigned id = FailureId(code);
  if (id != 0) throw TXOwl(LoadResString(id), id);
}

int TBarcode::ContentsError(std::string* why) const {
  TLabelBarServer* engine = Engine();
  if (engine == nullptr || Contents.IsEmpty()) return 0;
  const std::u16string text = EngineText(Contents);
  if (engine->EncodedSymbol(Description, text.data(), static_cast<int>(text.size()))) return 0;
  // Encoded on a copy: the description keeps the sizes of its last good encoding.
  TBarcodeData copy = Description;
  TAxisData x(true), y(false);
  SIZE size{0, 0};
  const int code = engine->ProcessBarcode(Label->PrinterScale, copy, text.data(), static_cast<int>(text.size()), x, y, size);
  if (code != 0 && why != nullptr) {
    char explanation[512] = {};
    engine->GetAdvancedError(copy, text.data(), static_cast<int>(text.size()), explanation, sizeof explanation, 24);
    *why = explanation;
  }
  return code;
}

int TBarcode::ContentsPrintError() {
  std::string why;
  const int code = ContentsError(&why);
  const unsigned id = code != 0 ? FailureId(code) : 0;
  if (id == 0) return 0;
  TExtKadroError& pending = ExtKadroError();
  pending.AddEntry(static_cast<long>(id), TKadroContents());
  pending.AddEntry(15016, TKadroContents("Contents=" + Contents.Narrow()));
  if (!why.empty()) pending.Add(TKadroContents(why), TKadroContents("Barcode Module"));
  return static_cast<int>(id);
}

bool TBarcode::UpdateHint() {
  if (TObject::UpdateHint()) return true;
  // A value the run fills in is checked when it is set.
  if (Variable == nullptr && !PlaceholderShown) {
    std::string why;
    const int code = ContentsError(&why);
    if (code != 0 && FailureId(code) != 0) {
      HintText = LoadResString(FailureId(code));
      if (!why.empty()) HintText += " (" + why + ")";
      return true;
    }
  }
  // Bars cut at the label's edge cannot be read: that reason says more than "outside the label".
  if (!Contents.IsEmpty() && !BarsInsideLabel()) {
    HintText = LoadResString(kBarsPastLabelEdge);
    return true;
  }
  return false;
}

void TBarcode::BindPrinterClock() {
  if (Variable == nullptr || Label->ReadingObjects) return;
  Variable->BindPrinterClock(Label);
}

void TBarcode::DropPrinterSideForCountedConcatInput() {
  TVar* v = Variable;
  if (!PrinterSideVariable || v == nullptr || v->InputType != VarPrompted) return;
  for (TVarFunction* f : varlink::Functions(Label)) {
    if (f->OperatorKind != OpConcatenation || !f->HasInput(v->ID)) continue;
    if (v->VarIncrement.IncrementType != 0 && !varlink::UsePrinterSideVariables(Label) &&
        !(Label->GetVisor().GetVariableCapabilities().second & kCountsInConcats)) {
      PrinterSideVariable = false;
      return;
    }
  }
}

void TBarcode::RecalcContents() {
  if (Contents.IsEmpty() || Engine() == nullptr) return;
  // The object's format is the one the engine assigned.
  FormatID = Description.FormatID;
  Format = FindLabelFormat(Label, FormatID);
  if (Format == nullptr) {
    FormatID = 1;
    Format = FindLabelFormat(Label, 1);
  }
  BindPrinterClock();

  // A linked variable outside a print run stands for a value the run fills in, unless it is a
  // fixed prompted value; with sample display on, its preview value shows as a sample instead.
  PlaceholderShown = false;
  const bool onScreen = !Label->DrawsForPrinter();
  const bool running = Label->GetProduction() != nullptr;
  bool sample = false;
  if (Variable != nullptr && !running) {
    sample = varlink::SampleDisplayMode(Label) == 1 && !Variable->PreviewValue.IsEmpty();
    Description.PrinterValue = !sample && !Variable->IsFixedPrompt();
  } else {
    Description.PrinterValue = false;
  }
  if (Variable == nullptr || Variable->IsFixedPrompt()) Description.PrinterValue = false;
  // During a run a clock the printer keeps shows a stand-in of its picture: the printer prints
  // the time.
  if (running && Variable != nullptr && Variable->InputType == VarPrinterClock && Variable->GetOutputPicture()) {
    TPicture& output = *Variable->GetOutputPicture();
    const std::unique_ptr<TPicture> reference = ReferencePicture(output);
    TKadroContents standIn;
    output.Convert(TKadroContents(std::string()), standIn, reference.get());
    if (!standIn.IsEmpty()) Contents = standIn;
  }

  SIZE size{Width(), Height()};
  const std::u16string text = EngineText(Contents);
  int code = Encode(text, size);
  if (code != 0 && onScreen && !running && !Description.PrinterValue && Variable != nullptr) {
    Description.PrinterValue = true;
    code = Encode(text, size);
  }
  if (code != 0 && sample) {
    // A sample for the design view: the value padded to the variable's length. The text itself
    // stays as it is. Any other value that does not encode is an error the caller hears of.
    Description.PrinterValue = true;
    PlaceholderShown = true;
    std::u16string padded = text;
    if (padded.size() < static_cast<size_t>(std::max(0, Variable->Length)))
      padded += Questions(static_cast<size_t>(Variable->Length) - padded.size());
    code = Encode(padded, size);
  }
  RaiseFailure(code);
  if (code != 0) return;

  // The engine's size, kept at the anchor point, with its steps in printer dots.
  AlignToAnchorPoint(size);
  LastEncoded = Rect;
  ResizeData.UnitKind = 2;
  ResizeData.AxesFollowRotation = true;
  ResizeData.Recalc();
  ResizeFlag = Description.ResizeFlags;
  DropPrinterSideForCountedConcatInput();
}

void TBarcode::ChooseSteps() {
  const bool turned = GetQuarterTurns() % 2 != 0;
  auto choose = [](TWAxisData& axis, int32_t extent) {
    if (!axis.HasSteps()) {
      axis.Current = extent;
      return;
    }
    int32_t index = axis.StepCount() - 1;
    for (int32_t i = 0; i < axis.StepCount(); ++i)
      if (axis.Steps[static_cast<size_t>(i)] >= extent) {
        index = i;
        break;
      }
    axis.Current = index;
  };
  choose(ResizeData.HSizes, turned ? Height() : Width());
  choose(ResizeData.VSizes, turned ? Width() : Height());
}

void TBarcode::RecalcLayout() {
  if (Contents.IsEmpty()) return;
  try {
    RecalcContents();
  } catch (const xmsg&) {
    // The design view keeps the last good size; the error shows when the value is set.
  }
  ChooseSteps();
  SizePending = false;
}

void TBarcode::FitToNewSize() {
  TLabelBarServer* engine = Engine();
  if (!NeedsLayout || engine == nullptr) return;
  engine->ResizeBarcode(Label->PrinterScale, Description, SIZE{Width(), Height()});
}

void TBarcode::RecalcSize() {
  TLabelBarServer* engine = Engine();
  if (engine == nullptr || Contents.IsEmpty()) return;
  SIZE requested{Width(), Height()};
  auto encodeQuietly = [&] {
    MarkStale();
    try {
      RecalcContents();
    } catch (const xmsg&) {
    }
  };
  encodeQuietly();
  RecalcLayout();
  engine->ResizeBarcode(Label->PrinterScale, Description, requested);
  encodeQuietly();
  ChooseSteps();

  // The bars must not come out wider than asked for by more than 3 %: then the next smaller
  // module size is taken.
  const bool turned = GetQuarterTurns() % 2 != 0;
  const int32_t wanted = std::max<int32_t>(1, turned ? requested.cy : requested.cx);
  const int32_t encoded = turned ? Height() : Width();
  const TWAxisData& first = ResizeData.HSizes;
  if (encoded > wanted && static_cast<double>(encoded) / wanted > 1.03 && first.HasSteps() && first.Current > 0) {
    const int32_t below = first.Steps[static_cast<size_t>(first.Current - 1)];
    if (turned) requested.cy = below;
    else requested.cx = below;
    engine->ResizeBarcode(Label->PrinterScale, Description, requested);
    MarkStale();
    RecalcContents();
  }
  // A printer whose driver does not keep the variable option of barcodes gets their values from
  // the program.
  if (GetPrinterSideVariable()) {
    if (!Label->GetVisor().HasDriverFlag(TSVisor::KeepsValues)) SetPrinterSideVariable(false);
  }
}

void TBarcode::AdjustDrag(POINT& delta) {
  TObject::AdjustDrag(delta);
  SizePending = true;
}

void TBarcode::Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TObject::Rotate90(left, top, right, bottom);
  Description.Rotation = static_cast<uint8_t>(GetQuarterTurns());
  RecalcLayout();
}

void TBarcode::GetStatusText(std::string& text) {
  std::string base;
  TObject::GetStatusText(base);
  text = LoadResString(Msg::Barcode) + ": " + Description.TypeName + " " + base;
}

bool TBarcode::EngineAllowsVariable() const {
  TLabelBarServer* engine = Engine();
  if (engine == nullptr) return false;
  int32_t value = 0;
  return engine->GetSpecificData(nullptr, Description.Type, 8, nullptr, &value, nullptr, 0) == 1000 && (value & 8) != 0;
}

bool TBarcode::CanShowPrinterClock(TVar& clock) {
  TExtKadroError& pending = ExtKadroError();
  pending.Clear();
  TKadroContents text;
  if (clock.GetPrintText(text, this) != 0) return false;
  // The printer prints the time of printing: each of its values has the length of this one.
  const size_t length = text.Wide().size();
  if (Description.FixedLength && length != static_cast<size_t>(std::max(0, Description.Length))) {
    pending.AddEntry(15004, TKadroContents("Length=" + std::to_string(Description.Length) + "\r\nContents=" + text.Narrow()));
    return false;
  }
  // Drawn as a picture the barcode has no printer to keep the clock: the object's own check says so.
  if (GetPrintKind() == KindPicture) return true;
  if (!EngineAllowsVariable()) {
    pending.AddEntry(15039, TKadroContents());
    return false;
  }
  TPicture* output = clock.GetOutputPicture();
  if (output == nullptr) return false;
  // Every value the clock prints must keep to the barcode's characters (a weekday's name in lower
  // case does not fit a Code 39): a sample of the clock's picture stands for them.
  TFormat* format = Description.FormatID != 0 ? FindLabelFormat(Label, Description.FormatID) : nullptr;
  if (format == nullptr || format->ID == bc::FormatGs1) return true;
  const std::unique_ptr<TPicture> reference = ReferencePicture(*output);
  TKadroContents sample;
  output->Convert(TKadroContents(output->GetText()), sample, reference.get());
  if (KeepsCharacters(*format, sample)) return true;
  pending.AddEntry(15011, TKadroContents("FormatName=" + format->Name.Narrow() + "\r\nContents=" + text.Narrow()));
  return false;
}

bool TBarcode::LinkVariable(TVar* variable, bool checkContents) {
  // Whether the printer draws the barcode itself is known from an encoding, and a clock the
  // printer keeps needs that: a barcode just drawn is encoded once with what the variable shows
  // (its text and size stay as they are).
  if (variable != nullptr && Contents.IsEmpty() && !Description.Native && Engine() != nullptr) {
    TKadroContents sample;
    if (variable->GetPrintText(sample, this) == 0 && !sample.IsEmpty()) {
      SIZE size{Width(), Height()};
      Encode(EngineText(sample), size);
    }
  }
  if (variable != nullptr && variable->InputType == VarPrinterClock && !CanShowPrinterClock(*variable)) return false;
  if (!TObject::LinkVariable(variable, checkContents)) return false;
  TExtKadroError& pending = ExtKadroError();
  const int total = variable->GetTotalLength();
  const int length = Description.Length;
  auto refuse = [&](long id, const std::string& text) {
    pending.AddEntry(id, text);
    return false;
  };
  if (Description.FixedLength && total < length)
    return refuse(15015, "Length=" + std::to_string(length) + "\r\nFullLength=" + std::to_string(total));
  if (Description.Type == bc::TypeInterleaved2of5 && total % 2 != 0) return refuse(15020, "");
  if (Description.Type == bc::TypeGs1_128 && !variable->IsGs1LinkedVariable()) return refuse(15024, "");
  if (!variable->StrictChecking) return true;
  if (variable->MultiLine && !Description.MultiLine) return false;
  if (Description.FixedLength) return variable->IsPadded() && total == length;
  return length <= 0 || total <= length;
}

void TBarcode::BackupContents() {
  KeptText = Contents;
  Description.PrinterValue = false;
  Contents = TKadroContents(Questions(KeptText.Wide().size()));
}

void TBarcode::RestoreContents() {
  Contents = KeptText;
  Description.PrinterValue = true;
  RecalcLayout();
}

void TBarcode::ApplyPicture(int n) { Contents = TKadroContents(std::string(static_cast<size_t>(std::max(n, 0)), '9')); }

bool TBarcode::SetContents(const TKadroContents& value, int valueNumber, int slot) {
  // Print runs hand the same value label after label: nothing to encode again.
  if (valueNumber >= 0 && ValueCache && Label != nullptr && Label->GetProduction() != nullptr && slot >= 0 &&
      static_cast<size_t>(slot) < ValueCache->Texts.size() && static_cast<size_t>(slot) < ValueCache->Numbers.size()) {
    auto& stored = ValueCache->Texts[static_cast<size_t>(slot)];
    auto& number = ValueCache->Numbers[static_cast<size_t>(slot)];
    if (number == valueNumber && stored == value && value == Contents) return true;
    if (number != valueNumber) {
      number = valueNumber;
      stored = value;
      ContentsChanged = true;
      if (value == Contents) return true;
    } else {
      stored = value;
      ContentsChanged = true;
    }
  } else {
    ContentsChanged = true;
  }
  const bool running = Label != nullptr && Label->GetProduction() != nullptr;
  // A refusal leaves the reasons as pending details: the message, the value tested and the
  // engine's own explanation when it has one.
  const auto refuse = [&](long id) {
    TExtKadroError& pending = ExtKadroError();
    pending.AddEntry(id, TKadroContents());
    pending.AddEntry(15016, TKadroContents("Contents=" + value.Narrow()));
    if (TLabelBarServer* engine = Engine(); engine != nullptr && id != kBarsPastLabelEdge) {
      char explanation[512] = {};
      const std::u16string text = EngineText(value);
      TBarcodeData copy = Description;
      engine->GetAdvancedError(copy, text.data(), static_cast<int>(text.size()), explanation, 512, 24);
      if (explanation[0] != 0) pending.Add(TKadroContents(std::string(explanation)), TKadroContents("Barcode Module"));
    }
    return false;
  };
  // The barcode's characters: a value outside them would be changed by the engine (Code 39
  // prints lower case as upper case) or refused. Fixed text and print runs refuse it with the
  // reason; a linked value outside a run is the design view's stand-in and goes on.
  if (!FitsFormat(value) && (Variable == nullptr || running)) return refuse(kNotEncodable);
  // Encode; on failure the pending details explain it and the old text stays.
  const TKadroContents old = Contents;
  const RECT oldRect = Rect;
  Contents = value;
  try {
    RecalcContents();
  } catch (const TXOwl& e) {
    Contents = old;
    return refuse(static_cast<long>(e.ResId()));
  }
  // A value that makes the bars run past the label's edge would print cut off, and a cut barcode
  // cannot be read: the run stops and says so instead. (On the design view the object shows as
  // invalid, with this reason.)
  if (running && WouldPrint() && !BarsInsideLabel()) {
    Contents = old;
    Rect = oldRect;
    MarkStale();
    return refuse(kBarsPastLabelEdge);
  }
  return true;
}

namespace {

// The readable form of a GS1-128 function's data: its bracketed text output; none for any other
// variable.
TVar* Gs1ReadableOutput(TLabelCore* label, const TVar* data) {
  for (TVarFunction* f : varlink::Functions(label))
    if (auto* ean = dynamic_cast<TEan128Operator*>(f); ean != nullptr && ean->DataOutput == data)
      return ean->TextOutput;
  return nullptr;
}

}  // namespace

void TBarcode::RefreshEngineData(std::vector<std::unique_ptr<TObject>>& extra) {
  if (Label == nullptr) return;
  auto text = std::make_unique<TText>(Label, 0, 10, 10);
  // The line reads as the engine's own would: GS1 data shows its identifiers in brackets, never
  // its FNC1 marks, which no font has a glyph for.
  TVar* shown = Variable;
  if (TVar* readable = Variable != nullptr ? Gs1ReadableOutput(Label, Variable) : nullptr) {
    shown = readable;
    text->Contents = readable->Value;
  } else if (TLabelBarServer* engine = Variable == nullptr ? Engine() : nullptr) {
    const std::u16string data = EngineText(Contents);
    const auto symbol = engine->EncodedSymbol(Description, data.data(), static_cast<int>(data.size()));
    text->Contents = symbol && !symbol->readable.empty() ? TKadroContents(symbol->readable) : Contents;
  } else {
    text->Contents = Contents;
  }
  if (shown != nullptr) {
    text->Variable = shown;
    ++shown->UseCount;
  }
  const TBarFont& font = Description.TextFont;
  std::snprintf(text->Font.lfFaceName, sizeof text->Font.lfFaceName, "%s", font.Face.c_str());
  text->Font.lfWeight = font.Weight;
  text->Font.lfItalic = font.Italic ? 1 : 0;
  // The line's height in printer dots, as a point size (tenths of a point: 1/720 inch).
  const int32_t dots = font.Height > 0 ? font.Height : Description.TextSizeY;
  if (dots > 0) {
    const int32_t units = ToLogical(Label->PrinterScale, dots, false);
    text->PtSizeY = std::max<int32_t>(10, ToDevice(MakeScale(720), units, false));
  }
  // Centred on the line's side of the barcode, whichever way it is turned.
  text->AnchorPoint = 1;
  text->RecalcContents();
  text->RecalcLayout();
  const int turns = GetQuarterTurns();
  text->Rotation = text->RotateFlag == 255 ? turns * 90 : turns;
  text->RecalcContents();
  text->RecalcLayout();
  const LONG w = text->Width(), h = text->Height();
  const bool above = Description.TextPosition == BarTextAbove;
  const LONG midX = Rect.left + (Rect.right - Rect.left) / 2, midY = Rect.top + (Rect.bottom - Rect.top) / 2;
  POINT at{midX, above ? Rect.top - h : Rect.bottom - h};
  if (turns == 1) at = POINT{above ? Rect.left - w : Rect.right - w, midY};
  if (turns == 2) at = POINT{midX, above ? Rect.bottom + h : Rect.top + h};
  if (turns == 3) at = POINT{above ? Rect.right + w : Rect.left + w, midY};
  text->AlignToAnchor(at, SIZE{w, h});
  extra.push_back(std::move(text));
}

bool TBarcode::FitsFormat(const TKadroContents& value) {
  if (DeskTop.LabelExportMode || Label == nullptr) return true;
  // The set of the barcode's type; without it (no engine's sets known) nothing is tested.
  TFormat* format = Description.FormatID != 0 ? FindLabelFormat(Label, Description.FormatID) : nullptr;
  // GS1 element strings carry their own marks (brackets, FNC1) that the engine checks itself.
  if (format == nullptr || format->ID == bc::FormatGs1) return true;
  const auto keeps = [format](const TKadroContents& text) { return KeepsCharacters(*format, text); };
  TVar* v = Variable;
  TPicture* output = v != nullptr && v->InputType == VarPrinterClock ? v->GetOutputPicture() : nullptr;
  if (output == nullptr) return keeps(value);
  // The printer prints its clock: what is tested is a sample of the clock's picture, with and
  // without the variable's prefix and suffix.
  const std::unique_ptr<TPicture> reference = ReferencePicture(*output);
  TKadroContents sample;
  output->Convert(TKadroContents(output->GetText()), sample, reference.get());
  if (!output->IsValid(sample) || !keeps(sample)) return false;
  return keeps(TKadroContents(v->Prefix.Wide() + sample.Wide() + v->Suffix.Wide()));
}

bool TBarcode::BarsInsideLabel() const {
  if (Label == nullptr) return true;
  // The run across the bars counts (a cut there loses modules and the symbol cannot be read);
  // quiet zones may reach into the label's margin, and bars cut short in height still read. The
  // zones are printer dots: measured on the printer's scale, whatever scale paints.
  RECT r = Rect;
  if (Description.QuietZone) {
    const LONG zone = ToLogicalSize(Label->PrinterScale, Description.QuietZoneSizes[0], 0).cx;
    if (GetQuarterTurns() % 2 == 0) {
      r.left += zone;
      r.right -= zone;
    } else {
      r.top += zone;
      r.bottom -= zone;
    }
  }
  const long w = Label->GetSettings().LabelSizeX, h = Label->GetSettings().LabelSizeY;
  if (GetQuarterTurns() % 2 == 0) return w <= 0 || (r.left >= 0 && r.right <= w);
  return h <= 0 || (r.top >= 0 && r.bottom <= h);
}

bool TBarcode::WouldPrint() const { return Status != StatusHidden && (Status != StatusWarning || DeskTop.PrintInvalidElements); }

COLORREF TBarcode::GetDrawColor() {
  if (PlaceholderShown) return RGB(255, 0, 0);
  return TObject::GetDrawColor();
}

RECT TBarcode::GetPrintPacketRect(int packetIndex) {
  RECT r = TObject::GetPrintPacketRect(packetIndex);
  if (!Description.QuietZone || Label == nullptr) return r;
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const SIZE zone = ToLogicalSize(scale, Description.QuietZoneSizes[0], Description.QuietZoneSizes[1]);
  if (GetQuarterTurns() % 2 == 0) {
    r.left += zone.cx;
    r.right -= zone.cx;
  } else {
    r.top += zone.cx;
    r.bottom -= zone.cx;
  }
  return r;
}

void TBarcode::Paint(TDC& dc, const RECT& clip) {
  TLabelBarServer* engine = Engine();
  if (engine == nullptr || Contents.IsEmpty()) return;
  // The driver draws a native barcode from its own record; the raster leaves it out.
  if (Label->RasterOnlyDrawing && IsNative()) return;
  Description.Color = GetDrawColor();
  std::u16string text = EngineText(Contents);
  if (PlaceholderShown && Variable != nullptr && text.size() < static_cast<size_t>(std::max(0, Variable->Length)))
    text += Questions(static_cast<size_t>(Variable->Length) - text.size());
  if (ViewState < ViewMoving) {
    const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
    engine->PaintBarcode(scale, dc, Rect, Label->GetOrigin(), Description, text.data(), static_cast<int>(text.size()));
  }
  Description.Color = Color;
  TObject::Paint(dc, clip);
  PaintNativeMark(dc);
}

void TBarcode::PaintNativeMark(TDC& dc) {
  // The printer-element mark on the design view: the label printer draws this barcode itself.
  if (!DeskTop.ViewPrinterElements || !IsNative() || Label->NoDecorations || Label->IsCopyingToClipboard() ||
      Label->GetProduction() != nullptr || Label->DrawsForPrinter() || (ViewState != ViewNormal && ViewState != ViewSelected))
    return;
  TXY* current = Label->CurrentScale;
  Label->CurrentScale = &Label->ScreenScale;
  const RECT r = DeviceRect();
  Label->CurrentScale = current;
  if (!CanFitMark(r)) return;
  dc.SaveDC();
  PaintPrinterMark(dc, r);
  if (ViewState == ViewNormal) {
    dc.SelectObject(TPen(RGB(0, 255, 0), 1, PS_DOT));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(r.Grown(1));
  }
  dc.RestoreDC();
}

int TBarcode::Print(TDC& dc, const RECT& rect, int plane) {
  if (Label == nullptr) return -1;
  // An empty barcode prints nothing, except into the printer's storage, where the label keeps its
  // place for the values the printer fills in.
  if (Contents.IsEmpty() && !DeskTop.LabelExportMode) return 0;
  // Contents the engine cannot encode would print as nothing: the page fails instead, and says why.
  if (!Contents.IsEmpty() && (!IsNative() || Description.DriverPayload.empty()) && ContentsPrintError() != 0)
    return -1;
  if (!IsNative()) {
    if (Label->GetVisor().GetDriverVersion() >= 3) return PrintAsBitmap(dc, rect, GetPlaneColor(plane));
    Paint(dc, rect);
    return 0;
  }
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  PrinterEscapeChannel* channel = printDc ? printDc->Channel() : nullptr;
  if (channel == nullptr || Description.DriverPayload.empty()) return 0;
  // The payload is the engine's; it goes to the driver unchanged.
  ObjectRecords::Record record = ObjectRecords::BuildBarcode(Description.DriverPayload);
  if (!record) return PrintAsBitmap(dc, rect, GetPlaneColor(plane));
  int16_t reply = 0;
  // A record the driver refuses is not lost: the barcode goes as a bitmap instead.
  if (Label->GetVisor().SendEscape(channel, DF_Barcode, record.Bytes(), &reply) < 0)
    return PrintAsBitmap(dc, rect, GetPlaneColor(plane));
  return 0;
}

int TBarcode::PrepareDriverData(bool report) {
  bool result = false;
  if (Label != nullptr && Label->GetVisor().HasDriverData() && Description.Native) {
    if ((Label->GetVisor().GetVariableCapabilities().second & 0x1) != 0) {
      result = Description.PrinterValueAllowed;
      if (!result && report) ExtKadroError().AddEntry(1343, TKadroContents());
    } else if (report) {
      ExtKadroError().AddEntry(1348, TKadroContents());
    }
  }
  if (!result) Description.RequestBits &= ~uint32_t{BarRequestPrinterValue};
  return result ? 1 : 0;
}

void TBarcode::PrepareContentsForPrint() {
  Substituted = true;
  std::u16string text = Contents.Wide();
  std::replace(text.begin(), text.end(), u'e', u'Z');
  Contents = TKadroContents(text);
  SIZE size{Width(), Height()};
  if (Encode(EngineText(Contents), size) != 0) {
    Contents = PrintText;
    Substituted = false;
  }
}

void TBarcode::RestoreContentsAfterPrint() {
  if (Substituted) Contents = PrintText;
}

namespace {

// The engine's part of the record travels through the label file's stream as one byte block.
class TIOBarcodeWriter : public TBarcodeIO {
 public:
  bool Read(void*, size_t) override { return false; }
  bool Write(const void* buffer, size_t n) override {
    const auto* b = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), b, b + n);
    return true;
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

void TBarcode::Save(TIO& io, bool defaultsOnly) {
  TObject::Save(io, defaultsOnly);
  if (!defaultsOnly) {
    io.WriteString(Contents.Narrow(), nullptr);
    io.WriteSubStream(kBarcodeTextStream, [&] { io.WriteContents(Contents, nullptr); });
  }
  const bool newForm = (Label ? Label->GetVersion() : 29) >= 10;
  // The object's own settings are the ones the user changed last; the description carries them
  // so that reading the record gives them back.
  Description.Rotation = static_cast<uint8_t>(GetQuarterTurns());
  Description.ResizeFlags = ResizeFlag;
  Description.RotateFlags = RotateFlag;
  Description.Color = Color;
  TIOBarcodeWriter writer;
  Description.Save(writer, newForm);
  if (TLabelBarServer* engine = Engine()) engine->SaveBarcode(writer, Description, newForm);
  io.WriteULong(static_cast<unsigned long>(writer.bytes.size()), nullptr);
  if (!writer.bytes.empty()) io.WriteBytes(writer.bytes.data(), static_cast<int>(writer.bytes.size()), nullptr);
}

void TBarcode::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TObject::Load(io, defaultsOnly, keepNames);
  if (!defaultsOnly) {
    std::string narrow;
    io.ReadString(narrow);
    Contents = TKadroContents(narrow);
    TKadroContents full;
    bool read = false;
    try {
      read = io.ReadSubStream(kBarcodeTextStream, [&] { io.ReadContents(full); });
    } catch (const std::exception&) {
      read = false;
    }
    if (read) Contents = full;
  }
  const int version = Label ? Label->GetVersion() : 29;
  if (version >= 7) {
    unsigned long n = 0;
    io.ReadULong(n);
    // The block's length comes from the file: it is read in pieces, so a damaged length can
    // only run into the end of the stream, never into one huge allocation.
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (unsigned long left = n; left > 0;) {
      const int piece = static_cast<int>(std::min<unsigned long>(left, sizeof chunk));
      io.ReadBytes(chunk, piece);
      bytes.insert(bytes.end(), chunk, chunk + piece);
      left -= static_cast<unsigned long>(piece);
    }
    TBarcodeMemIO reader(std::move(bytes));
    const bool newForm = version >= 10;
    if (Description.Load(reader, newForm))
      if (TLabelBarServer* engine = Engine()) engine->LoadBarcode(reader, Description, newForm);
    Description.Rotation = static_cast<uint8_t>(GetQuarterTurns());
    ResizeFlag = Description.ResizeFlags;
    RotateFlag = Description.RotateFlags;
    Description.Color = Color;
  } else {
    unsigned long first = 0;
    io.ReadULong(first);
    Description.OldFirst = static_cast<uint32_t>(first);
    int type = 0;
    io.ReadInt(type);
    Description.Type = type;
    io.ReadString(Description.TypeName);
    Description.Rotation = static_cast<uint8_t>(GetQuarterTurns());
    Description.ResizeFlags = ResizeFlag;
    Description.RotateFlags = RotateFlag;
    Description.Color = Color;
    io.ReadBool(Description.MultiLine);
    io.ReadBool(Description.FixedLength);
    io.ReadBool(Description.PrinterValue);
    int length = 0, position = 0;
    io.ReadInt(length);
    io.ReadInt(position);
    Description.Length = length;
    Description.TextPosition = position;
    Description.FreeInternalStructure();
    unsigned long n = 0;
    io.ReadULong(n);
    std::vector<uint8_t> block(2, 0);
    uint8_t chunk[4096];
    for (unsigned long left = n; left > 0;) {
      const int piece = static_cast<int>(std::min<unsigned long>(left, sizeof chunk));
      io.ReadBytes(chunk, piece);
      block.insert(block.end(), chunk, chunk + piece);
      left -= static_cast<unsigned long>(piece);
    }
    Description.OldBlock = std::move(block);
  }
  TakeTypeLengthWhenNoneStored();
  MarkStale();
}

void TBarcode::TakeTypeLengthWhenNoneStored() {
  // Earlier builds stored no length (0) for any type; the typing limits and the fixed-length
  // checks then did nothing. The type's own length is what choosing the type gives.
  if (Description.Length != 0) return;
  const bc::BarcodeType* type = bc::FindType(Description.Type);
  if (type == nullptr) return;
  const bc::TypeLength length = bc::LengthOf(*type);
  Description.Length = length.length;
  Description.FixedLength = length.fixed;
}
