// The contents edits: the glyph button, the special-character menu, tag insertion and validated
// typing.
#include "designwin/TKadroEdit.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "tests/support/KadroFixture.h"
#include "variables/TVarValidator.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the dialog around the edit. It notes key-downs and invalid-child notices in order
// of arrival, then still passes every message to TWindow, so the normal handling runs as well.
class TKeyLog : public TWindow {
 public:
  TKeyLog() : TWindow(nullptr) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
    if (msg == TUnicodeKadroEdit::WM_CHILDINVALID) invalid.push_back(static_cast<HWND>(wParam));
    return TWindow::HandleMessage(msg, wParam, lParam);
  }
  std::vector<UINT> keys;
  std::vector<HWND> invalid;
};

// Holds one edit under a logging parent. Nothing is created in SetUp: a test that needs live
// windows calls parent_.Create() itself, after setting whatever creation reads, while the others
// work on the edit uncreated.
class KadroEditTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
    edit_ = new TUnicodeKadroEdit(&parent_, 115, 4096, module_.get());
    edit_->Attr.X = 10;
    edit_->Attr.Y = 20;
    edit_->Attr.W = 200;
    edit_->Attr.H = 24;
  }
  void Type(const std::string& ascii) {
    // The step through unsigned char keeps a byte above 0x7F from being sign-extended into a huge
    // WPARAM.
    for (char c : ascii) edit_->SendMessage(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
  }
  // The command ids and texts of the menu's special-character rows.
  static std::vector<std::pair<UINT, std::string>> SpecialRows(TMenu& popup) {
    std::vector<std::pair<UINT, std::string>> rows;
    // The special characters are the submenu at position 7 of the popup, so moving items in the
    // menu resource breaks this index. The texts are copied, and the rows stay valid after the
    // menu is gone.
    for (const TMenu::TItem& item : popup.Items()[7].popup->Items()) rows.emplace_back(item.id, item.text);
    return rows;
  }

  // Declared before parent_ and therefore destroyed after it: the edit is handed a bare pointer to
  // this module.
  std::unique_ptr<TModule> module_;
  TKeyLog parent_;
  TUnicodeKadroEdit* edit_ = nullptr;
};

TEST_F(KadroEditTest, SetUpPutsTheGlyphButtonRightOfTheNarrowedEditUnlessTheOwnerSaidNo) {
  auto* shortEdit = new TUnicodeKadroEdit(&parent_, 354, 255, module_.get());
  // Has to be set before parent_.Create(), because the glyph button is made during creation.
  shortEdit->NoButton = true;
  parent_.Create();
  TGlyphButtonXP* button = edit_->GlyphButton();
  ASSERT_NE(button, nullptr);
  // The edit gives up 15 of its 200 units. The button then starts at 10 + 185 + 1 = 196 and, being
  // 20 wide, ends at 216, 6 past the edit's old right edge of 210.
  EXPECT_EQ(edit_->Attr.W, 185);
  // The id is derived from the edit's own, here 28115, so edits with different ids under one
  // parent get different button ids.
  EXPECT_EQ(button->GetId(), 115 + 28000);
  EXPECT_EQ(button->GetGlyphId(), 1569u);
  EXPECT_EQ(button->Attr.X, 10 + 185 + 1);
  EXPECT_EQ(button->Attr.Y, 20);
  EXPECT_EQ(button->Attr.W, 20);
  EXPECT_EQ(button->Attr.H, 24);
  EXPECT_EQ(button->GetStyle() & WS_TABSTOP, 0u);
  EXPECT_EQ(shortEdit->GlyphButton(), nullptr);
  EXPECT_EQ(module_->LoadBitmap(1569) != nullptr, true) << "the button's picture ships with the program";
}

