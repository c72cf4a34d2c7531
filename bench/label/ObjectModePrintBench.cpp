// A label of 10 texts, a box and a Code 128 printed in object mode to our label-printer driver
// (its records only: the driver draws its page, nothing goes to a port), one position after the
// other with a counter text that changes per label; beside it the same label drawn straight into
// a raster through the device context and the barcode engine, without the label model or any
// driver record. Reports labels per second of each; the goal is 2,000 labels a second in object
// mode and at most 3 times the time of the plain drawing.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/TKadroPrintDC.h"
#include "richobjects/TBarcode.h"

namespace {

constexpr int kLabels = 500;
constexpr const char* kFace = "DejaVu Sans";

struct ObjectModeLabel {
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  std::string home;
  std::unique_ptr<TLabel> label;
  std::unique_ptr<TKadroPrintDC> dc;
  kadro::platform::LabelDriver* driver = nullptr;
  std::vector<TText*> texts;
  TRectangle* box = nullptr;
  TBarcode* barcode = nullptr;
  std::vector<uint8_t> kinds;

  ObjectModeLabel() {
    home = kadro::bench::MakeBenchHome();
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    driver = kadro::bench::BindLabelPrinter(*label, dc, "ObjectMode", "kadro-tl300r.model", home + "/object-mode.prn");
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    label->GetSettings().LabelSizeX = 8000;
    label->GetSettings().LabelSizeY = 6000;

    for (int i = 0; i < 10; ++i) {
      auto* text = new TText(label.get(), label->NewObjectId(), 300, 200 + 400 * i);
      label->AddObject(std::unique_ptr<TObject>(text), false);
      for (LOGFONT* f : {&text->Font, &text->ChosenFont}) std::snprintf(f->lfFaceName, LF_FACESIZE, "%s", kFace);
      text->PtSizeY = 80;
      SetText(*text, "Line " + std::to_string(i) + " of the label");
      texts.push_back(text);
    }
    box = new TRectangle(label.get(), label->NewObjectId(), 100, 100, 7800, 5800, false, false, false);
    label->AddObject(std::unique_ptr<TObject>(box), false);
    box->ThicknessX = box->ThicknessY = 50;
    label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    barcode = new TBarcode(label.get(), label->NewObjectId(), 4200, 1000);
    label->AddObject(std::unique_ptr<TObject>(barcode), false);
    barcode->SetContents(TKadroContents("KADRO-000000"), -1, 0);

    for (int16_t kind : {303, 301, 302, 304, 305, 306, 309, 313}) {
      kinds.push_back(static_cast<uint8_t>(kind & 0xFF));
      kinds.push_back(static_cast<uint8_t>(kind >> 8));
      kinds.push_back(kind == 303 ? 1 : 0);
    }
  }
  ~ObjectModeLabel() {
    label.reset();
    dc.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }

  static void SetText(TText& text, const std::string& value) {
    text.Contents = TKadroContents(value);
    text.RecalcContents();
    text.PrepareRendering(false);
    text.RecalcLayout();
  }

  bool PrintLabel(int n) {
    char value[32];
    std::snprintf(value, sizeof value, "KADRO-%06d", n);
    SetText(*texts[0], value);
    if (!barcode->SetContents(TKadroContents(value), -1, 0)) return false;
    const bool ok = label->RenderPrintRaster(*dc, kinds, static_cast<int>(kinds.size() / 3), 0) == 0;
    driver->ClearRecords();
    return ok;
  }
};

void BM_ObjectModePrint(benchmark::State& state) {
  ObjectModeLabel bench;
  if (bench.driver == nullptr) {
    state.SkipWithError("no label-printer driver");
    return;
  }
  int64_t labels = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i)
      if (!bench.PrintLabel(i)) {
        state.SkipWithError("a label failed to print");
        return;
      }
    labels += kLabels;
  }
  state.counters["labels/s"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectModePrint)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same label drawn straight into a 300-dpi raster: ten lines of text, a frame and the
// barcode, with the counter text and the barcode's value changing per label.
void BM_PlainDrawing(benchmark::State& state) {
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  TLabelBarServer bars(&engine);
  bars.SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
  TXY scale;
  InitDeviceScale(scale, 300, 300);
  scale.zoom = 100;
  TBarcodeData data;
  bars.SetDefaults(scale, data);
  const int w = 945, h = 709;  // 80 x 60 mm
  TMemoryDC memory;
  TBitmap bitmap(memory, w, h);
  memory.SelectObject(bitmap);
  const TFont font(kFace, -33);
  int64_t labels = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i) {
      char value[32];
      std::snprintf(value, sizeof value, "KADRO-%06d", i);
      memory.SelectStockObject(WHITE_BRUSH);
      memory.SelectStockObject(WHITE_PEN);
      memory.Rectangle(0, 0, w + 1, h + 1);
      memory.SelectObject(TPen(RGB(0, 0, 0), 6, PS_SOLID));
      memory.SelectStockObject(NULL_BRUSH);
      memory.Rectangle(12, 12, w - 12, h - 12);
      memory.SelectObject(font);
      memory.TextOut(35, 24, value);
      for (int line = 1; line < 10; ++line)
        memory.TextOut(35, 24 + 47 * line, "Line " + std::to_string(line) + " of the label");
      const std::u16string text(value, value + 12);
      bars.PaintBarcode(scale, memory, RECT{4200, 1000, 7500, 2500}, POINT{0, 0}, data, text.data(),
                        static_cast<int>(text.size()));
      benchmark::DoNotOptimize(bitmap.GetPixel(10, 10));
    }
    labels += kLabels;
  }
  memory.RestoreObjects();
  memory.RestoreBitmap();
  state.counters["labels/s"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainDrawing)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
