// The label on screen: what the painting draws for each device, selection and hit testing,
// dragging with snapping and its undo step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TGroup.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A label of 80 x 40 mm on a 100 x 60 mm page, 10 mm in from the page's corner, shown in a
// view whose label origin lies at pixel (100, 100).
class PaintTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    saved_ = Preferences{DeskTop.GridVisible, DeskTop.GridXSize, DeskTop.GridYSize, DeskTop.GridXOffset,
                         DeskTop.GridYOffset, DeskTop.VariableViewMode};
    TLabelSettings& s = label->Settings;
    s.PhysPageSizeX = 10000;
    s.PhysPageSizeY = 6000;
    s.PageOffsetX = 0;
    s.PageOffsetY = 0;
    s.PageSizeX = 10000;
    s.PageSizeY = 6000;
    s.LabelOffsetX = 1000;
    s.LabelOffsetY = 1000;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 4000;
    s.WebX = 1;
    s.WebY = 1;
    s.GapX = s.GapY = 0;
    s.RadiusX = s.RadiusY = 200;
    s.CurrentPlane = 1;
    label->DrawOrigin = POINT{100, 100};
    label->ScrollPosition = POINT{0, 0};
    label->ClientSize = SIZE{640, 400};
    DeskTop.GridVisible = false;
  }
  void TearDown() override {
    DeskTop.GridVisible = saved_.gridVisible;
    DeskTop.GridXSize = saved_.sx;
    DeskTop.GridYSize = saved_.sy;
    DeskTop.GridXOffset = saved_.ox;
    DeskTop.GridYOffset = saved_.oy;
    DeskTop.VariableViewMode = saved_.viewMode;
    LabelTest::TearDown();
  }
  // The whole view as the clip: device units from the label's origin.
  RECT ViewClip() const {
    const POINT o = label->GetOrigin();
    return RECT{o.x, o.y, o.x + label->ClientSize.cx, o.y + label->ClientSize.cy};
  }
  TRectangle* Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return Place(new TRectangle(label.get(), label->NewObjectId(), x, y, w, h, false, false, false));
  }
  void SetGrid(long stepMm100) {
    DeskTop.GridVisible = true;
    DeskTop.GridXSize.Setup(UnitMm, stepMm100, 300);
    DeskTop.GridYSize.Setup(UnitMm, stepMm100, 300);
    DeskTop.GridXOffset.Setup(UnitMm, 0, 300);
    DeskTop.GridYOffset.Setup(UnitMm, 0, 300);
  }
  // The entries of the label's undo ring, whatever slot each stands in.
  std::vector<const TUndoData*> UndoEntries() const {
    std::vector<const TUndoData*> out;
    for (const auto& e : label->UndoHistory.Entries())
      if (e) out.push_back(e.get());
    return out;
  }
  static std::vector<TDCCall> Named(const std::vector<TDCCall>& calls, const std::string& name) {
    std::vector<TDCCall> out;
    for (const TDCCall& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }

  struct Preferences {
    bool gridVisible = false;
    TUnit sx, sy, ox, oy;
    int viewMode = 0;
  } saved_;
};

// Paints the view into a window bitmap the size of the client area (the area outside the
// page stays black: the view itself fills its background).
std::unique_ptr<TBitmap> PaintView(TLabel& label, RECT clip) {
  auto backing = std::make_unique<TBitmap>(label.ClientSize.cx, label.ClientSize.cy);
  TWindowDC dc(*backing);
  label.Painter.Paint(dc, clip);
  return backing;
}

