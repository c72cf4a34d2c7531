// The status bar: the position and page texts, ownership (texts of a window that does not own
// the bar are dropped) and the double-click commands of the printer and page fields.
#include "designwin/TKadroStatusBar.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"
#include "tests/support/KadroFixture.h"

namespace {

struct TPositionCase {
  double x, y;
  int unit;
  double w, h;
  int axes;
  const char* text;
};

class StatusPositionTest : public ::testing::TestWithParam<TPositionCase> {};

TEST_P(StatusPositionTest, Formats) {
  const TPositionCase& c = GetParam();
  EXPECT_EQ(TKadroStatusBar::FormatPosition(c.x, c.y, c.unit, c.w, c.h, c.axes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusPositionTest,
    ::testing::Values(TPositionCase{12.7, 3, 2, -1, -1, 0, "X:  0012  Y:  0003"},
                      TPositionCase{12.5, 3.25, 3, 40, 20, 0, "X: 12.50 Y:  3.25  |  40.00 x 20.00"},
                      TPositionCase{-3.9, 7.5, 2, 120.6, 30, 0, "X:  -003  Y:  0007  |  0120 x 0030"},
                      TPositionCase{1, 2.5, 0, -1, -1, 2, "Y:  2.50"},
                      TPositionCase{1, 2, 2, -1, -1, 2, "Y: 0002"},
                      TPositionCase{1.25, 2, 1, 3, -1, 1, "X:  1.25"},
                      TPositionCase{7, 2, 2, 5, 6, 1, "X: 0007  |  0005 x 0006"}));

TEST(StatusPageText, KeepsTheNameAndItsCaseAndCutsFoldersAtEitherSeparator) {
  EXPECT_EQ(TKadroStatusBar::FormatPageText("1/2 Back   c:\\labels\\box.lbl"), "1/2 Back   box.lbl");
  EXPECT_EQ(TKadroStatusBar::FormatPageText("c:\\labels\\box.lbl"), "   box.lbl");
  EXPECT_EQ(TKadroStatusBar::FormatPageText("/home/ana/labels/BOX.LBL"), "   BOX.LBL");
  EXPECT_EQ(TKadroStatusBar::FormatPageText("(1/2)   ~/a b/Shelf Tag.lbl"), "(1/2)   Shelf Tag.lbl");
  EXPECT_EQ(TKadroStatusBar::FormatPageText(""), "   ");
}

// A main window that keeps the commands that reach it.
class TCommandFrame : public TFrameWindow {
 public:
  TCommandFrame() : TFrameWindow(nullptr, "frame") {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(static_cast<UINT>(LOWORD(wParam)));
    return TFrameWindow::HandleMessage(msg, wParam, lParam);
  }
  std::vector<UINT> commands;
};

class StatusBarTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    auto owned = std::make_unique<TCommandFrame>();
    frame = owned.get();
    frame->Attr.W = 800, frame->Attr.H = 300;
    bar = new TKadroStatusBar(frame, "Sans", -11, 400);
    bar->Attr.Y = 270, bar->Attr.W = 800;
    a = new TWindow(frame, "a");
    b = new TWindow(frame, "b");
    app.SetMainWindow(std::move(owned));
    frame->Create();
  }
  // Double-clicks the middle of a field; answers the command posted to the main window.
  UINT DoubleClick(int id, WPARAM keys) {
    const RECT r = bar->GadgetRect(id);
    bar->SendMessage(WM_LBUTTONDBLCLK, keys, MAKELONG((r.left + r.right) / 2, 5));
    frame->commands.clear();
    app.PumpWaitingMessages();
    return frame->commands.empty() ? 0 : frame->commands.back();
  }
  // A text's width in the bar's font.
  LONG Extent(const std::string& text) const {
    TMemoryDC dc;
    const TFont font(bar->GetFontFace().c_str(), bar->GetFontHeight() != 0 ? bar->GetFontHeight() : -11);
    dc.SelectObject(font);
    const LONG width = dc.GetTextExtent(text).cx;
    dc.RestoreFont();
    return width;
  }
  TApplication app{"test"};
  TCommandFrame* frame = nullptr;
  TKadroStatusBar* bar = nullptr;
  TWindow* a = nullptr;
  TWindow* b = nullptr;
};

TEST_F(StatusBarTest, OnlyTheOwnerWrites) {
  bar->ShowPrinterText(a, "Dock 203");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PrinterId), "");
  bar->SetActiveView(a);
  bar->ShowPrinterText(a, "Dock 203");
  bar->ShowPageText(a, "c:\\labels\\box.lbl");
  bar->ShowModified(a, true);
  bar->ShowPosition(a, 1, 2, 3, -1, -1, 0);
  bar->ShowMessage(a, "2 objects");
  // b is in the background: nothing of it shows.
  bar->ShowPrinterText(b, "Other");
  bar->ShowPageText(b, "x.lbl");
  bar->ShowModified(b, false);
  bar->ShowPosition(b, 9, 9, 3, -1, -1, 0);
  bar->ShowMessage(b, "b's message");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PrinterId), "Dock 203");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PageId), "   box.lbl");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PositionId), "X:  1.00 Y:  2.00");
  EXPECT_EQ(bar->GetText(), "2 objects");

  bar->ClearAll();
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(bar->GadgetText(id), "");
  EXPECT_EQ(bar->GetText(), "");
  EXPECT_EQ(bar->GetOwner(), a);  // clearing keeps the owner
}

