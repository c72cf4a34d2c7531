// The UTF-8 list and combo controls: the text array in step with the items, owner drawing of
// columns, the horizontal extent and the list-box transfer.
#include "platform/framework/Messages.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/TExactComboBox.h"
#include "platform/utility/TUtf8ListBox.h"
#include "tests/support/KadroFixture.h"

#include <string>
#include <vector>

namespace {

namespace items = kadro::platform::utf8items;

// Both words take two bytes a letter, so this one has 6 letters in 12 bytes, and a byte count
// cannot pass for a letter count.
const std::string kCyrillic = "\xd0\x9a\xd0\xbb\xd0\xb8\xd0\xb5\xd0\xbd\xd1\x82";  // "Client"
const std::string kGreek = "\xce\xa4\xce\xb9\xce\xbc\xce\xae";                     // "Price"

std::vector<std::string> ExtTextOuts(const TRecordingDC& dc) {
  std::vector<std::string> texts;
  // Everything from " opt" on is cut off, which leaves the position and the quoted text. Without
  // that marker, find gives npos and the whole string stays.
  for (const TDCCall& call : dc.CallsNamed("ExtTextOut")) texts.push_back(call.args.substr(0, call.args.find(" opt")));
  return texts;
}

// An id of -1 wraps to the largest UINT, which is how Windows marks the focus item of an empty
// list.
DRAWITEMSTRUCT Item(int id, UINT state = 0) {
  DRAWITEMSTRUCT item;
  item.itemID = static_cast<UINT>(id);
  item.itemState = state;
  item.rcItem = RECT{0, 0, 300, 16};
  return item;
}

TEST(Utf8Controls, SortedInsertsKeepTheArrayInStepWithTheRows) {
  TWindow parent(nullptr);
  auto* combo = new TUtf8SortedComboBox(&parent, 346);
  EXPECT_EQ(combo->AddString("B"), 0);
  EXPECT_EQ(combo->AddString("A"), 0) << "sorts before B";
  EXPECT_EQ(combo->AddString(kCyrillic), 2);
  combo->AddSorted("Aa");
  EXPECT_EQ(combo->Texts(), (std::vector<std::string>{"A", "Aa", "B", kCyrillic}));
  // The control keeps its texts in an array beside the rows, and the sort decides where a row
  // lands. An insert that used the wrong index would leave the two out of step, so they are
  // compared row by row.
  for (int i = 0; i < combo->GetCount(); ++i) EXPECT_EQ(combo->Texts()[static_cast<size_t>(i)], combo->GetString(i));
  char buffer[32];
  // This overload returns the length in bytes without the terminator, or -1 when it fails.
  EXPECT_EQ(combo->GetString(buffer, sizeof buffer, 0), 1);
  EXPECT_STREQ(buffer, "A");
  EXPECT_EQ(combo->GetString(buffer, sizeof buffer, 3), static_cast<int>(kCyrillic.size()));
  EXPECT_EQ(buffer, kCyrillic);
  EXPECT_EQ(combo->GetString(buffer, sizeof buffer, 4), -1) << "past the end";
  EXPECT_EQ(combo->GetString(buffer, sizeof buffer, -1), -1);
  // Twelve bytes and a terminator do not fit into 4, and the call fails instead of returning a
  // shortened text.
  EXPECT_EQ(combo->GetString(buffer, 4, 3), -1) << "a buffer too small is not written past";
  // The result is the number of rows left, here 3 of 4; an index that does not exist gives -1.
  EXPECT_EQ(combo->DeleteString(1), 3);
  EXPECT_EQ(combo->Texts(), (std::vector<std::string>{"A", "B", kCyrillic}));
  EXPECT_EQ(combo->DeleteString(7), -1);
  combo->ClearList();
  EXPECT_EQ(combo->GetString(buffer, sizeof buffer, 0), -1);

  auto* list = new TUtf8ListBox(&parent, 105);
  list->AddString("x");
  list->InsertString("w", 0);
  // Index -1 appends at the end.
  list->InsertString("z", -1);
  EXPECT_EQ(list->Texts(), (std::vector<std::string>{"w", "x", "z"}));
  list->ClearList();
  EXPECT_EQ(list->GetString(buffer, sizeof buffer, 0), -1);
}

// The transfer buffer keeps its own order; the sorted rows are found by text and item data.
TEST(Utf8Controls, ASortedComboTransfersTheSelectedEntryNotItsRow) {
  TWindow parent(nullptr);
  auto* combo = new TUtf8SortedComboBox(&parent, 346);
  TComboBoxData data;
  data.Strings = {"Pear", "Apple", "Fig", "Apple"};
  data.ItemDatas = {10, 20, 30, 40};
  // Sorted, the rows are Apple, Apple, Fig, Pear. Entry 3 of the buffer must end up selected at
  // row 1, and only its item data, 40, tells it from the other Apple, which has 20.
  data.Select(3);  // the second "Apple"
  combo->SetTransferBuffer(&data);
  combo->Transfer(TTransferDirection::Set);
  ASSERT_EQ(combo->GetSelIndex(), 1);
  EXPECT_EQ(combo->GetString(combo->GetSelIndex()), "Apple");
  EXPECT_EQ(combo->GetItemData(combo->GetSelIndex()), 40u);
  // On the way back the sorted row of Pear, the last one, has to be turned into its place in the
  // buffer, 0.
  combo->SetSelIndex(combo->FindExact("Pear"));
  combo->Transfer(TTransferDirection::Get);
  EXPECT_EQ(data.SelIndex, 0);
  EXPECT_EQ(data.Selection, "Pear");
}

TEST(Utf8Controls, ItemsDrawTheirColumnsAsUtf8AtTheTabStops) {
  struct Case {
    std::string text;
    bool tabStops;
    std::vector<std::string> drawn;
  };
  // Only the first two tabs split the text, at 160 and 190; a later tab stays inside the third
  // column, as in the CHAR row. Without tab stops the whole text is drawn in one call with its
  // tabs.
  const std::vector<Case> cases = {
      {kCyrillic + "\t" + kGreek + "\tCHAR\t(20)", true,
       {"0,0 \"" + kCyrillic + "\"", "160,0 \"" + kGreek + "\"", "190,0 \"CHAR\t(20)\""}},
      {"Name\tTEXT", true, {"0,0 \"Name\"", "160,0 \"TEXT\""}},
      {"Name", true, {"0,0 \"Name\""}},
      {"Name\tTEXT", false, {"0,0 \"Name\tTEXT\""}},
  };
  for (const Case& c : cases) {
    TRecordingDC dc;
    items::DrawItem(dc, Item(0), c.text, c.tabStops, true);
    EXPECT_EQ(ExtTextOuts(dc), c.drawn) << c.text;
  }
  TRecordingDC empty;
  items::DrawItem(empty, Item(-1, ODS_FOCUS), "", true, true);
  EXPECT_TRUE(ExtTextOuts(empty).empty());
  EXPECT_TRUE(empty.CallsNamed("FrameRect").empty()) << "an empty control has no focus frame";
}

TEST(Utf8Controls, ALongItemDrawsItsFirstBytesWithoutSplittingACharacter) {
  // A cut after 255 bytes would leave half of the first Cyrillic letter, which is not valid UTF-8,
  // so the drawn text has to end at byte 254.
  std::string text(254, 'a');
  text += kCyrillic;  // its first letter takes bytes 255 and 256
  TRecordingDC dc;
  items::DrawItem(dc, Item(0), text, false, true);
  ASSERT_EQ(ExtTextOuts(dc).size(), 1u);
  EXPECT_EQ(ExtTextOuts(dc)[0], "0,0 \"" + std::string(254, 'a') + "\"");
}

TEST(Utf8Controls, CyrillicAndGreekItemsShowInk) {
  // A probe of the drawn pixels: each column holds dark ink.
  TWindow parent(nullptr);
  auto* list = new TUtf8ListBox(&parent, 119);
  // Without this style the tab does not split the item, and no column would start at 160.
  list->Attr.Style |= LBS_USETABSTOPS;
  list->Attr.W = 300;
  list->Attr.H = 40;
  parent.Create();
  list->AddString(kCyrillic + "\t" + kGreek);
  TRecordingDC dc;
  list->Paint(dc, true, RECT{0, 0, 300, 40});
  const TBitmap* raster = dc.Raster();
  ASSERT_NE(raster, nullptr);
  // Dark text on a light ground is low in all three channels, so testing red alone is enough.
  auto inkIn = [&](int from, int to) {
    for (int y = 0; y < 16; ++y)
      for (int x = from; x < to; ++x)
        if (GetRValue(raster->GetPixel(x, y)) < 128) return true;
    return false;
  };
  // The first range ends before 160, so ink of the second column cannot stand in for a missing
  // first one.
  EXPECT_TRUE(inkIn(0, 150));
  EXPECT_TRUE(inkIn(160, 230));
}

TEST(Utf8Controls, TheExtentFollowsTheWidestItemAsDrawn) {
  TWindow parent(nullptr);
  auto* list = new TUtf8ListBox(&parent, 105);
  parent.Create();
  list->AddString("ab");
  const int narrow = list->GetHorizontalExtent();
  EXPECT_GT(narrow, 3);
  list->AddString(std::string(40, 'W'));
  const int wide = list->GetHorizontalExtent();
  EXPECT_GT(wide, narrow);
  // Twelve Cyrillic letters take 24 bytes; they are measured as the letters drawn.
  list->AddString(kCyrillic);
  // The new item is narrower than the forty letters before it, so the widest one still sets the
  // extent.
  EXPECT_EQ(list->GetHorizontalExtent(), wide);
  // This removes the widest item, so the extent has to be worked out again from the remaining
  // ones; a maximum that only grows would fail here.
  list->DeleteString(1);
  EXPECT_LT(list->GetHorizontalExtent(), wide) << "shrinks to the widest left";
  EXPECT_GE(list->GetHorizontalExtent(), narrow);
  // The rows move up after a deletion, so deleting index 0 twice empties the list.
  list->DeleteString(0);
  list->DeleteString(0);
  EXPECT_EQ(list->GetHorizontalExtent(), 0);
}

// A list of several selections drawn by itself: each click on a row flips that row alone and
// tells the parent; Ctrl decides in an extended list.
TEST(Utf8Controls, ClicksFlipRowsOfAListOfSeveralSelections) {
  TWindow parent(nullptr);
  auto* list = new TUtf8ListBox(&parent, 105);
  list->Attr.Style |= LBS_MULTIPLESEL;
  list->Attr.W = 200, list->Attr.H = 100;
  parent.Create();
  for (const std::string& name : {std::string("Code"), kGreek, kCyrillic}) list->AddString(name);
  // Everything starts selected, so the first click on a row has to take it out.
  list->SelectAll(true);
  const int h = list->GetItemHeight();
  const auto click = [&](int row, WPARAM keys = 0) {
    // The click lands in the middle of the row's height, away from the borders with its
    // neighbours.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELONG(10, row * h + h / 2));
  };
  struct Step {
    int row;
    WPARAM keys;
    std::vector<int> selected;
  };
  // Each step starts from the selection the last one left: {0,1,2} loses 1, gets it back, loses 0,
  // then loses 2. The last click holds Ctrl and still flips its row, because the key makes no
  // difference in this kind of list.
  for (const Step& step : {Step{1, 0, {0, 2}}, Step{1, 0, {0, 1, 2}}, Step{0, 0, {1, 2}}, Step{2, MK_CONTROL, {1}}}) {
    click(step.row, step.keys);
    EXPECT_EQ(list->GetSelIndices(), step.selected) << step.row;
    EXPECT_EQ(list->GetSelCount(), static_cast<int>(step.selected.size()));
  }
  // The style is changed on the living list, with row 1 still selected from the steps before. The
  // plain click must therefore drop row 1, and the Ctrl click must add row 0 without dropping row
  // 2.
  list->Attr.Style = (list->Attr.Style & ~LBS_MULTIPLESEL) | LBS_EXTENDEDSEL;
  click(2);
  EXPECT_EQ(list->GetSelIndices(), std::vector<int>{2}) << "a plain click chooses the row alone";
  click(0, MK_CONTROL);
  EXPECT_EQ(list->GetSelIndices(), (std::vector<int>{0, 2}));
}

TEST(Utf8Controls, TransferKeepsTextsDataAndSelection) {
  TWindow parent(nullptr);
  auto* single = new TUtf8ListBox(&parent, 105);
  TListBoxData data;
  data.AddStringItem(kGreek, 7);
  data.AddStringItem("Name", 9, true);
  // The returned size is that of the data structure, whatever number of strings it holds.
  EXPECT_EQ(single->TransferData(data, TTransferDirection::Set), sizeof(TListBoxData));
  EXPECT_EQ(single->GetSelIndex(), 1);
  TListBoxData back;
  single->TransferData(back, TTransferDirection::Get);
  EXPECT_EQ(back.Strings, (std::vector<std::string>{kGreek, "Name"}));
  EXPECT_EQ(back.ItemDatas, (std::vector<uint32_t>{7, 9}));
  EXPECT_EQ(back.SelIndices, std::vector<int>{1});

  auto* multiple = new TUtf8ListBox(&parent, 119);
  // The style is set before the transfer, because two selected rows need a list that allows
  // several.
  multiple->Attr.Style |= LBS_MULTIPLESEL;
  TListBoxData fields;
  for (const char* name : {"a", "b", "c"}) fields.AddString(name);
  fields.SelIndices = {0, 2};
  multiple->TransferData(fields, TTransferDirection::Set);
  EXPECT_EQ(multiple->GetSelIndices(), (std::vector<int>{0, 2}));
  // The selection moves with its rows: the deleted row 0 drops out, and the entry selected at row
  // 2 is now at row 1.
  multiple->DeleteString(0);
  EXPECT_EQ(multiple->GetSelIndices(), std::vector<int>{1});
}

}  // namespace
