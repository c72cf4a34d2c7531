// Laying out and rendering 10,000 two-line texts for a 300-dpi monochrome label printer, beside
// the same texts set and drawn by pango alone. Reports texts per second; the ratio of the two
// runs is the cost of measuring at the printer and drawing with its advances.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "objects/TText.h"
#include "platform/gdi/PangoYardstick.h"
#include "platform/gdi/TBitmap.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"

namespace {

constexpr int kTexts = 10000;
const char* const kFace = "Liberation Sans";

std::string Line2(int i) { return "Best before 2027-01-" + std::to_string(10 + i % 20); }
std::string Line1(int i) { return "Lot " + std::to_string(100000 + i); }

// A label bound to the shipped 300-dpi printer model, in a home folder of its own.
struct BoundLabel {
  std::unique_ptr<TLabel> label;
  BoundLabel() {
    const std::string home = kadro::bench::MakeBenchHome();
    kadro::platform::PrinterInfo p;
    p.Name = "Bench300";
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = "kadro-tl300r.model";
    p.Port = home + "/bench.prn";
    kadro::platform::AddPrinter(p);
    label = std::make_unique<TLabel>(false);
    label->Printer = TKadroPrinter(p.Name);
    label->GetVisor().SetPrinter(&label->GetPrinter());
    label->PrintDC = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    label->GetVisor().ReadDriverInfo(&label->GetPrinter(), label->PrintDC->Channel(), true);
    InitDeviceScale(label->PrinterScale, *label->PrintDC);
    label->PrinterScale.zoom = 100;
  }
};

BoundLabel& Bound() {
  static BoundLabel bound;
  return bound;
}

void BM_TextObjects(benchmark::State& state) {
  TLabel& label = *Bound().label;
  TText text(&label, 1, 1000, 1000);
  std::memset(text.Font.lfFaceName, 0, sizeof text.Font.lfFaceName);
  std::memcpy(text.Font.lfFaceName, kFace, std::strlen(kFace));
  text.ChosenFont = text.Font;
  text.PtSizeY = 100;
  text.RecalcContents();
  int64_t ink = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTexts; ++i) {
      text.Contents = TKadroContents(Line1(i) + "\r\n" + Line2(i));
      text.RecalcLayout();
      const RECT r = ToDeviceRect(label.PrinterScale, text.Rect);
      text.RenderToBitmap(*label.PrintDC, r, true, false, text.Color);
      ink += text.PrintBitmap ? text.PrintBitmap->Width() : 0;
    }
  }
  benchmark::DoNotOptimize(ink);
  state.counters["texts/s"] = benchmark::Counter(double(kTexts) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RawPango(benchmark::State& state) {
  // 10 points at 300 dpi.
  const int pixels = 42;
  int64_t ink = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTexts; ++i) ink += kadro::platform::gdi::DrawWithPangoOnly(Line1(i) + "\n" + Line2(i), kFace, pixels);
  }
  benchmark::DoNotOptimize(ink);
  state.counters["texts/s"] = benchmark::Counter(double(kTexts) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawPango)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