TEST_F(KadroEditTest, TheMenuListsTheRowsTheValidatorAllowsAndDropsTheCodeSetItem) {
  parent_.Create();
  std::unique_ptr<TMenu> all = edit_->BuildSpecialCharMenu();
  ASSERT_NE(all, nullptr);
  std::vector<std::pair<UINT, std::string>> rows = SpecialRows(*all);
  ASSERT_EQ(rows.size(), 35u);
  // A row's command id is 28350 plus its place in the full table, not its character code: GS has
  // code 29 but stands at place 23, hence 28373.
  EXPECT_EQ(rows[0], (std::pair<UINT, std::string>{28350, "001    SOH\tStart of Heading"}));
  EXPECT_EQ(rows[23], (std::pair<UINT, std::string>{28373, "029    GS\tGroup Separator"}));
  EXPECT_EQ(rows[34], (std::pair<UINT, std::string>{28384, "191    FNC4\tFunction Code 4"}));
  for (const TMenu::TItem& item : all->Items()) EXPECT_NE(item.text, "Code &set") << "no code-set flag";

  // A set without the control characters keeps the function characters only.
  std::u32string set = U"abc\u00bc\u00bd\u00be\u00bf";
  edit_->SetValidator(std::make_unique<TVarValidator>(edit_, 1, 10, false, set, true));
  edit_->CodeSetFlag = true;
  std::unique_ptr<TMenu> some = edit_->BuildSpecialCharMenu();
  rows = SpecialRows(*some);
  ASSERT_EQ(rows.size(), 4u);
  // Filtering doesn't renumber: FNC1 comes first here yet keeps place 31 of the full table, 28350
  // + 31 = 28381. The four code points U+00BC to U+00BF in the set are the decimal 188 to 191 of
  // the row texts.
  EXPECT_EQ(rows[0], (std::pair<UINT, std::string>{28381, "188    FNC1\tFunction Code 1"}));
  EXPECT_EQ(some->Items()[9].text, "Code &set");

  // Nothing allowed: the resource's own item stays alone.
  edit_->SetValidator(std::make_unique<TVarValidator>(edit_, 1, 10, false, U"abc", true));
  rows = SpecialRows(*edit_->BuildSpecialCharMenu());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second, "(none allowed)");
}

TEST_F(KadroEditTest, ChoosingFromTheButtonsMenuInsertsTheTagAtTheCaret) {
  parent_.Create();
  edit_->SetCaption("abcdef");
  edit_->SetSelection(3, 3);
  // The responder answers in place of a person picking from the popup. It is static, so it is
  // cleared after the click and can't answer a later menu.
  TMenu::SetPopupMenuResponder([](const TMenu&) -> UINT { return 28352; });  // ETX
  edit_->GlyphButton()->Click();
  TMenu::SetPopupMenuResponder(nullptr);
  EXPECT_EQ(edit_->GetCaption(), "abc<ETX>def");
  int start = 0, end = 0;
  edit_->GetSelection(start, end);
  // The caret ends up behind the tag: 3 plus the five characters of <ETX> is 8, with nothing
  // selected.
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 8);
  EXPECT_TRUE(edit_->IsModified());

  edit_->SetSelection(0, 0);
  // The mode tags have command ids outside the 28350 to 28384 range of the character rows, and
  // EvCommand handles both.
  edit_->EvCommand(28451, 0, 0);
  EXPECT_EQ(edit_->GetCaption(), "<MODEB>abc<ETX>def");
  // 28385 is the first id after the last row, and it must leave the text unchanged.
  edit_->EvCommand(28350 + 35, 0, 0);  // past the table
  EXPECT_EQ(edit_->GetCaption(), "<MODEB>abc<ETX>def");
}

TEST_F(KadroEditTest, InsertingKeepsTheWholeTextAfterTheCaret) {
  // Far longer than the 4096 the fixture gives the edit, so a tail cut short while the text is
  // rebuilt shows up in the comparison.
  const std::string tail(12000, 'x');
  edit_->SetCaption("ab" + tail);
  edit_->SetTextLimit(0);
  edit_->SetSelection(2, 2);
  edit_->InsertSpecialChar(28350 + 23);  // GS
  EXPECT_EQ(edit_->GetCaption(), "ab<GS>" + tail);
}

TEST_F(KadroEditTest, TheUserLimitCountsTagsAsOneCharacter) {
  edit_->UserCharLimit = 5;
  edit_->SetCaption("a<GS>b");
  edit_->SetSelection(0, 0);
  edit_->InsertSpecialChar(28350 + 2);  // ETX: 3 surplus in the text, the new tag takes 4 more
  // The sum is 12. After the insertion the text has 11 characters that count as 4 for the user
  // (ETX, a, GS, b), which leaves room for exactly the one character missing to 5.
  EXPECT_EQ(edit_->GetTextLimit(), 5 + 3 + 3 + 1);
}

TEST_F(KadroEditTest, TypingPastTheValidatorsLimitIsRefusedAndAWrapRewritesTheText) {
  parent_.Create();
  // Two lines of at most 10 characters, with wrapping on. The eleventh character of "hello world"
  // moves "world" to the second line, and the five letters typed next fill that line to 10.
  edit_->SetValidator(std::make_unique<TVarValidator>(edit_, 2, 10, true, U" abcdefghijklmnopqrstuvwxyz\r\n", true));
  Type("hello world");
  EXPECT_EQ(edit_->GetCaption(), "hello \r\nworld");
  Type("abcde");
  EXPECT_EQ(edit_->GetCaption(), "hello \r\nworldabcde");
  edit_->SetModified(false);
  Type("z");  // an eleventh character on the last line
  EXPECT_EQ(edit_->GetCaption(), "hello \r\nworldabcde");
  EXPECT_FALSE(edit_->IsModified()) << "a refused key leaves the modified flag as it was";
  Type("1");  // not in the set
  EXPECT_EQ(edit_->GetCaption(), "hello \r\nworldabcde");
  // Backspace arrives as a character too and works although the set doesn't contain it.
  Type("\b");
  EXPECT_EQ(edit_->GetCaption(), "hello \r\nworldabcd");
}

