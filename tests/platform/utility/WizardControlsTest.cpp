// The list and combo controls the wizards build on.
#include "platform/framework/Messages.h"
#include "platform/framework/TDialog.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TExactComboBox.h"
#include "platform/utility/TIDListBox.h"
#include "tests/support/KadroFixture.h"

#include <string>
#include <vector>

namespace {

// A parent that notes the commands its children send.
class TCommandLog : public TWindow {
 public:
  TCommandLog() : TWindow(nullptr) {}
  void EvCommand(UINT id, HWND control, UINT code) override {
    commands.push_back(static_cast<int>(id));
    TWindow::EvCommand(id, control, code);
  }
  std::vector<int> commands;
};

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
  EXPECT_EQ(list->FindId(42), 1);
  EXPECT_EQ(list->FindId(5), -1);
  list->SelectId(42);
  EXPECT_EQ(list->GetSelId(), 42u);
  list->SelectId(5);
  EXPECT_EQ(list->GetSelId(99), 99u);
  list->SendMessage(WM_KEYDOWN, VK_INSERT, 0);
  list->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  list->SendMessage(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(parent.commands, (std::vector<int>{TIDListBox::InsertCommand, TIDListBox::DeleteCommand}));
}

TEST(WizardControls, SortedCombosKeepTheirOrderWhileRowsAreAdded) {
  TWindow parent(nullptr);
  auto* plain = new TSortedComboBox(&parent, 1);
  auto* utf8 = new TUtf8SortedComboBox(&parent, 2);
  for (const char* text : {"delta", "Alpha", "\xc3\x89mile", "fox", "charlie", "echo", "alpha"}) {
    plain->AddSorted(text);
    utf8->AddSorted(text);
  }
  // Bytes: the accented capital (0xC3) after every ASCII letter; equal letters keep their order.
  EXPECT_EQ(Rows(*plain), (std::vector<std::string>{"Alpha", "alpha", "charlie", "delta", "echo", "fox", "\xc3\x89mile"}));
  // Characters: the accented capital sorts as its plain small letter, among the "e"s.
  EXPECT_EQ(Rows(*utf8), (std::vector<std::string>{"Alpha", "alpha", "charlie", "delta", "echo", "\xc3\x89mile", "fox"}));
  utf8->AddSorted("ebony");
  EXPECT_EQ(utf8->GetString(4), "ebony");
  EXPECT_EQ(utf8->SelectExact("ALPHA"), -1) << "whole text, letter case included";
  EXPECT_EQ(utf8->SelectExact("alpha"), 1);
  EXPECT_EQ(utf8->GetSelIndex(), 1);
}

TEST(WizardControls, ANumberEditKeepsItsRangeAndDecimals) {
  TWindow parent(nullptr);
  auto* edit = new TExNumEdit(&parent, 5, 1, 99, 1);
  const struct {
    const char* typed;
    const char* shown;
    bool moved;
  } cases[] = {{"12.34", "12.3", false}, {"150", "99.0", true}, {"-3", "1.0", true}, {"x", "1.0", false}, {" 7 ", "7.0", false}};
  for (const auto& c : cases) {
    edit->Type(c.typed);
    EXPECT_EQ(edit->Clamp(), c.moved) << c.typed;
    EXPECT_EQ(edit->GetText(), c.shown) << c.typed;
  }
}

}  // namespace
