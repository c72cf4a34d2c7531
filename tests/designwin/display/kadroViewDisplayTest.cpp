// The label view on a real display (a private X server): a rectangle drawn and a text typed
// through the X server's input, as a person would, show on the screen with the caret; objects
// and text go through the clipboard shared with other programs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TText.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TRichEdit.h"
#include "platform/toolbars/TKBarWindow.h"
#include "platform/utility/DeviceScale.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/platform/gtk/GtkFixture.h"

namespace {

using kadro::test::GtkTest;

class ViewDisplayTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    InstallInPlaceEditorHook();
    doc = std::make_unique<kadroDocument>();
    label = doc->GetLabel();
    TLabelSettings& s = label->Settings;
    s.PhysPageSizeX = s.PageSizeX = 10000;
    s.PhysPageSizeY = s.PageSizeY = 6000;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 4000;
    label->DrawOrigin = POINT{100, 100};
    frame = std::make_unique<TFrameWindow>(nullptr, "label");
    frame->Attr.X = 40, frame->Attr.Y = 60, frame->Attr.W = 700, frame->Attr.H = 500;
    frame->Attr.Style |= WS_VISIBLE;
    view = new kadroView(*doc, frame.get());
    view->Attr.W = 700;
    view->Attr.H = 500;
    frame->Create();
    ASSERT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(*view, POINT{300, 200})).has_value(); }));
  }
  void TearDown() override {
    frame.reset();
    doc.reset();
    ResModule = nullptr;
    GtkTest::TearDown();
  }
  POINT ScreenAt(int32_t x, int32_t y) {
    const POINT d = ToDevicePoint(label->ScreenScale, x, y);
    const POINT o = view->GetScrollOffset();
    return OnScreen(*view, POINT{d.x - o.x, d.y - o.y});
  }
  static std::string Xy(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  bool ScreenShows(POINT p, COLORREF c) {
    return WaitFor([&] { return Backend().ScreenPixel(p) == c; });
  }

  std::unique_ptr<kadroDocument> doc;
  TLabel* label = nullptr;
  std::unique_ptr<TFrameWindow> frame;
  kadroView* view = nullptr;
};

TEST_F(ViewDisplayTest, ARectangleDrawnWithTheMouseShowsOnTheScreen) {
  view->HandleMessage(WM_COMMAND, 207, 0);
  const POINT from = ScreenAt(2000, 1000), to = ScreenAt(4000, 2500);
  Run("xdotool mousemove " + Xy(from) + " mousedown 1 mousemove " + Xy(POINT{from.x + 10, from.y + 10}) +
      " mousemove " + Xy(to) + " mouseup 1");
  ASSERT_TRUE(WaitFor([&] { return label->GetObjects().Size() == 1 && view->Tool != ToolSizing; }));
  TObject* r = *label->GetObjects().begin();
  EXPECT_EQ(r->Kind, static_cast<uint32_t>(KindRectangle));
  EXPECT_NEAR(r->Rect.left, 2000, 30);
  EXPECT_NEAR(r->Rect.right, 4000, 60);
  EXPECT_NEAR(r->Rect.bottom, 2500, 60);
  // Its outline on the screen, the label's white inside it.
  const int32_t middle = (r->Rect.left + r->Rect.right) / 2;
  const POINT top = ScreenAt(middle, r->Rect.top);
  EXPECT_TRUE(WaitFor([&] {
    for (int dy = -2; dy <= 2; ++dy)
      if (Backend().ScreenPixel(POINT{top.x, top.y + dy}) == RGB(0, 0, 0)) return true;
    return false;
  }));
  EXPECT_TRUE(ScreenShows(ScreenAt(middle, r->Rect.top + 300), RGB(255, 255, 255)));
  EXPECT_TRUE(ScreenShows(ScreenAt(middle, r->Rect.top - 300), RGB(255, 255, 255)));
}