// Set KADRO_PAINT_PNG to a file name to look at the design view as this test draws it.
TEST_F(PaintTest, DesignViewShowsPageGridGuidesObjectsAndHandles) {
  TRectangle* a = Box(500, 500, 2000, 1000);
  Box(3000, 1500, 3000, 2000);
  auto* t = Place(new TText(label.get(), label->NewObjectId(), 1000, 2500));
  t->SetContents(TKadroContents(std::string("Kadro label")), -1, -1);
  label->AddGuideLine(false, POINT{3000, 0});
  label->AddGuideLine(true, POINT{0, 1500});
  SetGrid(200);
  label->SetObjectSelected(a, true);
  auto view = PaintView(*label, ViewClip());
  if (const char* out = std::getenv("KADRO_PAINT_PNG")) {
    const auto png = kadro::platform::imaging::EncodePng(TDib(*view, 24));
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  const POINT o{100, 100};  // the label's origin in the view
  auto at = [&](int32_t x, int32_t y) {
    const POINT p = ToDevicePoint(label->ScreenScale, x, y);
    return view->GetPixel(o.x + p.x, o.y + p.y);
  };
  // The page in the media colour around the label, the label in its own colour.
  EXPECT_EQ(view->GetPixel(o.x - 20, o.y - 20), DeskTop.MediaColor);
  EXPECT_EQ(at(7000, 300), label->LabelColor);
  // Guide lines in grey across the whole view.
  const POINT v = ToDevicePoint(label->ScreenScale, 3000, 1500);
  EXPECT_EQ(view->GetPixel(o.x + v.x, 5), RGB(128, 128, 128));
  EXPECT_EQ(view->GetPixel(630, o.y + v.y), RGB(128, 128, 128));
  // A grid point, and the label colour between grid points.
  EXPECT_EQ(at(7000, 400), RGB(0, 0, 0));
  EXPECT_EQ(at(7100, 500), label->LabelColor);
}

// A label kept from painting (its printer could not be bound as it opened) leaves the window as
// it was; the same label draws again once the mark is gone.
TEST_F(PaintTest, ALabelKeptFromPaintingDrawsNothing) {
  Box(500, 500, 2000, 1000);
  const TBitmap untouched(label->ClientSize.cx, label->ClientSize.cy);
  const TDib before(untouched, 24);
  label->PaintDisabled = true;
  EXPECT_EQ(TDib(*PaintView(*label, ViewClip()), 24).Packed(), before.Packed());
  label->PaintDisabled = false;
  EXPECT_NE(TDib(*PaintView(*label, ViewClip()), 24).Packed(), before.Packed());
}

TEST_F(PaintTest, PrinterScaleDrawsOnlyTheObjects) {
  TRectangle* a = Box(500, 500, 2000, 1000);
  TRectangle* b = Box(3000, 1500, 3000, 2000);
  label->AddGuideLine(false, POINT{3000, 0});
  SetGrid(200);
  label->Settings.Locked = true;
  label->Settings.IsMultiband = true;
  label->Settings.NumberOfBands = 2;
  label->Settings.WebX = 3;
  label->RfidUseTag = true;
  label->SetObjectSelected(a, true);
  label->CurrentScale = &label->PrinterScale;
  if (label->PrinterScale.ppmX == 0.0) InitDeviceScale(label->PrinterScale, 300, 300);
  const TDeviceCaps caps = TDeviceCaps::Printer(1200, 800, label->PrinterScale.dpiX, label->PrinterScale.dpiY);
  TRecordingDC viaLabel(caps), alone(caps);
  label->Painter.Paint(viaLabel, RECT{0, 0, 1200, 800});
  // The same objects drawn by themselves, in z-order.
  const RECT clip = ToLogicalRect(label->PrinterScale, RECT{0, 0, 1200, 800});
  for (TObject* o : {static_cast<TObject*>(a), static_cast<TObject*>(b)}) o->Paint(alone, clip);
  ASSERT_EQ(viaLabel.Calls().size(), alone.Calls().size());
  for (size_t i = 0; i < alone.Calls().size(); ++i)
    EXPECT_EQ(viaLabel.Calls()[i].ToString(), alone.Calls()[i].ToString()) << i;
  EXPECT_FALSE(alone.Calls().empty());

  // Plain rendering on the screen scale: the page with a hard shadow, no handles, guides or grid.
  label->CurrentScale = &label->ScreenScale;
  label->Painter.PlainRendering = true;
  TRecordingDC plain;
  label->Painter.Paint(plain, ViewClip());
  for (const TDCCall& c : plain.Calls()) {
    EXPECT_EQ(c.pen.find("808080"), std::string::npos) << c.ToString();  // guide lines
    EXPECT_NE(c.name, "PatBlt");
  }
  // Colours are recorded as 0x00BBGGRR. The sheet of three labels: only the first in the label
  // colour; then the RFID symbol's three frames; no name badges of the objects.
  std::vector<std::string> shapes;
  for (const TDCCall& c : Named(plain.Calls(), "RoundRect")) shapes.push_back(c.pen + " / " + c.brush);
  const std::vector<std::string> expected = {
      "solid 1 #000000 / solid #FFFFFF", "solid 1 #000000 / solid #C0C0C0", "solid 1 #000000 / solid #C0C0C0",
      "solid 1 #DCDCDC / hollow",        "solid 1 #DCDCDC / hollow",        "solid 1 #DCDCDC / hollow"};
  EXPECT_EQ(shapes, expected);
  // The hard shadow: a black rectangle 1 mm right of and below the page.
  const std::vector<TDCCall> rects = Named(plain.Calls(), "Rectangle");
  ASSERT_GE(rects.size(), 2u);
  const RECT page = ToDeviceRect(label->ScreenScale, -1000, -1000, 9000, 5000);
  const POINT mm = ToDevicePoint(label->ScreenScale, 100, 100);
  EXPECT_EQ(rects[0].args, std::to_string(100 + page.left + mm.x) + "," + std::to_string(100 + page.top + mm.y) + "," +
                               std::to_string(100 + page.right + mm.x) + "," + std::to_string(100 + page.bottom + mm.y));
  EXPECT_EQ(rects[0].brush, "solid #000000");
}

// At 96 dpi and zoom 100 a 2 mm step is 7.56 pixels: every step gets a point. A 1 mm step (3.78
// pixels) is too dense and shows every second point.
TEST_F(PaintTest, GridPointsLandOnTheirPixels) {
  struct Case {
    long step;     // logical units
    long drawnAt;  // logical distance between drawn points
  };
  for (const Case c : {Case{200, 200}, Case{100, 200}}) {
    SCOPED_TRACE(c.step);
    SetGrid(c.step);
    auto view = PaintView(*label, ViewClip());
    auto pixel = [&](long x, long y) {
      const POINT p = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(x), static_cast<int32_t>(y));
      return view->GetPixel(100 + p.x, 100 + p.y);
    };
    for (long k = 1; k <= 6; ++k) {
      EXPECT_EQ(pixel(k * c.drawnAt, 2 * c.drawnAt), RGB(0, 0, 0)) << k;
      EXPECT_EQ(pixel(k * c.drawnAt + c.drawnAt / 2, 2 * c.drawnAt), label->LabelColor) << k;
    }
    // A point exactly one pixel wide: its right neighbour stays in the label colour.
    const POINT q = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(3 * c.drawnAt), static_cast<int32_t>(c.drawnAt));
    EXPECT_EQ(view->GetPixel(101 + q.x, 100 + q.y), label->LabelColor);
  }
}

