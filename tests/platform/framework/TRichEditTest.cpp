// The framework's rich-edit control: typed characters from the queue edit the text at the caret
// in UTF-16 units and tell the parent; the zoom message keeps its bounds; character and paragraph
// formats are set and read back over the selection, and a moved selection is told to the parent.
#include "platform/framework/TRichEdit.h"

#include <map>
#include <set>
#include <string>

#include "platform/gdi/TDC.h"

#include "tests/platform/framework/FrameworkFixture.h"

namespace {

using kadro::platform::PostChars;
using kadro::platform::SetKeyState;

class TChangeCounter : public TWindow {
 public:
  TChangeCounter() : TWindow(nullptr, "parent") {}
  void EvCommand(UINT id, HWND, UINT code) override {
    if (id == 7 && code == EN_CHANGE) ++changes;
    if (id == 7 && code == EN_SELCHANGE) ++selChanges;
  }
  int changes = 0;
  int selChanges = 0;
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

CHARFORMAT Read(TRichEdit& edit, WPARAM which = SCF_SELECTION) {
  CHARFORMAT cf;
  edit.SendMessage(EM_GETCHARFORMAT, which, reinterpret_cast<LPARAM>(&cf));
  return cf;
}

void Set(TRichEdit& edit, DWORD mask, DWORD effects, const char* face = "", LONG twips = 0, BYTE charSet = 0) {
  CHARFORMAT cf;
  cf.dwMask = mask;
  cf.dwEffects = effects;
  cf.yHeight = twips;
  cf.bCharSet = charSet;
  std::snprintf(cf.szFaceName, LF_FACESIZE, "%s", face);
  ASSERT_EQ(edit.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), TRUE);
}

TEST_F(RichEditTest, CharacterFormatsFollowTheSelectionAndTheTyping) {
  CHARFORMAT all;
  all.dwMask = CFM_FACE | CFM_SIZE;
  std::snprintf(all.szFaceName, LF_FACESIZE, "DejaVu Sans");
  all.yHeight = 240;
  edit->SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&all));
  Typed("abcdef");
  edit->SetSelection(1, 3);
  Set(*edit, CFM_BOLD | CFM_FACE | CFM_CHARSET, CFE_BOLD, "Liberation Serif", 0, 204);

  CHARFORMAT cf = Read(*edit);
  EXPECT_EQ(cf.dwMask & (CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_CHARSET), CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_CHARSET);
  EXPECT_EQ(cf.dwEffects & CFE_BOLD, CFE_BOLD);
  EXPECT_STREQ(cf.szFaceName, "Liberation Serif");
  EXPECT_EQ(cf.bCharSet, 204);
  EXPECT_EQ(cf.yHeight, 240) << "a member the mask left out stays";

  // Over the whole text the face and the bold state are mixed; the size is not.
  edit->SetSelection(0, -1);
  cf = Read(*edit);
  EXPECT_EQ(cf.dwMask & CFM_BOLD, 0u);
  EXPECT_EQ(cf.dwMask & CFM_FACE, 0u);
  EXPECT_EQ(cf.dwMask & CFM_SIZE, CFM_SIZE);
  EXPECT_EQ(cf.dwMask & CFM_ITALIC, CFM_ITALIC);

  // Typing after a bold character goes on in bold; a format set at the caret waits for the next
  // character, and a refused character takes no format with it.
  edit->SetSelection(3, 3);
  Typed("X");
  edit->SetSelection(3, 4);
  EXPECT_EQ(Read(*edit).dwEffects & CFE_BOLD, CFE_BOLD);
  edit->SetSelection(6, 6);
  Set(*edit, CFM_ITALIC | CFM_SIZE, CFE_ITALIC, "", 400);
  EXPECT_EQ(Read(*edit).yHeight, 400) << "the caret reads what it will type";
  Typed("YZ");
  EXPECT_EQ(edit->GetCaption(), "abcXdeYZf");
  edit->SetSelection(6, 8);
  cf = Read(*edit);
  EXPECT_EQ(cf.dwEffects & CFE_ITALIC, CFE_ITALIC);
  EXPECT_EQ(cf.yHeight, 400);
  edit->SetSelection(8, 9);
  EXPECT_EQ(Read(*edit).yHeight, 240) << "the character after the caret kept its format";

  edit->SetValidator(std::make_unique<TFilterValidator>("a-f"));
  edit->SetSelection(0, 1);
  Typed("!");
  edit->SetSelection(0, 1);
  EXPECT_EQ(Read(*edit).dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(edit->GetCaption(), "abcXdeYZf");

  // The default format is its own; a record of the wrong size is refused.
  EXPECT_STREQ(Read(*edit, SCF_DEFAULT).szFaceName, "DejaVu Sans");
  CHARFORMAT wrong;
  wrong.cbSize = 4;
  EXPECT_EQ(edit->SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&wrong)), FALSE);
  EXPECT_EQ(edit->SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&wrong)), 0);
}