TEST_F(ViewDisplayTest, ATextTypedInPlaceShowsWithTheCaret) {
  view->HandleMessage(WM_COMMAND, 822, 0);
  const POINT at = ScreenAt(2000, 1500);
  Run("xdotool mousemove " + Xy(at) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return label->IsEditingInPlace(); }));
  Run("xdotool type --delay 30 'Grüße'");
  TText* text = EditorOn(label)->GetTextObject();
  ASSERT_TRUE(WaitFor([&] { return text->Contents.Narrow() == "Grüße"; })) << text->Contents.Narrow();
  EXPECT_TRUE(kadro::platform::Caret().Visible());
  // Dark pixels of the letters within the text's rectangle.
  const RECT box = text->Rect;
  const bool inked = WaitFor([&] {
    for (int32_t x = box.left; x < box.right; x += 20)
      for (int32_t y = box.top; y < box.bottom; y += 20) {
        const auto c = Backend().ScreenPixel(ScreenAt(x, y));
        if (c && GetRValue(*c) < 128) return true;
      }
    return false;
  });
  EXPECT_TRUE(inked);
  // Delete and Backspace take a letter each and type nothing.
  Run("xdotool key Home Delete End BackSpace");
  ASSERT_TRUE(WaitFor([&] { return text->Contents.Narrow() == "rüß"; })) << text->Contents.Narrow();
  Backend().Flush(100);
  EXPECT_EQ(text->Contents.Narrow(), "rüß");
  Run("xdotool key Escape");
  ASSERT_TRUE(WaitFor([&] { return !label->IsEditingInPlace(); }));
}

// A paragraph drawn with the paragraph tool is typed into as soon as its size is dragged out:
// the keys go to the editor over it, the words show there, and a click beside it puts them in.
TEST_F(ViewDisplayTest, ANewParagraphIsTypedIntoOnTheScreenRightAfterItsDrag) {
  view->HandleMessage(WM_COMMAND, 211, 0);
  const POINT from = ScreenAt(1000, 800);
  Run("xdotool mousemove " + Xy(from) + " mousedown 1");
  ASSERT_TRUE(WaitFor([&] { return view->Tool == ToolSizing; }));
  // The pointer went to the new box's corner: from there the box grows.
  const POINT corner = ScreenAt(3000, 2800);
  Run("xdotool mousemove " + Xy(POINT{corner.x + 40, corner.y + 30}) + " mousemove " +
      Xy(POINT{corner.x + 60, corner.y + 40}) + " mouseup 1");
  ASSERT_TRUE(WaitFor([&] { return view->RichEditor != nullptr; }));
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  TObject* paragraph = *label->GetObjects().begin();
  EXPECT_EQ(paragraph->Kind, static_cast<uint32_t>(KindParagraph));
  Run("xdotool type --delay 30 'Hello'");
  ASSERT_TRUE(WaitFor([&] { return view->RichEditor != nullptr && view->RichEditor->GetWindowText() == "Hello"; }))
      << (view->RichEditor ? view->RichEditor->GetWindowText() : std::string("(closed)"));
  // The letters show inside the paragraph's box.
  const RECT box = paragraph->Rect;
  EXPECT_TRUE(WaitFor([&] {
    for (int32_t x = box.left; x < box.right; x += 15)
      for (int32_t y = box.top; y < std::min<int32_t>(box.bottom, box.top + 800); y += 15) {
        const auto c = Backend().ScreenPixel(ScreenAt(x, y));
        if (c && GetRValue(*c) < 128 && GetGValue(*c) < 128) return true;
      }
    return false;
  }));
  // A click beside it ends the typing: the paragraph keeps the words.
  Run("xdotool mousemove " + Xy(ScreenAt(6500, 3500)) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return view->RichEditor == nullptr; }));
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_EQ(static_cast<TText*>(*label->GetObjects().begin())->Contents.Narrow(), "Hello");
}