TEST_F(KadroEditTest, CtrlTabIsSwallowedAndEscapeReachesTheDialog) {
  parent_.Create();
  kadro::platform::SetKeyState(VK_CONTROL, true);
  EXPECT_TRUE(edit_->EvKeyDown(VK_TAB));
  kadro::platform::SetKeyState(VK_CONTROL, false);
  EXPECT_FALSE(edit_->EvKeyDown(VK_TAB));
  Type("\x1b");
  // Escape is typed as a character but reaches the parent as a key-down. It is the sole entry, so
  // neither Tab above was forwarded that way.
  EXPECT_EQ(parent_.keys, (std::vector<UINT>{VK_ESCAPE}));
  EXPECT_EQ(edit_->GetCaption(), "");
}

TEST_F(KadroEditTest, AnInvalidTextKeepsTheFocusAndRefusesToClose) {
  auto* other = new TEdit(&parent_, 116);
  parent_.Create();
  edit_->SetValidator(std::make_unique<TVarValidator>(edit_, 1, 10, false, U"abc", true));
  edit_->SetCaption("abz");
  // Refocusing is static and shared by all edits, so it is cleared before the check and again
  // after it, rather than left pointing at an edit that ends with this test.
  TUnicodeKadroEdit::Refocusing = nullptr;
  edit_->EvKillFocus(other->GetHandle());
  EXPECT_EQ(TUnicodeKadroEdit::Refocusing, edit_);
  TUnicodeKadroEdit::Refocusing = nullptr;
  // While the text is invalid the edit claims Tab for itself, which stops the dialog from moving
  // the focus on. Once the text is valid the claim is dropped.
  EXPECT_EQ(edit_->HandleMessage(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, static_cast<LRESULT>(DLGC_WANTTAB));
  EXPECT_FALSE(edit_->CanClose());
  edit_->SetCaption("abc");
  EXPECT_TRUE(edit_->CanClose());
  EXPECT_EQ(edit_->HandleMessage(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
}

TEST_F(KadroEditTest, TransferMovesTheTextAsContents) {
  TKadroContents contents(std::u16string(u"\u0416\u0436 <GS>"));
  EXPECT_EQ(edit_->TransferContents(contents, TTransferDirection::Set), sizeof(void*));
  EXPECT_EQ(edit_->GetCaption(), "\xd0\x96\xd0\xb6 <GS>");
  TKadroContents back;
  // The limit counts UTF-16 units, not the bytes of the UTF-8 caption: three units are both
  // Cyrillic letters and the space, whereas three bytes would end inside the second letter.
  edit_->SetTextLimit(3);
  edit_->TransferContents(back, TTransferDirection::Get);
  EXPECT_TRUE(back.IsWide());
  EXPECT_EQ(back.Wide(), u"\u0416\u0436 ");
}

// A lower limit cuts what the edit shows at once, never inside a surrogate pair, and contents
// set later are cut to it too; limit 0 takes any length.
TEST_F(KadroEditTest, ANewLimitCutsTheShownTextOnACharacterBoundary) {
  const struct {
    std::u16string shown;
    int limit;
    std::u16string kept;
  } cases[] = {
      {u"abcdef", 4, u"abcd"},
      {u"ab\U0001F600c", 3, u"ab"},  // the pair would be split: it goes whole
      {u"ab\U0001F600c", 4, u"ab\U0001F600"},
      {u"abc", 0, u"abc"},
      {u"abc", 5, u"abc"},
  };
  for (const auto& c : cases) {
    // Lifts the previous case's limit first, since contents set under it would be cut before the
    // case begins.
    edit_->SetTextLimit(0);
    edit_->SetContents(TKadroContents(c.shown));
    edit_->LimitText(c.limit);
    EXPECT_EQ(edit_->GetContents().Wide(), c.kept) << c.limit;
    // The limit reads back as given even when less was kept, as with limit 3 and the two units of
    // "ab".
    EXPECT_EQ(edit_->GetTextLimit(), c.limit);
  }
  edit_->LimitText(2);
  edit_->SetContents(TKadroContents(std::string("xyz")));
  // Narrow contents are cut by the same limit and stay narrow.
  EXPECT_EQ(edit_->GetContents().Narrow(), "xy");
}

}  // namespace
