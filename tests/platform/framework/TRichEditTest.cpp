// The framework's rich-edit control: typed characters from the queue edit the text at the caret
// in UTF-16 units and tell the parent; the zoom message keeps its bounds.
#include "platform/framework/TRichEdit.h"

#include "tests/platform/framework/FrameworkFixture.h"

namespace {

using kadro::platform::PostChars;
using kadro::platform::SetKeyState;

class TChangeCounter : public TWindow {
 public:
  TChangeCounter() : TWindow(nullptr, "parent") {}
  void EvCommand(UINT id, HWND, UINT code) override {
    if (id == 7 && code == EN_CHANGE) ++changes;
  }
  int changes = 0;
};

class RichEditTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    parent.Create();
    edit = new TRichEdit(&parent, 7, "", 0, 0, 200, 40);
    edit->Create();
    edit->SetFocus();
  }
  void Typed(const std::string& utf8) {
    PostChars(edit->GetHandle(), utf8);
    app.PumpWaitingMessages();
  }
  TApplication app{"test"};
  TChangeCounter parent;
  TRichEdit* edit = nullptr;  // owned by the parent
};

TEST_F(RichEditTest, TypingEditsAtTheCaretAndReplacesTheSelection) {
  Typed("Hallo \xF0\x9F\x98\x80!");  // the emoji arrives as a surrogate pair
  EXPECT_EQ(edit->GetCaption(), "Hallo \xF0\x9F\x98\x80!");
  EXPECT_EQ(edit->SelectionStart(), 9);
  EXPECT_EQ(parent.changes, 8);  // one per character, none for the first half of the pair
  Typed("\b\b");                 // '!' and then the whole pair
  EXPECT_EQ(edit->GetCaption(), "Hallo ");
  edit->SetSelection(0, 5);
  Typed("Moin\r");
  EXPECT_EQ(edit->GetCaption(), "Moin\r\n ");
  EXPECT_EQ(edit->SelectionStart(), 6);
  EXPECT_EQ(edit->SelectionEnd(), 6);
  // Control characters other than tab, return and backspace are commands, not text; a lone
  // second half of a pair is dropped.
  const int before = parent.changes;
  edit->SendMessage(WM_CHAR, 0x03);
  edit->SendMessage(WM_CHAR, 0xDE00);
  EXPECT_EQ(edit->GetCaption(), "Moin\r\n ");
  EXPECT_EQ(parent.changes, before);
  Typed("\t");
  EXPECT_EQ(edit->GetCaption(), "Moin\r\n\t ");
  // Backspace at the start does nothing.
  edit->SetSelection(0, 0);
  Typed("\b");
  EXPECT_EQ(edit->GetCaption(), "Moin\r\n\t ");
}

TEST_F(RichEditTest, AValidatorsRefusalKeepsTextAndCaret) {
  edit->SetValidator(std::make_unique<TFilterValidator>("0-9"));
  Typed("12x3");
  EXPECT_EQ(edit->GetCaption(), "123");
  EXPECT_EQ(edit->SelectionStart(), 3);
  edit->SetSelection(1, 2);
  Typed("a");
  EXPECT_EQ(edit->GetCaption(), "123");
  EXPECT_EQ(edit->SelectionStart(), 1);
  EXPECT_EQ(edit->SelectionEnd(), 2);
  Typed("\b");
  EXPECT_EQ(edit->GetCaption(), "13");
  EXPECT_EQ(edit->SelectionStart(), 1);
}

TEST_F(RichEditTest, ZoomTakesFractionsBetweenOneSixtyFourthAnd64OrNone) {
  struct Case {
    WPARAM num;
    LPARAM den;
    LRESULT taken;
    int keptNum, keptDen;
  } cases[] = {
      {150, 100, TRUE, 150, 100}, {1, 64, TRUE, 1, 64},   {1, 65, FALSE, 1, 64},
      {64, 1, TRUE, 64, 1},       {65, 1, FALSE, 64, 1}, {0, 5, FALSE, 64, 1}, {0, 0, TRUE, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit->SendMessage(EM_SETZOOM, c.num, c.den), c.taken) << c.num << "/" << c.den;
    int n = -1, d = -1;
    edit->SendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&n), reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(n, c.keptNum) << c.num << "/" << c.den;
    EXPECT_EQ(d, c.keptDen) << c.num << "/" << c.den;
  }
}

}  // namespace
