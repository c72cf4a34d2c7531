// The label view with a label of 500 objects (shapes and one-line texts, the grid on) in a
// 1920 x 1080 window at zoom 100: the full repaint into the window's backing that a scroll or an
// uncovered window asks for, and one mouse-move step of a drag of 50 selected objects. The goal
// is one frame at 60 Hz: under 16 ms for each.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <memory>
#include <string>

#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/utility/DeviceScale.h"
#include "services/TDeskTop.h"

namespace {

constexpr int kObjects = 500;
constexpr int kSelected = 50;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

// A 480 x 270 mm label filling the view, its objects on a grid of 25 x 20 cells; every tenth
// object selected.
struct ViewedLabel {
  std::unique_ptr<kadroDocument> doc;
  std::unique_ptr<kadroView> view;
  ViewedLabel() {
    kadro::bench::MakeBenchHome();
    doc = std::make_unique<kadroDocument>();
    TLabel& label = *doc->GetLabel();
    TLabelSettings& s = label.Settings;
    s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = 48000;
    s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = 27000;
    s.LabelOffsetX = s.LabelOffsetY = 0;
    label.DrawOrigin = POINT{0, 0};
    DeskTop.GridVisible = true;
    DeskTop.GridXSize.Setup(3, 500, 300);
    DeskTop.GridYSize.Setup(3, 500, 300);
    for (int i = 0; i < kObjects; ++i) {
      const int32_t x = 200 + (i % 25) * 1900, y = 200 + (i / 25) * 1300;
      TObject* o = nullptr;
      if (i % 2 == 0) {
        o = new TRectangle(&label, label.NewObjectId(), x, y, 1500, 1000, false, false, i % 4 == 0);
      } else {
        auto* t = new TText(&label, label.NewObjectId(), x, y);
        t->SetContents(TKadroContents("Item " + std::to_string(i)), -1, -1);
        o = t;
      }
      label.AddObject(std::unique_ptr<TObject>(o), false);
      if (i % (kObjects / kSelected) == 0) label.SetObjectSelected(o, true);
    }
    label.UpdateObjects();
    view = std::make_unique<kadroView>(*doc);
    view->Attr.W = kViewWidth;
    view->Attr.H = kViewHeight;
    view->Create();
    view->UpdateWindow();  // first layouts outside the timing
  }
};

ViewedLabel& Viewed() {
  static ViewedLabel viewed;
  return viewed;
}

void BM_ViewFullRepaint(benchmark::State& state) {
  kadroView& view = *Viewed().view;
  for (auto _ : state) {
    view.Invalidate(true);
    view.UpdateWindow();
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_ViewFullRepaint)->Unit(benchmark::kMillisecond);

// The press on a selected object starts the move; each iteration is one mouse move of it.
void BM_ViewDragStep(benchmark::State& state) {
  kadroView& view = *Viewed().view;
  TLabel& label = *view.Label();
  TObject* first = label.GetSelection()[0];
  const POINT d = ToDevicePoint(label.ScreenScale, first->Rect.left + 200, first->Rect.top + 200);
  const POINT o = view.GetScrollOffset();
  const POINT press{d.x - o.x, d.y - o.y};
  view.EvLButtonDown(MK_LBUTTON, press);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 20;
    view.EvMouseMove(MK_LBUTTON, POINT{press.x + 5 + step, press.y + 3});
    benchmark::ClobberMemory();
  }
  view.EvLButtonUp(0, POINT{press.x + 5, press.y + 3});
  state.counters["selected"] = static_cast<double>(label.GetSelection().Size());
}
BENCHMARK(BM_ViewDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
