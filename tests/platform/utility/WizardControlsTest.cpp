// The list and combo controls the wizards build on.
#include "platform/framework/Messages.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TExactComboBox.h"
#include "platform/utility/TIDListBox.h"
#include "tests/support/KadroFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A parent that notes the commands its children send.
class TCommandLog : public TWindow {
 public:
  // With no parent of its own, this window is the top of the test's window tree.
  TCommandLog() : TWindow(nullptr) {}
  void EvCommand(UINT id, HWND control, UINT code) override {
    // The id is noted whatever the notification code, so a stray command from a child would also
    // show up in an exact comparison of the log. The base class still handles the command
    // afterwards.
    commands.push_back(static_cast<int>(id));
    TWindow::EvCommand(id, control, code);
  }
  std::vector<int> commands;
};

// Takes the base TListBox, so the same helper reads both sorted combos; the rows come back in
// index order.
std::vector<std::string> Rows(const TListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetCount(); ++i) rows.push_back(list.GetString(i));
  return rows;
}

TEST(WizardControls, AnIdListFindsRowsByIdAndSendsInsertAndDelete) {
  TCommandLog parent;
  auto* list = new TIDListBox(&parent, 300);
  parent.Create();
  list->AddItem("Name", 17);
  list->AddItem("Price", 42);
  // FindId answers the row and not the id: 42 was added second, so it is row 1. An id that no row
  // has gives -1.
  EXPECT_EQ(list->FindId(42), 1);
  EXPECT_EQ(list->FindId(5), -1);
  list->SelectId(42);
  EXPECT_EQ(list->GetSelId(), 42u);
  // Selecting an unknown id must clear the selection. If row 1 stayed selected, the next line
  // would answer 42 instead of its fallback 99.
  list->SelectId(5);
  EXPECT_EQ(list->GetSelId(99), 99u);
  // The keys go straight to the list, which turns Insert and Delete into commands for its parent.
  // The letter must add nothing to the log.
  list->SendMessage(WM_KEYDOWN, VK_INSERT, 0);
  list->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  list->SendMessage(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(parent.commands, (std::vector<int>{TIDListBox::InsertCommand, TIDListBox::DeleteCommand}));
}

TEST(WizardControls, SortedCombosKeepTheirOrderWhileRowsAreAdded) {
  TWindow parent(nullptr);
  auto* plain = new TSortedComboBox(&parent, 1);
  auto* utf8 = new TUtf8SortedComboBox(&parent, 2);
  // The words come unsorted, and "Alpha" comes before "alpha" so that the order of equal keys can
  // be seen: the one added later must land behind the earlier one.
  for (const char* text : {"delta", "Alpha", "\xc3\x89mile", "fox", "charlie", "echo", "alpha"}) {
    plain->AddSorted(text);
    utf8->AddSorted(text);
  }
  // Bytes: the accented capital (0xC3) after every ASCII letter; equal letters keep their order.
  EXPECT_EQ(Rows(*plain), (std::vector<std::string>{"Alpha", "alpha", "charlie", "delta", "echo", "fox", "\xc3\x89mile"}));
  // Characters: the accented capital sorts as its plain small letter, among the "e"s.
  EXPECT_EQ(Rows(*utf8), (std::vector<std::string>{"Alpha", "alpha", "charlie", "delta", "echo", "\xc3\x89mile", "fox"}));
  // "ebony" sorts before "echo" (b before c) and after "delta", so it takes row 4 and pushes
  // "echo" to row 5.
  utf8->AddSorted("ebony");
  EXPECT_EQ(utf8->GetString(4), "ebony");
  EXPECT_EQ(utf8->SelectExact("ALPHA"), -1) << "whole text, letter case included";
  // Row 0 holds "Alpha", which sorts as equal but is not the same text, so the exact search passes
  // it and answers row 1.
  EXPECT_EQ(utf8->SelectExact("alpha"), 1);
  EXPECT_EQ(utf8->GetSelIndex(), 1);
}

TEST(WizardControls, ANumberEditKeepsItsRangeAndDecimals) {
  TWindow parent(nullptr);
  // The last three arguments act as lowest value 1, highest value 99 and one decimal, as the cases
  // below show.
  auto* edit = new TExNumEdit(&parent, 5, 1, 99, 1);
  const struct {
    const char* typed;
    const char* shown;
    bool moved;
  } cases[] = {{"12.34", "12.3", false}, {"150", "99.0", true}, {"-3", "1.0", true}, {"x", "1.0", false}, {" 7 ", "7.0", false}};
  // One edit serves all cases, so each typed text has to replace the one before. Clamp reports
  // true only when the range changed the number: 150 becomes 99.0 and counts, while 12.34 shown as
  // 12.3 does not. Text that is no number shows the lower bound, yet reports false.
  for (const auto& c : cases) {
    edit->Type(c.typed);
    EXPECT_EQ(edit->Clamp(), c.moved) << c.typed;
    EXPECT_EQ(edit->GetText(), c.shown) << c.typed;
  }
}

}  // namespace