// A click on a bar's button runs its command and leaves the keys with the label: the arrow keys
// go on moving the selected text.
TEST_F(ViewDisplayTest, KeysStayWithTheLabelAfterAClickOnABarsButton) {
  const auto before = Backend().ClientOriginOnScreen(*view);
  ASSERT_TRUE(before.has_value());
  view->MoveWindow(40, 0, 660, 500, true);
  // The clicks below aim at where the view is once the display has moved it.
  ASSERT_TRUE(WaitFor([&] {
    const auto now = Backend().ClientOriginOnScreen(*view);
    return now.has_value() && now->x == before->x + 40;
  }));
  auto* bar = new kadro::platform::toolbars::TKBarWindow(frame.get(), 1, frame->GetHandle());
  bar->Attr.X = 0, bar->Attr.Y = 0, bar->Attr.W = 36, bar->Attr.H = 400;
  bar->Create();
  auto* t = new TText(label, label->NewObjectId(), 2000, 1500);
  label->AddObject(std::unique_ptr<TObject>(t), false);
  t->SetContents(TKadroContents(std::string("Nudge")), -1, -1);
  ASSERT_TRUE(WaitFor([&] { return Backend().ClientOriginOnScreen(*bar).has_value(); }));
  const POINT text = ScreenAt(t->Rect.left + 100, (t->Rect.top + t->Rect.bottom) / 2);
  Run("xdotool mousemove " + Xy(text) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return t->IsSelected(); }));
  const int32_t from = t->Rect.left;
  Run("xdotool key Right");
  ASSERT_TRUE(WaitFor([&] { return t->Rect.left > from; })) << "the arrow key did not move the text";
  const int32_t moved = t->Rect.left;
  // The bar's first button (the pointer tool).
  const RECT button = bar->ButtonRect(0);
  Run("xdotool mousemove " + Xy(OnScreen(*bar, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2})) +
      " click 1");
  Backend().Flush(200);
  Run("xdotool key Right");
  EXPECT_TRUE(WaitFor([&] { return t->Rect.left > moved; })) << "the keys went to the bar";
  EXPECT_EQ(TWindow::GetFocus(), view);
}

TEST_F(ViewDisplayTest, ObjectsAndTextGoThroughTheSharedClipboard) {
  auto* t = new TText(label, label->NewObjectId(), 1000, 1000);
  label->AddObject(std::unique_ptr<TObject>(t), false);
  t->SetContents(TKadroContents(std::string("Grüße €")), -1, -1);
  label->SetObjectSelected(t, true);
  view->HandleMessage(WM_COMMAND, 24323, 0);
  std::string out;
  EXPECT_EQ(Run("xclip -selection clipboard -o -t TARGETS", &out), 0);
  EXPECT_NE(out.find("TessalyPro6"), std::string::npos) << out;
  view->HandleMessage(WM_COMMAND, 24324, 0);
  EXPECT_EQ(label->GetObjects().Size(), 2u);
  // Every copy of the session reaches the clipboard, and its contents paste as often as asked:
  // a lone text as the object it was here, as its text in other programs.
  for (int copy = 0; copy < 2; ++copy) {
    label->DeselectAll();
    label->SetObjectSelected(t, true);
    view->HandleMessage(WM_COMMAND, 24323, 0);
    EXPECT_EQ(Run("xclip -selection clipboard -o -t TARGETS", &out), 0);
    EXPECT_NE(out.find("TessalyPro6"), std::string::npos) << "copy " << copy << ": " << out;
    EXPECT_EQ(Run("xclip -selection clipboard -o", &out), 0);
    EXPECT_EQ(out, "Grüße €") << "copy " << copy;
    for (int paste = 0; paste < 2; ++paste) {
      const size_t before = label->GetObjects().Size();
      view->HandleMessage(WM_COMMAND, 24324, 0);
      ASSERT_EQ(label->GetObjects().Size(), before + 1) << "copy " << copy << ", paste " << paste;
      ASSERT_EQ(label->GetSelection().Size(), 1u);
      EXPECT_EQ(static_cast<TText*>(label->GetSelection()[0])->Contents.Narrow(), "Grüße €");
      EXPECT_EQ(label->GetSelection()[0]->Rect.left, t->Rect.left + 200) << "pasted as the copied object";
    }
  }
  // A cut keeps what it took on the clipboard: it is pasted back.
  const size_t before = label->GetObjects().Size();
  label->DeselectAll();
  label->SetObjectSelected(t, true);
  view->HandleMessage(WM_COMMAND, 24322, 0);
  ASSERT_EQ(label->GetObjects().Size(), before - 1);
  view->HandleMessage(WM_COMMAND, 24324, 0);
  EXPECT_EQ(label->GetObjects().Size(), before);
  // Text another program copied becomes a text object of the label.
  ASSERT_EQ(Run("printf 'from \\342\\202\\254 outside' | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
  ASSERT_TRUE(WaitFor([] { return !TClipboard::Contents().ours; }));
  view->ContextPoint = POINT{300, 300};
  view->HandleMessage(WM_COMMAND, 137, 0);
  ASSERT_EQ(label->GetSelection().Size(), 1u);
  auto* pasted = static_cast<TText*>(label->GetSelection()[0]);
  EXPECT_EQ(pasted->Contents.Narrow(), "from € outside");
}

}  // namespace
