// Encoding and painting speed of the barcode engine: 10,000 symbols of one type, each with its
// own data, encoded for a 300 dpi printer and painted into a raster at that resolution.
// Reported as symbols per second (items_per_second).
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace bc = kadro::platform::barcode;

void EncodeAndPaint(benchmark::State& state, int32_t type) {
  TBarServerBase base(1, "", false, nullptr, false, 12);
  TLabelBarServer server(&base);
  server.SetDefaultBarcode(type, 0);
  const TBarScale printer = TBarScale::FromDpi(300);
  TBarcodeData data;
  server.SetDefaults(printer, data);
  TBarRasterCanvas raster(1600, 800);
  TBarAxisData ax, ay;
  SIZE size{};
  int64_t serial = 100000;
  for (auto _ : state) {
    std::u16string text = u"KADRO-";
    for (char c : std::to_string(serial++)) text += static_cast<char16_t>(c);
    if (server.ProcessBarcode(printer, data, text.data(), static_cast<int>(text.size()), ax, ay, size) != 0) {
      state.SkipWithError("encoding failed");
      break;
    }
    raster.FillRect(RECT{0, 0, data.SymbolWidth, data.SymbolHeight}, RGB(255, 255, 255));
    server.PaintBarcode(printer, raster, RECT{0, 0, size.cx, size.cy}, POINT{0, 0}, data, text.data(),
                        static_cast<int>(text.size()));
    benchmark::DoNotOptimize(raster.Gray(10, 10));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Code128(benchmark::State& state) { EncodeAndPaint(state, bc::TypeCode128); }
void BM_DataMatrix(benchmark::State& state) { EncodeAndPaint(state, bc::TypeDataMatrix); }

BENCHMARK(BM_Code128)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataMatrix)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