// The handles of a selected object sit on its frame one pixel outside its device rectangle and
// keep their size in pixels whatever the zoom.
TEST_F(PaintTest, HandlesKeepTheirPixelSizeAtEveryZoom) {
  label->ClientSize = SIZE{1400, 900};
  label->LabelColor = RGB(200, 230, 255);
  TRectangle* r = Box(1000, 500, 2000, 1000);
  label->SetObjectSelected(r, true);
  for (int zoom : {50, 100, 400}) {
    SCOPED_TRACE(zoom);
    label->ScreenScale.zoom = zoom;
    auto view = PaintView(*label, ViewClip());
    const RECT d = ToDeviceRect(label->ScreenScale, r->Rect);
    const RECT f{100 + d.left - 1, 100 + d.top - 1, 100 + d.right + 1, 100 + d.bottom + 1};
    const LONG xs[3] = {f.left, (f.left + f.right) / 2, f.right};
    const LONG ys[3] = {f.top, (f.top + f.bottom) / 2, f.bottom};
    for (int h = 0; h < 9; ++h) {
      if (h == 4) continue;
      const LONG x = xs[h % 3], y = ys[h / 3];
      // Six pixels from x - 3 to x + 2, edged in black; the anchor point's handle is filled.
      EXPECT_EQ(view->GetPixel(x, y), h == 0 ? RGB(0, 0, 0) : kWhite) << h;
      EXPECT_EQ(view->GetPixel(x - 3, y), RGB(0, 0, 0)) << h;
      EXPECT_EQ(view->GetPixel(x + 2, y), RGB(0, 0, 0)) << h;
      EXPECT_EQ(view->GetPixel(x - 1, y - 3), RGB(0, 0, 0)) << h;
      EXPECT_EQ(view->GetPixel(x - 1, y + 2), RGB(0, 0, 0)) << h;
    }
    // Beside the handles the label shows its colour again.
    EXPECT_EQ(view->GetPixel(xs[2] + 6, ys[1]), label->LabelColor);
  }
}