TEST_F(RichEditTest, ParagraphAlignmentCoversTheParagraphsTheSelectionTouches) {
  Typed("one\rtwo\rthree");
  auto align = [&](WORD alignment) {
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = alignment;
    return edit->SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  };
  auto read = [&](int from, int to) {
    edit->SetSelection(from, to);
    PARAFORMAT pf;
    edit->SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    return (pf.dwMask & PFM_ALIGNMENT) != 0 ? static_cast<int>(pf.wAlignment) : -1;
  };
  edit->SetSelection(6, 6);  // inside "two"
  EXPECT_EQ(align(PFA_CENTER), TRUE);
  EXPECT_EQ(align(7), FALSE) << "no such alignment";
  struct Case {
    int from, to, alignment;
  } cases[] = {
      {0, 0, PFA_LEFT}, {5, 8, PFA_CENTER}, {5, 10, PFA_CENTER} /* ends right after the break */,
      {0, 6, -1},       {10, 15, PFA_LEFT},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.from, c.to), c.alignment) << c.from << ".." << c.to;
  // Typing in the centred paragraph, and a new paragraph from it, stay centred.
  edit->SetSelection(8, 8);
  Typed("\rX");
  EXPECT_EQ(edit->GetCaption(), "one\r\ntwo\r\nX\r\nthree");
  EXPECT_EQ(read(10, 11), PFA_CENTER);
  EXPECT_EQ(read(13, 13), PFA_LEFT);
}

TEST_F(RichEditTest, AMovedSelectionIsToldToTheParentOnlyWhenAsked) {
  Typed("abc");
  edit->SetSelection(0, 1);
  EXPECT_EQ(parent.selChanges, 0) << "no event mask yet";
  EXPECT_EQ(edit->SendMessage(EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_CHANGE), 0);
  EXPECT_EQ(edit->SendMessage(EM_GETEVENTMASK), static_cast<LRESULT>(ENM_SELCHANGE | ENM_CHANGE));
  CHARRANGE range{1, 3};
  edit->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(parent.selChanges, 1);
  edit->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(parent.selChanges, 1) << "the same selection is no change";
  CHARRANGE read;
  edit->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(read.cpMin, 1);
  EXPECT_EQ(read.cpMax, 3);
  Typed("Z");  // the caret moves with the typing
  EXPECT_EQ(parent.selChanges, 2);
  EXPECT_EQ(edit->GetCaption(), "aZ");
}

}  // namespace

namespace {

// What the control shows breaks at spaces to its width, as the object it edits will break the
// words: every word shown once, in order, and none past the right edge that fits on a line of
// its own.
TEST_F(RichEditTest, TheTextBreaksAtSpacesToTheControlsWidth) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  Typed(words);
  TRecordingDC dc;
  edit->Paint(dc, true, RECT{0, 0, 200, 40});
  std::map<int, std::string> lines;  // by the line's top
  for (const TDCCall& call : dc.CallsNamed("ExtTextOut")) {
    const size_t comma = call.args.find(','), quote = call.args.find('"'), last = call.args.rfind('"');
    ASSERT_TRUE(comma != std::string::npos && quote != std::string::npos && last > quote) << call.args;
    lines[std::stoi(call.args.substr(comma + 1))] += call.args.substr(quote + 1, last - quote - 1);
  }
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const auto& [top, line] : lines) {
    (void)top;
    // Each line starts at a word and ends after a space or at the text's end.
    EXPECT_NE(line.front(), ' ') << line;
    joined += line;
    if (joined.size() < words.size()) {
      EXPECT_EQ(line.back(), ' ') << line;
    }
  }
  EXPECT_EQ(joined, words);
  // A single word wider than the control still shows, on its own line, broken where it must.
  edit->SetSelection(0, -1);
  Typed(std::string(80, 'w'));
  dc.ClearCalls();
  edit->Paint(dc, true, RECT{0, 0, 200, 40});
  std::string all;
  std::set<std::string> tops;
  for (const TDCCall& call : dc.CallsNamed("ExtTextOut")) {
    const size_t comma = call.args.find(','), quote = call.args.find('"'), last = call.args.rfind('"');
    tops.insert(call.args.substr(comma + 1, call.args.find(' ') - comma - 1));
    all += call.args.substr(quote + 1, last - quote - 1);
  }
  EXPECT_EQ(all, std::string(80, 'w'));
  EXPECT_GE(tops.size(), 2u);
}

}  // namespace
