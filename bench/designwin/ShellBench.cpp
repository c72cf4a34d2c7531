// The design window's shell at the moments the user waits on it: a ruler painted whole (every
// scroll and zoom repaints both rulers), the position mark moved at a mouse move (inverted in
// place, never repainted), and the frame's button pass over its 126 toolbar buttons at idle.
// Goals: a ruler under 2 ms, a mark move under 0.2 ms, a button pass under 1 ms.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <memory>
#include <string>

#include "designwin/TKadroFrame.h"
#include "designwin/TRuler.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "platform/framework/TApplication.h"
#include "platform/toolbars/ToolbarLibrary.h"

namespace {

struct TRulerScene {
  std::unique_ptr<TApplication> app;
  std::unique_ptr<TLabel> label;
  std::unique_ptr<TWindow> frame;
  TRuler* ruler = nullptr;
  TRulerScene() {
    kadro::bench::MakeBenchHome();
    app = std::make_unique<TApplication>("bench");
    label = std::make_unique<TLabel>(false);
    label->GetSettings().LabelSizeX = 20000;
    label->GetSettings().LabelSizeY = 10000;
    label->ScreenScale.zoom = 100;
    label->ScreenScale.ppmX = label->ScreenScale.ppmY = 3.8;
    label->SetDrawOrigin(POINT{60, 60});
    frame = std::make_unique<TWindow>(nullptr, "frame");
    frame->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    frame->Attr.W = 1920, frame->Attr.H = 1080;
    ruler = new TRuler(frame.get(), true);
    ruler->Attr.X = 19, ruler->Attr.W = 1900, ruler->Attr.H = 20;
    frame->Create();
    ruler->SetLabel(label.get());
  }
};

void BM_RulerPaint(benchmark::State& state) {
  TRulerScene scene;
  for (auto _ : state) {
    scene.ruler->Invalidate(true);
    scene.ruler->UpdateWindow();
  }
}
BENCHMARK(BM_RulerPaint)->Unit(benchmark::kMillisecond);

void BM_RulerMarkMove(benchmark::State& state) {
  TRulerScene scene;
  scene.ruler->UpdateWindow();
  int at = 100;
  for (auto _ : state) {
    // A band that follows a dragged selection: only the changed ends are inverted.
    scene.ruler->ShowMark(at, 300);
    at = at >= 1400 ? 100 : at + 3;
  }
}
BENCHMARK(BM_RulerMarkMove)->Unit(benchmark::kMicrosecond);

void BM_ButtonPass(benchmark::State& state) {
  kadro::bench::MakeBenchHome();
  TApplication app("bench");
  kadro::platform::toolbars::KBarsInit(6, 9, "", 0, "", "");
  auto* client = new kadroClient();
  auto frame = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
  TKadroFrame* f = frame.get();
  f->Attr.W = 1280, f->Attr.H = 900;
  app.SetMainWindow(std::move(frame));
  f->Create();
  for (auto _ : state) {
    ButtonPassToggle = false;  // every iteration is a pass
    f->IdleAction(0);
  }
  app.DeleteMainWindow();
  kadro::platform::toolbars::KBarsReset();
}
BENCHMARK(BM_ButtonPass)->Unit(benchmark::kMicrosecond);

}  // namespace
