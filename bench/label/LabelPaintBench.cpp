// Repainting a label of 500 objects (shapes and one-line texts, some selected, with the grid and
// guide lines on) into a 1920 x 1080 design view at zoom 100: the whole view, as a scroll or an
// uncovered window asks for it, and the off-screen repaint of one drag step. The goal is one
// frame at 60 Hz: under 16 ms for the whole view.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "services/TDeskTop.h"

namespace {

constexpr int kObjects = 500;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

// A 480 x 270 mm label filling the view at 96 dpi, its objects on a grid of 25 x 20 cells.
struct PaintedLabel {
  std::unique_ptr<TLabel> label;
  PaintedLabel() {
    const std::string home = kadro::bench::MakeBenchHome();
    label = std::make_unique<TLabel>(false);
    TLabelSettings& s = label->Settings;
    s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = 48000;
    s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = 27000;
    s.LabelOffsetX = s.LabelOffsetY = 0;
    label->DrawOrigin = POINT{0, 0};
    label->ClientSize = SIZE{kViewWidth, kViewHeight};
    label->ScreenScale.zoom = 100;
    DeskTop.GridVisible = true;
    DeskTop.GridXSize.Setup(3, 500, 300);
    DeskTop.GridYSize.Setup(3, 500, 300);
    for (int i = 0; i < kObjects; ++i) {
      const int32_t x = 200 + (i % 25) * 1900, y = 200 + (i / 25) * 1300;
      TObject* o = nullptr;
      if (i % 2 == 0) {
        o = new TRectangle(label.get(), label->NewObjectId(), x, y, 1500, 1000, false, false, i % 4 == 0);
      } else {
        auto* t = new TText(label.get(), label->NewObjectId(), x, y);
        t->SetContents(TKadroContents("Item " + std::to_string(i)), -1, -1);
        o = t;
      }
      label->AddObject(std::unique_ptr<TObject>(o), false);
      if (i % 50 == 0) label->SetObjectSelected(o, true);
    }
    label->AddGuideLine(false, POINT{24000, 0});
    label->AddGuideLine(true, POINT{0, 13500});
    label->UpdateObjects();
  }
};

PaintedLabel& Painted() {
  static PaintedLabel painted;
  return painted;
}

void BM_RepaintWholeView(benchmark::State& state) {
  TLabel& label = *Painted().label;
  TBitmap backing(kViewWidth, kViewHeight);
  TWindowDC dc(backing);
  const POINT o = label.GetOrigin();
  const RECT clip{o.x, o.y, o.x + kViewWidth, o.y + kViewHeight};
  label.Painter.Paint(dc, clip);  // first layouts outside the timing
  for (auto _ : state) {
    label.Painter.Paint(dc, clip);
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_RepaintWholeView)->Unit(benchmark::kMillisecond);

// One drag step of a selected object: the union of its old and new areas, repainted off screen.
void BM_RepaintDragStep(benchmark::State& state) {
  TLabel& label = *Painted().label;
  TBitmap backing(kViewWidth, kViewHeight);
  TWindowDC dc(backing);
  const RECT area = label.ToViewRect(RECT{0, 0, 6000, 4000});
  for (auto _ : state) {
    label.RepaintDragArea(dc, area);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RepaintDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