// Device points are measured from the label's origin (no view offset).
TEST_F(PaintTest, HandleHitTable) {
  TRectangle* r = Box(1000, 1000, 2000, 1000);
  TRectangle* turned = Box(4000, 1000, 1000, 2000);
  turned->Rotation = 1;
  const RECT d = ToDeviceRect(label->ScreenScale, r->Rect);
  const LONG mx = (d.left + d.right) / 2, my = (d.top + d.bottom) / 2;
  struct Case {
    POINT p;
    int handle;
  };
  const Case cases[] = {
      {{d.left, d.top}, 0},       {{d.left + 2, d.top - 2}, 0}, {{d.left + 3, d.top}, 4},
      {{d.left - 3, d.top}, -1},  {{mx, d.top}, 1},             {{d.right, d.top}, 2},
      {{d.left, my}, 3},          {{mx, my}, 4},                {{d.right + 2, my}, 5},
      {{d.left, d.bottom}, 6},    {{mx, d.bottom + 1}, 7},      {{d.right, d.bottom}, 8},
      {{d.right + 3, d.bottom}, -1}, {{d.right - 1, d.bottom - 5}, 4}, {{d.right + 20, my}, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(label->HandleAt(r, cases[i].p), cases[i].handle) << i;

  // A click on a handle of a turned object sets the anchor point it means on the object.
  label->SetObjectSelected(turned, true);
  const RECT t = ToDeviceRect(label->ScreenScale, turned->Rect);
  label->SetAnchorPointAt(POINT{t.right, t.top});
  EXPECT_EQ(turned->AnchorPoint, turned->RotateHandleIndex(2));
  EXPECT_NE(turned->AnchorPoint, 2);
  label->SetAnchorPointAt(POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2});  // inside: nothing
  EXPECT_EQ(turned->AnchorPoint, turned->RotateHandleIndex(2));
}

TEST_F(PaintTest, ClicksAndBandsSelect) {
  TRectangle* big = Box(1000, 1000, 4000, 2000);
  auto* small = Place(new TText(label.get(), label->NewObjectId(), 1500, 1500));
  small->SetContents(TKadroContents(std::string("x")), -1, -1);
  TRectangle* other = Box(6000, 1000, 1000, 1000);
  auto dev = [&](int32_t x, int32_t y) { return ToDevicePoint(label->ScreenScale, x, y); };
  auto click = [&](int32_t x, int32_t y, bool additive) {
    const POINT p = dev(x, y);
    return label->SelectInRect(RECT{p.x, p.y, p.x, p.y}, additive, true);
  };
  const POINT inSmall{small->Rect.left + 5, small->Rect.top + 5};
  // A click where the small text lies on the large rectangle selects only the text.
  EXPECT_EQ(click(inSmall.x, inSmall.y, false), 1);
  EXPECT_TRUE(small->IsSelected());
  EXPECT_FALSE(big->IsSelected());
  // A click on the rectangle beside the text selects the rectangle.
  label->DeselectAll();
  EXPECT_EQ(click(4500, 2800, false), 1);
  EXPECT_TRUE(big->IsSelected());
  // Shift-click on the selected rectangle deselects it again.
  EXPECT_EQ(click(4500, 2800, true), 0);
  EXPECT_FALSE(big->IsSelected());
  EXPECT_EQ(label->Selection.Size(), 0u);
  // A band larger than 10 x 10 pixels takes only what lies wholly inside it.
  const POINT a = dev(900, 900), b = dev(5200, 2200);
  EXPECT_EQ(label->SelectInRect(RECT{a.x, a.y, b.x, b.y}, false, false), 1);
  EXPECT_TRUE(small->IsSelected());
  EXPECT_FALSE(big->IsSelected());
  // A smaller band selects everything it touches.
  label->DeselectAll();
  const POINT c = dev(6900, 1900);
  EXPECT_EQ(label->SelectInRect(RECT{c.x, c.y, c.x + 8, c.y + 8}, false, false), 1);
  EXPECT_TRUE(other->IsSelected());
  // Select all of a kind, and all (300).
  label->DeselectAll();
  EXPECT_EQ(label->SelectAllOfKind(KindRectangle), 2);
  EXPECT_FALSE(small->IsSelected());
  EXPECT_EQ(label->AlignReference, (RECT{1000, 1000, 7000, 3000}));
  EXPECT_EQ(label->SelectAllOfKind(KindPlain), 3);
  // Selection bounds and the device rectangle with room for the handles.
  label->DeselectAll();
  label->SetObjectSelected(other, true);
  const RECT s = label->GetSelectionRect(true);
  const RECT od = ToDeviceRect(label->ScreenScale, other->Rect);
  EXPECT_EQ(s.Width(), od.Width() + 22);
  EXPECT_EQ(s.Height(), od.Height() + 22);
}

// Grid snapping on with a 1 mm step: a drag of (20, 11) pixels is (529, 291) logical units and
// lands on (500, 300).
TEST_F(PaintTest, DragMovesBySnappedAmountAndRecordsOneChangeStep) {
  DeskTop.SnapToGrid = true;
  DeskTop.GridXSize.SetIntValue(100);
  DeskTop.GridYSize.SetIntValue(100);
  DeskTop.GridXOffset.SetIntValue(0);
  DeskTop.GridYOffset.SetIntValue(0);
  TRectangle* r = Box(1000, 1000, 2000, 1000);
  TRectangle* locked = Box(5000, 1000, 500, 500);
  locked->bLocked = true;
  label->SetObjectSelected(r, true);
  label->SetObjectSelected(locked, true);
  TBitmap backing(label->ClientSize.cx, label->ClientSize.cy);
  TWindowDC dc(backing);
  label->Painter.Paint(dc, ViewClip());
  const size_t entriesBefore = UndoEntries().size();

  label->BeginMoveSelection();
  EXPECT_EQ(r->ViewState, ViewMoving);
  EXPECT_EQ(locked->ViewState, ViewSelected);  // locked objects stay
  label->DragSelectedObjects(dc, POINT{20, 11}, false, false);
  EXPECT_EQ(r->Rect, (RECT{1500, 1300, 3500, 2300}));
  // Offsets always count from where the drag began.
  label->DragSelectedObjects(dc, POINT{40, 11}, false, false);
  EXPECT_EQ(r->Rect, (RECT{2100, 1300, 4100, 2300}));
  // A fixed axis is not snapped: y follows the pointer exactly.
  label->DragSelectedObjects(dc, POINT{20, 11}, true, false);
  EXPECT_EQ(r->Rect.left, 1500);
  EXPECT_EQ(r->Rect.top, 1000 + ToLogical(label->ScreenScale, 11, false));
  // A vertical guide line near the left edge takes x; y still goes to the grid.
  label->AddGuideLine(false, POINT{1555, 0});
  label->DragSelectedObjects(dc, POINT{20, 11}, false, false);
  EXPECT_EQ(r->Rect.left, 1555);
  EXPECT_EQ(r->Rect.top, 1300);
  EXPECT_EQ(locked->Rect, (RECT{5000, 1000, 5500, 1500}));
  label->FinishObjectDrag(dc);
  EXPECT_EQ(r->ViewState, ViewSelected);
  EXPECT_FALSE(r->PrintBitmap);

  // The view shows the rectangle at its new place, repainted through the off-screen bitmap.
  auto px = [&](int32_t x, int32_t y) {
    const POINT p = ToDevicePoint(label->ScreenScale, x, y);
    return backing.GetPixel(100 + p.x, 100 + p.y);
  };
  EXPECT_EQ(px(1555 + 30, 1800), RGB(0, 0, 0));         // new left border
  EXPECT_EQ(px(1000 + 30, 1500), label->LabelColor);   // old left border gone

  // One change step that keeps the rectangle as it was before the drag.
  ASSERT_EQ(UndoEntries().size(), entriesBefore + 1);
  const TUndoData* step = UndoEntries().back();
  EXPECT_EQ(step->Kind, UndoChanged);
  ASSERT_EQ(step->Objects.size(), 2u);
  bool kept = false;
  for (const auto& o : step->Objects)
    if (o->ID == r->ID) kept = o->Rect == RECT{1000, 1000, 3000, 2000};
  EXPECT_TRUE(kept);
  EXPECT_EQ(step->SelectedIds.size(), 2u);
}

TEST_F(PaintTest, SizingByAHandleSizesThatObjectAlone) {
  TRectangle* a = Box(1000, 1000, 1000, 1000);
  TRectangle* b = Box(3000, 1000, 1000, 1000);
  TRectangle* c = Box(5000, 1000, 1000, 1000);
  for (TRectangle* o : {a, b, c}) label->SetObjectSelected(o, true);
  TBitmap backing(label->ClientSize.cx, label->ClientSize.cy);
  TWindowDC dc(backing);
  const RECT d = ToDeviceRect(label->ScreenScale, b->Rect);
  label->BeginResizeSelection(POINT{d.right, d.bottom});
  EXPECT_EQ(label->Selection.Size(), 1u);
  EXPECT_EQ(b->ViewState, ViewResizing);
  EXPECT_EQ(b->DragHandle, 8);
  EXPECT_EQ(a->ViewState, ViewNormal);
  POINT offset{20, 10};
  label->ResizeSelectedObjects(dc, offset);
  label->FinishObjectDrag(dc);
  EXPECT_EQ(b->Rect.left, 3000);
  EXPECT_EQ(b->Rect.top, 1000);
  // A square keeps its proportions at the corners: the smaller step wins on both axes.
  EXPECT_EQ(b->Rect.right, 4000 + ToLogical(label->ScreenScale, 10, false));
  EXPECT_EQ(b->Rect.bottom, 2000 + ToLogical(label->ScreenScale, 10, false));
  EXPECT_EQ(a->Rect, (RECT{1000, 1000, 2000, 2000}));
  ASSERT_EQ(UndoEntries().size(), 1u);
  const TUndoData* step = UndoEntries()[0];
  EXPECT_EQ(step->Kind, UndoChanged);
  ASSERT_EQ(step->Objects.size(), 1u);
  EXPECT_EQ(step->Objects[0]->Rect, (RECT{3000, 1000, 4000, 2000}));

  // Keyboard sizing (-2, -2) changes the heights of every selected object.
  label->DeselectAll();
  label->SetObjectSelected(a, true);
  label->SetObjectSelected(c, true);
  label->BeginResizeSelection(POINT{-2, -2});
  POINT down{0, 4};
  label->ResizeSelectedObjects(dc, down);
  label->FinishObjectDrag(dc);
  const long grown = ToLogical(label->ScreenScale, 4, false);
  EXPECT_EQ(a->Rect, (RECT{1000, 1000, 2000, static_cast<LONG>(2000 + grown)}));
  EXPECT_EQ(c->Rect, (RECT{5000, 1000, 6000, static_cast<LONG>(2000 + grown)}));

  // A press beside every handle still records the selection and drops it.
  label->BeginResizeSelection(POINT{0, 0});
  EXPECT_EQ(label->Selection.Size(), 0u);
}

// A group sized by its right-hand middle handle sizes its members' widths from its left edge.
TEST_F(PaintTest, SizingAGroupSizesItsMembersFromItsCorner) {
  TRectangle* a = Box(1000, 1000, 1000, 500);
  TRectangle* b = Box(2500, 1200, 500, 800);
  auto* group = Place(new TGroup(label.get(), label->NewObjectId()));
  group->Rect = RECT{1000, 1000, 3000, 2000};
  group->AddMember(a);
  group->AddMember(b);
  label->SetObjectSelected(group, true);
  TBitmap backing(label->ClientSize.cx, label->ClientSize.cy);
  TWindowDC dc(backing);
  const RECT d = ToDeviceRect(label->ScreenScale, group->Rect);
  label->BeginResizeSelection(POINT{d.right, (d.top + d.bottom) / 2});
  EXPECT_EQ(group->DragHandle, 5);
  for (TRectangle* m : {a, b}) {
    EXPECT_EQ(m->ViewState, ViewResizing);
    EXPECT_EQ(m->DragHandle, 5);
  }
  ASSERT_EQ(UndoEntries().size(), 1u);
  const TUndoData* step = UndoEntries()[0];
  EXPECT_EQ(step->Kind, UndoChanged);
  EXPECT_EQ(step->Objects.size(), 3u);  // the group and both members, as they were
  label->FinishObjectDrag(dc);
  EXPECT_NE(a->ViewState, ViewResizing);
  EXPECT_EQ(group->ViewState, ViewSelected);
  EXPECT_TRUE(label->Selection.Contains(group));
}

// The print simulation's sheet pass shows the label shapes in the processing order, up to the
// count, and no objects.
TEST_F(PaintTest, SheetPassShowsLabelsInProcessingOrder) {
  TLabelSettings& s = label->Settings;
  s.WebX = 3;
  s.WebY = 2;
  s.GapX = s.GapY = 500;
  Box(500, 500, 1000, 1000);
  struct Case {
    int order;
    std::vector<std::pair<int, int>> cells;  // (across, down)
  };
  const Case cases[] = {
      {0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    s.LabelProcessingOrder = c.order;
    label->Painter.SimulationPass = 1;
    label->Painter.SimulationCount = 4;
    TRecordingDC dc;
    label->Painter.Paint(dc, ViewClip());
    std::vector<std::string> got, want;
    for (const TDCCall& call : Named(dc.Calls(), "RoundRect"))
      if (call.pen == "solid 1 #000000") got.push_back(call.args);
    const POINT corner = ToDevicePoint(label->ScreenScale, s.RadiusX, s.RadiusY);
    for (auto [across, down] : c.cells) {
      const long x = across * (s.LabelSizeX + s.GapX), y = down * (s.LabelSizeY + s.GapY);
      const RECT d = ToDeviceRect(label->ScreenScale, x, y, x + s.LabelSizeX, y + s.LabelSizeY);
      want.push_back(std::to_string(100 + d.left) + "," + std::to_string(100 + d.top) + "," +
                     std::to_string(100 + d.right) + "," + std::to_string(100 + d.bottom) + "," +
                     std::to_string(corner.x) + "," + std::to_string(corner.y));
    }
    EXPECT_EQ(got, want);
    // The rectangle's 1 mm border would be a Rectangle call at its place: none in this pass.
    EXPECT_EQ(Named(dc.Calls(), "Rectangle").size(), 1u);  // the page only
  }
}

// A label 100 mm long in 3 bands with 5 mm overlap: bands of 3666 units; each limit is a blue
// line where a band ends and one where the next begins, 5 mm earlier.
TEST_F(PaintTest, BandLimitsOfAMultiBandLabel) {
  TLabelSettings& s = label->Settings;
  s.LabelSizeX = 10000;
  s.PhysPageSizeX = s.PageSizeX = 12000;
  s.IsMultiband = true;
  s.NumberOfBands = 3;
  s.Overlap = 500;
  TRecordingDC dc;
  label->Painter.Paint(dc, ViewClip());
  std::vector<long> blue;
  for (const TDCCall& c : Named(dc.Calls(), "LineTo"))
    if (c.pen == "solid 1 #FF0000") blue.push_back(std::stol(c.args.substr(c.args.rfind(',', c.args.rfind(',') - 1) + 1)));
  std::vector<long> want;
  for (long p : {3666L, 3166L, 6832L, 6332L}) want.push_back(100 + ToDevice(label->ScreenScale, static_cast<int32_t>(p), true));
  EXPECT_EQ(blue, want);
  // The printer prints the whole page: no red limits of unprintable margins.
  for (const TDCCall& c : Named(dc.Calls(), "LineTo")) EXPECT_NE(c.pen, "solid 1 #0000FF");
}

// A rectangle that counts how often the label asks it to paint.
class CountedBox : public TRectangle {
 public:
  CountedBox(TLabel* label, uint32_t id, int32_t x) : TRectangle(label, id, x, 500, 1000, 1000, false, false, false) {}
  void Paint(TDC& dc, const RECT& clip) override {
    ++Paints;
    TRectangle::Paint(dc, clip);
  }
  int Paints = 0;
};

// Invalid objects always show in the design view; on the printer only with the preference.
// Phantoms show only in plain rendering with their preference. A clipboard copy draws only
// what is selected.
TEST_F(PaintTest, WhichObjectsEachDeviceShows) {
  const bool savedInvalid = DeskTop.PrintInvalidElements, savedPhantom = DeskTop.ShowPhantomElements;
  auto* valid = Place(new CountedBox(label.get(), label->NewObjectId(), 500));
  auto* invalid = Place(new CountedBox(label.get(), label->NewObjectId(), 2000));
  auto* phantom = Place(new CountedBox(label.get(), label->NewObjectId(), 3500));
  label->UpdateObjects();  // layouts done: a pending layout would renew the statuses
  invalid->Status = StatusWarning;
  phantom->Status = StatusHidden;
  if (label->PrinterScale.ppmX == 0.0) InitDeviceScale(label->PrinterScale, 300, 300);
  auto drawn = [&](bool printing, bool plain, bool clipboard) {
    label->CurrentScale = printing ? &label->PrinterScale : &label->ScreenScale;
    label->Painter.PlainRendering = plain;
    label->CopyingToClipboard = clipboard;
    for (CountedBox* b : {valid, invalid, phantom}) b->Paints = 0;
    TRecordingDC dc(printing ? TDeviceCaps::Printer(2000, 1000, 300, 300) : TDeviceCaps::Screen());
    label->Painter.Paint(dc, printing ? RECT{0, 0, 2000, 1000} : ViewClip());
    label->CurrentScale = &label->ScreenScale;
    label->Painter.PlainRendering = label->CopyingToClipboard = false;
    std::string out;
    for (CountedBox* b : {valid, invalid, phantom}) out += std::to_string(b->Paints);
    return out;
  };
  struct Case {
    bool invalidPref, phantomPref, printing, plain;
    const char* shown;  // paints of the valid, invalid and phantom object
  };
  const Case cases[] = {
      {false, false, false, false, "111"},  // design view: everything
      {false, false, true, false, "100"},   // printer without the preferences
      {true, false, true, false, "110"},    // "Print invalid elements"
      {true, true, true, false, "110"},     // phantoms not on a printer page...
      {true, true, false, true, "111"},     // ...only in plain rendering
      {false, true, false, true, "101"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    DeskTop.PrintInvalidElements = c.invalidPref;
    DeskTop.ShowPhantomElements = c.phantomPref;
    EXPECT_EQ(drawn(c.printing, c.plain, false), c.shown) << i;
  }
  label->SetObjectSelected(invalid, true);
  DeskTop.PrintInvalidElements = true;
  EXPECT_EQ(drawn(false, true, true), "010");
  // Only the objects whose rectangle meets the clip are asked.
  const RECT d = ToDeviceRect(label->ScreenScale, 400, 400, 1600, 1600);
  for (CountedBox* b : {valid, invalid, phantom}) b->Paints = 0;
  TRecordingDC dc;
  label->Painter.Paint(dc, d);
  EXPECT_EQ(valid->Paints, 1);
  EXPECT_EQ(invalid->Paints + phantom->Paints, 0);
  DeskTop.PrintInvalidElements = savedInvalid;
  DeskTop.ShowPhantomElements = savedPhantom;
}

// Text too small to read on the screen is shown as a line through its middle (greeked); the
// same text on the printer scale is written.
TEST_F(PaintTest, SmallTextIsGreekedOnTheScreenOnly) {
  auto* t = Place(new TText(label.get(), label->NewObjectId(), 1000, 1000));
  t->SetContents(TKadroContents(std::string("Lot 4711")), -1, -1);
  label->Painter.PlainRendering = true;  // no name badges: the only text is the object's
  auto texts = [&](int zoom, bool printing) {
    label->ScreenScale.zoom = zoom;
    if (label->PrinterScale.ppmX == 0.0) InitDeviceScale(label->PrinterScale, 300, 300);
    label->CurrentScale = printing ? &label->PrinterScale : &label->ScreenScale;
    TRecordingDC dc(printing ? TDeviceCaps::Printer(2000, 1000, 300, 300) : TDeviceCaps::Screen());
    label->Painter.Paint(dc, printing ? RECT{0, 0, 2000, 1000} : RECT{-10000, -10000, 10000, 10000});
    label->CurrentScale = &label->ScreenScale;
    size_t n = 0;
    for (const TDCCall& c : dc.Calls()) n += c.name.find("TextOut") != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_GT(texts(100, false), 0u);
  EXPECT_EQ(texts(10, false), 0u);
  EXPECT_GT(texts(10, true), 0u);
}

// The page view shows the sheet layout: the label offset in green, the label's far edges in
// black, its gaps in blue, with the drag markers in XOR, and no objects.
TEST_F(PaintTest, PageViewShowsTheSheetLayoutWithoutObjects) {
  auto* box = Place(new CountedBox(label.get(), label->NewObjectId(), 500));
  label->Settings.GapX = 500;
  label->PageView = true;
  TRecordingDC dc;
  label->Painter.Paint(dc, ViewClip());
  EXPECT_EQ(box->Paints, 0);
  std::map<std::string, int> lines;
  for (const TDCCall& c : Named(dc.Calls(), "LineTo")) ++lines[c.pen];
  EXPECT_EQ(lines["solid 1 #00FF00"], 2);  // x = 0 and y = 0
  EXPECT_EQ(lines["solid 1 #000000"], 2);  // right edge and bottom edge (no gap down, no markers)
  EXPECT_EQ(lines["solid 1 #FF0000"], 1);  // the gap across
  int markers = 0;
  for (const TDCCall& c : Named(dc.Calls(), "Rectangle"))
    if (c.rop2 == R2_XORPEN) ++markers;
  // Both ends of x = 0, y = 0, the label's width and height and the gap across; two radius markers.
  EXPECT_EQ(markers, 12);
  // While the layout is dragged the view redraws its markers itself.
  label->PageDragActive = true;
  TRecordingDC dragging;
  label->Painter.Paint(dragging, ViewClip());
  EXPECT_TRUE(Named(dragging.Calls(), "LineTo").empty());
  EXPECT_EQ(box->Paints, 0);
}

// The drag feedback outlines every label of the sheet with the corners the painted labels have
// (not rounder, not flatter), so that the outline lies on the label it stands for.
TEST_F(PaintTest, LayoutFeedbackOutlinesHaveThePaintedLabelsCorners) {
  TLabelSettings& s = label->Settings;
  s.RadiusX = 1200;
  s.RadiusY = 800;
  // The corners of the RoundRect calls drawn with the pen (any pen when none is named).
  const auto corners = [](const TRecordingDC& dc, const std::string& pen) {
    std::vector<std::string> got;
    for (const TDCCall& c : Named(dc.Calls(), "RoundRect")) {
      if (!pen.empty() && c.pen != pen) continue;
      // The last two arguments: the corner ellipse's width and height.
      const size_t second = c.args.rfind(',', c.args.rfind(',') - 1);
      got.push_back(c.args.substr(second + 1));
    }
    return got;
  };
  label->Painter.PlainRendering = true;
  TRecordingDC painted;
  label->Painter.Paint(painted, ViewClip());
  const std::vector<std::string> shapes = corners(painted, "solid 1 #000000");
  ASSERT_FALSE(shapes.empty());
  label->PageView = true;
  label->BeginLayoutDrag(7);
  TRecordingDC feedback;
  label->DrawLayoutMarker(feedback, 7);
  const std::vector<std::string> outlines = corners(feedback, "");
  ASSERT_EQ(outlines.size(), static_cast<size_t>(std::max(1, s.WebX) * std::max(1, s.WebY)));
  for (const std::string& o : outlines) EXPECT_EQ(o, shapes.front());
}

// The window's dimensions panel follows the layout: every paint of the page, with or without a
// drag under way, and every drag feedback tells the window; a label without one tells nobody.
TEST_F(PaintTest, PageLayoutPaintsAndDragFeedbackTellTheWindow) {
  const TLabelEditorHooks saved = LabelEditorHooks();
  int notices = 0;
  TLabelEditorHooks hooks = saved;
  hooks.LayoutChanged = [&](TLabel& l) { notices += &l == label.get() ? 1 : 100; };
  SetLabelEditorHooks(hooks);
  label->PageView = true;
  TRecordingDC unseen;
  label->Painter.Paint(unseen, ViewClip());
  EXPECT_EQ(notices, 0) << "no window";
  TWindow window(nullptr, "view");
  label->Window = &window;
  const struct { bool dragging; } cases[] = {{false}, {true}};
  for (auto c : cases) {
    notices = 0;
    label->PageDragActive = c.dragging;
    TRecordingDC dc;
    label->Painter.Paint(dc, ViewClip());
    EXPECT_EQ(notices, 1) << c.dragging;
  }
  notices = 0;
  TRecordingDC feedback;
  label->DrawLayoutMarker(feedback, 3);
  EXPECT_EQ(notices, 1);
  label->PageDragActive = false;
  label->Window = nullptr;
  SetLabelEditorHooks(saved);
}

// An RFID label shows its tag type's picture over the label, or the plain tag symbol when the
// tag has no type; a printer page shows neither.
TEST_F(PaintTest, RfidLabelsShowTheirTagPicture) {
  label->RfidUseTag = true;
  TRecordingDC plain;
  label->Painter.Paint(plain, ViewClip());
  EXPECT_TRUE(Named(plain.Calls(), "StretchDIBits").empty());
  size_t frames = 0;
  for (const TDCCall& c : Named(plain.Calls(), "RoundRect")) frames += c.pen == "solid 1 #DCDCDC" ? 1 : 0;
  EXPECT_EQ(frames, 3u);

  label->RFIDTag.SetTagType(1, true);
  ASSERT_NE(label->RFIDTag.TagInfo, nullptr);
  TRecordingDC typed;
  label->Painter.Paint(typed, ViewClip());
  const auto pictures = Named(typed.Calls(), "StretchDIBits");
  ASSERT_EQ(pictures.size(), 1u);
  const RECT d = ToDeviceRect(label->ScreenScale, 0, 0, label->Settings.LabelSizeX, label->Settings.LabelSizeY);
  // Stretched over the label's device rectangle.
  EXPECT_EQ(pictures[0].args.substr(0, pictures[0].args.find(" from")),
            std::to_string(100 + d.left) + "," + std::to_string(100 + d.top) + "," + std::to_string(d.Width()) + "," +
                std::to_string(d.Height()));
  EXPECT_FALSE(label->Painter.RfidPictureFileShown().empty());

  label->CurrentScale = &label->PrinterScale;
  if (label->PrinterScale.ppmX == 0.0) InitDeviceScale(label->PrinterScale, 300, 300);
  TRecordingDC printer(TDeviceCaps::Printer(1200, 800, 300, 300));
  label->Painter.Paint(printer, RECT{0, 0, 1200, 800});
  EXPECT_TRUE(Named(printer.Calls(), "StretchDIBits").empty());
  label->CurrentScale = &label->ScreenScale;
}

}  // namespace
