// Encoding and painting speed of the barcode engine: 10,000 symbols of one type, each with its
// own data, encoded for a 300 dpi printer and painted at that resolution, into the engine's own
// raster or through a memory device context of a monochrome printer (what printing uses).
// Reported as symbols per second (items_per_second).
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/gdi/TPrintDC.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace bc = kadro::platform::barcode;

// One engine set up for a type at 300 dpi, as a label's barcode would be.
struct BenchEngine {
  explicit BenchEngine(int32_t type) : server(&base) {
    server.SetDefaultBarcode(type, 0);
    server.SetDefaults(printer, data);
  }
  TBarServerBase base{1, "", false, nullptr, false, 12};
  TLabelBarServer server;
  const TXY printer = MakeScale(300);
  TBarcodeData data;
};

// Encodes each symbol with its own data; paint(engine, text, size) draws it somewhere white.
template <typename Paint>
void EncodeAndPaint(benchmark::State& state, BenchEngine& e, Paint paint) {
  TAxisData ax, ay;
  SIZE size{};
  int64_t serial = 100000;
  for (auto _ : state) {
    std::u16string text = u"KADRO-";
    for (char c : std::to_string(serial++)) text += static_cast<char16_t>(c);
    if (e.server.ProcessBarcode(e.printer, e.data, text.data(), static_cast<int>(text.size()), ax, ay, size) != 0) {
      state.SkipWithError("encoding failed");
      break;
    }
    paint(text, size);
  }
  state.SetItemsProcessed(state.iterations());
}

void OnRaster(benchmark::State& state, int32_t type) {
  BenchEngine e(type);
  TBarRasterCanvas raster(1600, 800);
  EncodeAndPaint(state, e, [&](const std::u16string& text, SIZE size) {
    raster.FillRect(RECT{0, 0, e.data.SymbolWidth, e.data.SymbolHeight}, RGB(255, 255, 255));
    e.server.PaintBarcode(e.printer, raster, RECT{0, 0, size.cx, size.cy}, POINT{0, 0}, e.data, text.data(),
                          static_cast<int>(text.size()));
    benchmark::DoNotOptimize(raster.Gray(10, 10));
  });
}

void OnPrinterDC(benchmark::State& state, int32_t type) {
  BenchEngine e(type);
  std::string pdf;
  TPrintDC device(MakePageBufferDriver(TPageFormat::Pdf, &pdf, TDeviceCaps::Printer(2400, 3600, 300, 300)));
  TMemoryDC dc(device);
  TBitmap page(dc, 1600, 800);
  dc.SelectObject(page);
  const TBrush white(RGB(255, 255, 255));
  EncodeAndPaint(state, e, [&](const std::u16string& text, SIZE size) {
    dc.FillRect(RECT{0, 0, e.data.SymbolWidth, e.data.SymbolHeight}, white);
    e.server.PaintBarcode(e.printer, dc, RECT{0, 0, size.cx, size.cy}, POINT{0, 0}, e.data, text.data(),
                          static_cast<int>(text.size()));
    benchmark::DoNotOptimize(page.GetPixel(10, 10));
  });
  dc.RestoreBitmap();
}

void BM_Code128(benchmark::State& state) { OnRaster(state, bc::TypeCode128); }
void BM_DataMatrix(benchmark::State& state) { OnRaster(state, bc::TypeDataMatrix); }
void BM_Code128OnPrinterDC(benchmark::State& state) { OnPrinterDC(state, bc::TypeCode128); }
void BM_DataMatrixOnPrinterDC(benchmark::State& state) { OnPrinterDC(state, bc::TypeDataMatrix); }

BENCHMARK(BM_Code128)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataMatrix)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Code128OnPrinterDC)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataMatrixOnPrinterDC)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