namespace {

class WizardControlsModuleTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Loaded after the base set-up. The tests hand the windows a bare pointer to this module,
    // while the fixture keeps ownership and outlives the windows local to a test body.
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  std::unique_ptr<TModule> module_;
};

TEST_F(WizardControlsModuleTest, ATranslatedComboShowsTextsByIdAndAnswersTheId) {
  TWindow parent(nullptr, std::string(), module_.get());
  auto* combo = new TTrComboBox(&parent, 7);
  combo->AddTextId(9127);
  combo->AddTextId(4000000);  // no such text: the id stands in
  EXPECT_EQ(combo->GetString(0), "Summary");
  EXPECT_EQ(combo->GetString(1), "4000000");
  EXPECT_EQ(combo->SelectTextId(4000000), 1);
  EXPECT_EQ(combo->GetSelTextId(), 4000000u);
  // Id 1 was never added, so nothing is found and nothing stays selected; the next line therefore
  // gets its fallback 5.
  EXPECT_EQ(combo->SelectTextId(1), -1);
  EXPECT_EQ(combo->GetSelTextId(5), 5u);
}

TEST_F(WizardControlsModuleTest, AGlyphButtonDrawsItsGlyphInTheMiddleAndGreysItWhenDisabled) {
  TWindow parent(nullptr, std::string(), module_.get());
  auto* button = new TGlyphButtonXP(&parent, 8, 605);
  // The size is set before Create and matches the 24 by 24 surface and the rectangle given to
  // Paint.
  button->Attr.W = 24;
  button->Attr.H = 24;
  parent.Create();
  const auto glyph = module_->LoadBitmap(605);
  ASSERT_TRUE(glyph);
  TBitmap surface(24, 24);
  TMemoryDC dc;
  dc.SelectObject(surface);
  // Top left corner of the centred glyph. A glyph 16 pixels wide would start at (24 - 16) / 2 = 4;
  // an odd remainder is rounded down.
  const int x0 = (24 - glyph->Width()) / 2, y0 = (24 - glyph->Height()) / 2;
  // A black pixel of the arrow.
  int ax = -1, ay = -1;
  // The break below leaves only the inner loop; the test on ax ends the outer one, so the first
  // black pixel in row order is kept.
  for (int y = 0; y < glyph->Height() && ax < 0; ++y)
    for (int x = 0; x < glyph->Width(); ++x)
      if (glyph->GetPixel(x, y) == RGB(0, 0, 0)) {
        ax = x;
        ay = y;
        break;
      }
  ASSERT_GE(ax, 0);
  button->Paint(dc, true, RECT{0, 0, 24, 24});
  EXPECT_EQ(surface.GetPixel(x0 + ax, y0 + ay), RGB(0, 0, 0));
  EXPECT_EQ(surface.GetPixel(0, 0), GetSysColor(COLOR_BTNFACE));
  // The glyph's magenta ground is no ink: the face shows there, enabled or not.
  ASSERT_EQ(glyph->GetPixel(0, 0), RGB(255, 0, 255));
  EXPECT_EQ(surface.GetPixel(x0, y0), GetSysColor(COLOR_BTNFACE));
  button->EnableWindow(false);
  // Painted over the same surface, so the pixel that was black a moment ago must now be grey,
  // while the ground around it keeps the face colour.
  button->Paint(dc, true, RECT{0, 0, 24, 24});
  EXPECT_EQ(surface.GetPixel(x0 + ax, y0 + ay), RGB(128, 128, 128));
  EXPECT_EQ(surface.GetPixel(x0, y0), GetSysColor(COLOR_BTNFACE));
  dc.RestoreBitmap();
}

}  // namespace
