// Packing and unpacking speed of the driver's bitmap packer on the two inputs that matter: a
// label raster (what it is for) and bytes that do not repeat at all (its worst case).
#include "printer/LzPackEscape.h"

#include "platform/print/labeldriver/LzUnpack.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

constexpr size_t BlockSize = 4u << 20;

// A monochrome raster of 300-dpi labels, 4 inches wide (150 bytes a row), repeated with
// changing contents until it holds 4 MB: a frame, lines of text in a blocky font, and a 1-D
// barcode whose rows repeat over its height, as a label printer receives them.
std::vector<uint8_t> LabelRaster() {
  constexpr size_t rowBytes = 150;
  constexpr size_t labelRows = 900;  // 3 inches
  std::mt19937 rng(2026);
  // 64 glyphs of 24 x 32 dots made of 3 x 4 dot cells.
  std::vector<std::array<uint8_t, 32 * 3>> glyphs(64);
  for (auto& g : glyphs) {
    g.fill(0);
    for (int cy = 0; cy < 8; ++cy)
      for (int cx = 0; cx < 8; ++cx)
        if (rng() % 3 == 0)
          for (int y = cy * 4; y < cy * 4 + 4; ++y)
            for (int x = cx * 3; x < cx * 3 + 3; ++x) g[y * 3 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  std::vector<uint8_t> raster;
  raster.reserve(BlockSize);
  while (raster.size() < BlockSize) {
    std::vector<uint8_t> label(rowBytes * labelRows, 0);
    auto row = [&](size_t y) { return label.data() + y * rowBytes; };
    // Frame 6 dots thick.
    for (size_t y = 0; y < labelRows; ++y) {
      if (y < 6 || y >= labelRows - 6)
        std::fill(row(y), row(y) + rowBytes, 0xFF);
      else {
        row(y)[0] = 0xFC;
        row(y)[rowBytes - 1] = 0x3F;
      }
    }
    // Four lines of text, 40 characters of 3 bytes each.
    for (int line = 0; line < 4; ++line) {
      const size_t top = 40 + line * 48;
      for (int c = 0; c < 40; ++c) {
        const auto& g = glyphs[rng() % glyphs.size()];
        for (int y = 0; y < 32; ++y)
          for (int b = 0; b < 3; ++b) row(top + y)[12 + c * 3 + b] = g[y * 3 + b];
      }
    }
    // A barcode 330 dots high: one row of bars, repeated.
    std::vector<uint8_t> bars(rowBytes, 0);
    size_t x = 80;
    bool black = true;
    while (x < rowBytes * 8 - 80) {
      const size_t width = 3 * (1 + rng() % 4);
      for (size_t i = 0; i < width && x < rowBytes * 8 - 80; ++i, ++x)
        if (black) bars[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      black = !black;
    }
    for (size_t y = 300; y < 630; ++y) std::copy(bars.begin(), bars.end(), row(y));
    // Human-readable digits under the bars.
    for (int c = 0; c < 13; ++c) {
      const auto& g = glyphs[rng() % 10];
      for (int y = 0; y < 32; ++y)
        for (int b = 0; b < 3; ++b) row(650 + y)[50 + c * 3 + b] = g[y * 3 + b];
    }
    raster.insert(raster.end(), label.begin(), label.end());
  }
  raster.resize(BlockSize);
  return raster;
}

std::vector<uint8_t> RandomBlock() {
  std::mt19937 rng(4);
  std::vector<uint8_t> block(BlockSize);
  for (auto& b : block) b = static_cast<uint8_t>(rng());
  return block;
}

void Pack(benchmark::State& state, const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out(LzPackBound(input.size()));
  size_t packed = 0;
  for (auto _ : state) {
    packed = LzPackEscape(input.data(), out.data(), input.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["packed_percent"] = 100.0 * static_cast<double>(packed) / static_cast<double>(input.size());
}

void Unpack(benchmark::State& state, const std::vector<uint8_t>& input) {
  std::vector<uint8_t> packed(LzPackBound(input.size()));
  packed.resize(LzPackEscape(input.data(), packed.data(), input.size()));
  std::vector<uint8_t> out(input.size());
  for (auto _ : state) {
    const long n = kadro::platform::LzUnpackEscape(packed.data(), packed.size(), out.data(), out.size());
    if (n != static_cast<long>(input.size()) || out != input) state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_PackLabelRaster(benchmark::State& state) {
  static const auto raster = LabelRaster();
  Pack(state, raster);
}
void BM_UnpackLabelRaster(benchmark::State& state) {
  static const auto raster = LabelRaster();
  Unpack(state, raster);
}
void BM_PackRandom(benchmark::State& state) {
  static const auto block = RandomBlock();
  Pack(state, block);
}
void BM_UnpackRandom(benchmark::State& state) {
  static const auto block = RandomBlock();
  Unpack(state, block);
}

BENCHMARK(BM_PackLabelRaster)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnpackLabelRaster)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackRandom)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnpackRandom)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
