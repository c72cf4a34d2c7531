// A label view on a label document without a display: an 80 x 40 mm label on a 100 x 60 mm
// page, its origin at pixel (100, 100) of a 640 x 400 view.
#pragma once

#include <memory>
#include <optional>

#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/framework/TWindow.h"
#include "platform/utility/DeviceScale.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/KeptSnapPreferences.h"

// The document owns the label, and the view works on that document by reference, so doc has to
// outlive view. Logical lengths are hundredths of a millimetre: 8000 is 80 mm.
class ViewTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Static, because ResModule keeps its address and every test's SetUp() points there again.
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    // Set up before the next line changes the snap setting. With snapping off, no grid pulls on
    // the coordinates a test drags to.
    keptSnap_.emplace();
    DeskTop.SnapToGrid = false;
    doc = std::make_unique<kadroDocument>();
    label = doc->GetLabel();
    TLabelSettings& s = label->Settings;
    s.PhysPageSizeX = s.PageSizeX = 10000;
    s.PhysPageSizeY = s.PageSizeY = 6000;
    // The offset leaves an equal margin on every side: 1000 + 8000 + 1000 fills the page's 10000
    // across, 1000 + 4000 + 1000 its 6000 down.
    s.LabelOffsetX = s.LabelOffsetY = 1000;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 4000;
    s.CurrentPlane = 1;
    label->DrawOrigin = POINT{100, 100};
    view = MakeView(*doc);
  }
  void TearDown() override {
    // Key states outlive the fixture, so a Shift or button left down would change the next test's
    // clicks.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON}) kadro::platform::SetKeyState(vk, false);
    if (TWindow::GetCapture()) TWindow::ReleaseCapture();
    // The view goes before the document it refers to; after doc.reset() the label pointer must not
    // be used.
    view.reset();
    doc.reset();
    keptSnap_.reset();
    ResModule = nullptr;
    KadroTest::TearDown();
  }

  static std::unique_ptr<kadroView> MakeView(kadroDocument& document, TWindow* parent = nullptr) {
    auto v = std::make_unique<kadroView>(document, parent);
    v->Attr.W = 640;
    v->Attr.H = 400;
    v->Create();
    return v;
  }

  TRectangle* Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* r = new TRectangle(label, label->NewObjectId(), x, y, w, h, false, false, false);
    // Ownership passes to the label; the returned pointer is only good while the label keeps the
    // object.
    label->AddObject(std::unique_ptr<TObject>(r), false);
    return r;
  }
  TText* Text(int32_t x, int32_t y, const std::u16string& contents) {
    auto* t = new TText(label, label->NewObjectId(), x, y);
    label->AddObject(std::unique_ptr<TObject>(t), false);
    t->SetContents(TKadroContents(contents), -1, -1);
    return t;
  }
  // The client point of a logical point of the label.
  POINT At(int32_t x, int32_t y) const {
    const POINT d = ToDevicePoint(label->ScreenScale, x, y);
    const POINT o = view->GetScrollOffset();
    // Scrolling moves the content against the window: a device x of 250 under a scroll offset of
    // 30 is client x 220.
    return POINT{d.x - o.x, d.y - o.y};
  }
  static POINT Plus(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }
  // Sets all three keys at once, so Keys(false, false) releases everything.
  static void Keys(bool shift, bool ctrl, bool alt = false) {
    kadro::platform::SetKeyState(VK_SHIFT, shift);
    kadro::platform::SetKeyState(VK_CONTROL, ctrl);
    kadro::platform::SetKeyState(VK_MENU, alt);
  }
  // A full click-drag-release of the left button.
  void Drag(POINT from, POINT to, UINT keys = 0) {
    view->EvLButtonDown(keys | MK_LBUTTON, from);
    view->EvMouseMove(keys | MK_LBUTTON, to);
    // The release no longer carries MK_LBUTTON, as in real mouse messages. The keys argument only
    // fills the message flags; the key state itself is set by Keys().
    view->EvLButtonUp(keys, to);
  }

  std::unique_ptr<kadroDocument> doc;
  TLabel* label = nullptr;
  std::unique_ptr<kadroView> view;

 private:
  std::optional<kadro::test::KeptSnapPreferences> keptSnap_;
};
