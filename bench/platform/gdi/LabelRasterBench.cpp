// Rendering one label-sized monochrome raster (100 x 150 mm at 300 dpi) with text, boxes and a
// picture: the time per raster, and the bytes the C++ side allocates for it.
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Bytes asked of operator new: the pixel store and every other C++ allocation of a raster.
std::atomic<uint64_t> allocated{0};
}

// The replaced operators pair malloc with free; the compiler only sees new beside free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  allocated += n;
  if (void* p = ::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { ::free(p); }
void operator delete(void* p, size_t) noexcept { ::free(p); }

namespace {

constexpr int kDpi = 300;
int Dots(double mm) { return int(std::lround(mm * kDpi / 25.4)); }

TDib Picture() {
  TDib dib(300, 200, 24);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) dib.SetPixel(x, y, RGB(x * 255 / 299, y * 255 / 199, (x ^ y) & 0xFF));
  return dib;
}

// Draws the label; with convert, also reads the 1-bit rows as the printer output does.
void RenderLabel(TDC& printer, const TDib& picture, bool convert = true) {
  TBitmap raster(printer, Dots(100), Dots(150));
  TMemoryDC dc(printer);
  dc.SelectObject(raster);
  dc.SelectStockObject(WHITE_BRUSH);
  dc.SelectStockObject(WHITE_PEN);
  dc.Rectangle(0, 0, raster.Width(), raster.Height());
  // Boxes: a frame, a hatched panel and a rounded box.
  dc.SelectObject(TPen(RGB(0, 0, 0), Dots(0.5), PS_INSIDEFRAME));
  dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(Dots(2), Dots(2), Dots(98), Dots(148));
  dc.SelectObject(TBrush(RGB(0, 0, 0), HS_BDIAGONAL));
  dc.Rectangle(Dots(5), Dots(100), Dots(95), Dots(120));
  dc.SelectObject(TBrush(RGB(255, 255, 255)));
  dc.RoundRect(Dots(5), Dots(125), Dots(95), Dots(145), Dots(4), Dots(4));
  // Text in three sizes.
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(TFont("Liberation Sans", -Dots(6), 0, 0, 0, FW_BOLD));
  dc.ExtTextOut(Dots(5), Dots(5), 0, nullptr, "ACME Parts Ltd.");
  dc.SelectObject(TFont("Liberation Sans", -Dots(3)));
  for (int i = 0; i < 6; ++i) dc.ExtTextOut(Dots(5), Dots(15 + 5 * i), 0, nullptr, "Batch 4711-0815 / best before 2027-12-31");
  dc.SelectObject(TFont("Liberation Mono", -Dots(2.5)));
  dc.ExtTextOut(Dots(8), Dots(130), 0, nullptr, "SN 00012345678901234567");
  // The picture, halftoned onto the monochrome raster.
  dc.SetStretchBltMode(HALFTONE);
  dc.StretchDIBits(Dots(50), Dots(45), Dots(45), Dots(30), 0, 0, picture.Width(), picture.Height(), picture, SRCCOPY);
  if (convert) benchmark::DoNotOptimize(raster.GetBitmapBits());
  benchmark::DoNotOptimize(raster.Pixels());
}

void BM_MonochromeLabelRaster300dpi(benchmark::State& state) {
  TRecordingDC printer(TDeviceCaps::Printer(Dots(100), Dots(150), kDpi, kDpi));
  printer.SetRecorder(nullptr);
  const TDib picture = Picture();
  RenderLabel(printer, picture);  // fonts and faces are loaded once, outside the timing
  uint64_t bytes = 0;
  for (auto _ : state) {
    const uint64_t before = allocated.load();
    RenderLabel(printer, picture);
    bytes += allocated.load() - before;
  }
  state.counters["bytes_allocated_per_raster"] =
      benchmark::Counter(double(bytes) / double(state.iterations()), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_MonochromeLabelRaster300dpi)->Unit(benchmark::kMillisecond);

// The same drawing without reading the 1-bit rows: the raster above should stay within 1.5 times
// of this, the conversion being a small part of a label.
void BM_MonochromeLabelDrawingOnly300dpi(benchmark::State& state) {
  TRecordingDC printer(TDeviceCaps::Printer(Dots(100), Dots(150), kDpi, kDpi));
  printer.SetRecorder(nullptr);
  const TDib picture = Picture();
  RenderLabel(printer, picture, false);
  for (auto _ : state) RenderLabel(printer, picture, false);
}
BENCHMARK(BM_MonochromeLabelDrawingOnly300dpi)->Unit(benchmark::kMillisecond);

// The conversion alone, on a drawn label (mostly white, with text, boxes and a halftoned picture).
void BM_MonochromeConversion300dpi(benchmark::State& state) {
  TRecordingDC printer(TDeviceCaps::Printer(Dots(100), Dots(150), kDpi, kDpi));
  printer.SetRecorder(nullptr);
  TBitmap raster(printer, Dots(100), Dots(150));
  TMemoryDC dc(printer);
  dc.SelectObject(raster);
  dc.SelectObject(TBrush(RGB(0, 0, 0), HS_BDIAGONAL));
  dc.Rectangle(0, 0, raster.Width(), raster.Height() / 2);
  dc.SelectObject(TFont("Liberation Sans", -Dots(3)));
  for (int i = 0; i < 20; ++i) dc.ExtTextOut(Dots(5), Dots(80 + 3 * i), 0, nullptr, "Batch 4711-0815 / best before 2027-12-31");
  std::vector<uint8_t> bits(size_t(raster.WidthBytes()) * size_t(raster.Height()));
  for (auto _ : state) {
    raster.GetBitmapBits(long(bits.size()), bits.data());
    benchmark::DoNotOptimize(bits.data());
  }
  state.counters["pixels"] = double(raster.Width()) * raster.Height();
}
BENCHMARK(BM_MonochromeConversion300dpi)->Unit(benchmark::kMillisecond);

}  // namespace