TEST_F(StatusBarTest, FieldsLieLeftToRightAroundTheMessageArea) {
  const RECT page = bar->GadgetRect(TKadroStatusBar::PageId);
  const RECT printer = bar->GadgetRect(TKadroStatusBar::PrinterId);
  const RECT position = bar->GadgetRect(TKadroStatusBar::PositionId);
  const RECT modified = bar->GadgetRect(TKadroStatusBar::ModifiedId);
  EXPECT_EQ(page.left, 0);
  EXPECT_EQ(printer.left, page.right);
  EXPECT_LT(printer.right, position.left);
  EXPECT_EQ(position.right, modified.left);
  EXPECT_EQ(modified.right, 800);
  EXPECT_EQ(bar->GadgetAt(POINT{(printer.left + printer.right) / 2, 5}), TKadroStatusBar::PrinterId);
  EXPECT_EQ(bar->GadgetAt(POINT{(printer.right + position.left) / 2, 5}), 0);
}

// The position with the selection's size is longer than the field's fifteen characters: the
// field grows to the whole text, left of the modified mark, and keeps that width for a shorter
// position, so the fields do not jump while the pointer moves.
TEST_F(StatusBarTest, TheFieldsGrowToTheirWholeTextAndKeepThatWidth) {
  bar->SetActiveView(a);
  const RECT before = bar->GadgetRect(TKadroStatusBar::PositionId);
  bar->ShowPosition(a, 123.45, 67.89, 3, 100.5, 20.25, 0);
  const std::string text = bar->GadgetText(TKadroStatusBar::PositionId);
  const LONG needed = Extent(text);
  const RECT grown = bar->GadgetRect(TKadroStatusBar::PositionId);
  EXPECT_GT(grown.Width(), needed) << text;
  EXPECT_GT(grown.Width(), before.Width());
  EXPECT_EQ(grown.right, bar->GadgetRect(TKadroStatusBar::ModifiedId).left);
  bar->ShowPosition(a, 1, 2, 3, -1, -1, 0);
  EXPECT_EQ(bar->GadgetRect(TKadroStatusBar::PositionId).Width(), grown.Width());
  // The printer's long name widens its field too; the message area gives the room.
  const std::string printerName = "Warehouse label printer on the second floor, by the door";
  bar->ShowPrinterText(a, printerName);
  const RECT printer = bar->GadgetRect(TKadroStatusBar::PrinterId);
  EXPECT_GT(printer.Width(), Extent(printerName));
  EXPECT_LT(printer.right, grown.left);
}

// A message longer than its area ends where the position field begins: the position and the
// modified mark stay readable (both empty here, so not one pixel of text may reach them).
TEST_F(StatusBarTest, ALongMessageIsCutAtThePositionField) {
  bar->SetActiveView(a);
  bar->ShowMessage(a, std::string(400, 'W'));
  bar->Invalidate(true);
  bar->UpdateWindow();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const RECT position = bar->GadgetRect(TKadroStatusBar::PositionId);
  const RECT modified = bar->GadgetRect(TKadroStatusBar::ModifiedId);
  ASSERT_LT(position.left, modified.right);
  int inked = 0, messageInk = 0;
  for (int y = 1; y < position.bottom; ++y) {
    for (int x = position.left; x < modified.right; ++x) inked += bar->GetBacking().GetPixel(x, y) != face ? 1 : 0;
    for (int x = position.left - 40; x < position.left; ++x)
      messageInk += bar->GetBacking().GetPixel(x, y) != face ? 1 : 0;
  }
  EXPECT_EQ(inked, 0);
  EXPECT_GT(messageInk, 0) << "the message reaches the end of its area";
}

TEST_F(StatusBarTest, DoubleClicksPostThePrinterAndPageCommands) {
  EXPECT_EQ(DoubleClick(TKadroStatusBar::PrinterId, MK_LBUTTON), 24342u);
  EXPECT_EQ(DoubleClick(TKadroStatusBar::PrinterId, MK_LBUTTON | MK_CONTROL), 24338u);
  EXPECT_EQ(DoubleClick(TKadroStatusBar::PageId, MK_LBUTTON), 197u);
  EXPECT_EQ(DoubleClick(TKadroStatusBar::PositionId, MK_LBUTTON), 0u);
}

}  // namespace
