// Typing into a text on the view: the caret's place on turned and rotated text, clicks to the
// caret, whole characters, line breaks, the limits, and what the end of editing leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designwin/TOnScreenEdit.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TRichEdit.h"
#include "label/TLabelEditorHooks.h"
#include "platform/servers/OutsideServers.h"
#include "platform/servers/RichTextEditorServer.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "tests/designwin/ViewFixture.h"

namespace {

class EditTest : public ViewTest {
 protected:
  // Starts editing a text through the view, as a click with the text tool does.
  TOnScreenEdit* Edit(TText* t) {
    view->Tool = ToolText;
    view->EvLButtonDown(MK_LBUTTON, At(t->Rect.left + 1, t->Rect.top + 1));
    view->EvLButtonUp(0, At(t->Rect.left + 1, t->Rect.top + 1));
    return EditorOn(label);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) view->EvChar(c, 1, 0);
  }
  void Key(UINT key) { view->EvKeyDown(key, 1, 0); }
  std::u16string Contents(TText* t) const { return t->Contents.Wide(); }
  // Draws a rich text with the rich-text tool at one spot, the keys held; the rich-text editor,
  // when it comes, is given the text (empty: closed without one) and counted.
  void DrawRichText(UINT keys, const std::u16string& typed, int* editorRuns = nullptr) {
    kadro::platform::RichTextEditorServer::SetAnswer([editorRuns, typed](std::u16string& rtf) {
      if (editorRuns) ++*editorRuns;
      rtf = typed;
      return !typed.empty();
    });
    const POINT press = At(2000, 1500);
    const POINT screen = view->ClientToScreen(press);
    kadro::platform::SetCursorPos(screen.x, screen.y);
    view->Tool = ToolRichText;
    view->EvLButtonDown(MK_LBUTTON | keys, press);
    view->EvLButtonUp(keys, press);
  }
};

TEST_F(EditTest, ClickWithTheTextToolOpensTheEditorAndTypingChangesTheText) {
  TText* t = Text(1000, 1000, u"abc");
  const uint32_t id = t->ID;
  TOnScreenEdit* e = Edit(t);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(view->Tool, ToolEditing);
  EXPECT_EQ(t->ViewState, ViewEditing);
  EXPECT_TRUE(kadro::platform::Caret().Visible());
  Key(VK_END);
  Type(u"d");
  EXPECT_EQ(Contents(t), u"abcd");
  EXPECT_EQ(e->CaretColumn(), 4);
  // A click outside ends the editing and keeps the text, one undo step away from "abc".
  view->EvLButtonDown(MK_LBUTTON, At(7000, 3500));
  view->EvLButtonUp(0, At(7000, 3500));
  EXPECT_FALSE(label->IsEditingInPlace());
  // The click only ended the editing: the text stays selected.
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_TRUE(t->IsSelected());
  EXPECT_EQ(Contents(t), u"abcd");
  EXPECT_FALSE(kadro::platform::Caret().Visible());
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  TObject* back = label->FindObjectById(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<TText*>(back)->Contents.Wide(), u"abc");
}

// Whatever writes or drops the label (a save, the label going) ends the editing through the label
// itself, keeping what was typed as a click elsewhere does.
TEST_F(EditTest, TheLabelEndsItsEditorKeepingWhatWasTyped) {
  TText* t = Text(1000, 1000, u"abc");
  const uint32_t id = t->ID;
  ASSERT_NE(Edit(t), nullptr);
  Key(VK_END);
  Type(u"d");
  label->CloseInPlaceEditor();
  EXPECT_FALSE(label->IsEditingInPlace());
  EXPECT_NE(view->Tool, ToolEditing) << "the view still takes keys and clicks as the editor's";
  EXPECT_EQ(Contents(t), u"abcd");
  EXPECT_NE(t->ViewState, ViewEditing);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  t = static_cast<TText*>(label->FindObjectById(id));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Contents(t), u"abc");
  // A second editor opened on the label ends the first.
  TText* u = Text(3000, 1000, u"xyz");
  label->OpenInPlaceEditor(std::make_unique<TOnScreenEdit>(label, u, false));
  EditorOn(label)->HandleKey(u'1', 1, true);
  label->OpenInPlaceEditor(std::make_unique<TOnScreenEdit>(label, t, false));
  EXPECT_NE(Contents(u).find(u'1'), std::u16string::npos);
  EXPECT_NE(u->ViewState, ViewEditing);
  EXPECT_EQ(EditorOn(label)->GetTextObject(), t);
  view->EndInPlaceEditing();
}

TEST_F(EditTest, EscapeGivesBackTheTextAsItWas) {
  TText* t = Text(1000, 1000, u"abc");
  Edit(t);
  Key(VK_HOME);
  Type(u"xy");
  EXPECT_EQ(Contents(t), u"xyabc");
  Key(VK_ESCAPE);
  EXPECT_FALSE(label->IsEditingInPlace());
  EXPECT_EQ(Contents(t), u"abc");
  EXPECT_TRUE(t->IsSelected());
}

TEST_F(EditTest, AnEmptiedTextLeavesThroughAnUndoStep) {
  TText* t = Text(1000, 1000, u"ab");
  const uint32_t id = t->ID;
  Edit(t);
  Key(VK_END);
  Type(u"\b\b");
  EXPECT_TRUE(t->Contents.IsEmpty());
  view->EndInPlaceEditing();
  EXPECT_EQ(label->FindObjectById(id), nullptr);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  TObject* back = label->FindObjectById(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<TText*>(back)->Contents.Wide(), u"ab");
}

TEST_F(EditTest, ANewTextLeftEmptyGoesWithoutTrace) {
  auto* t = new TText(label, label->NewObjectId(), 1000, 1000);
  const uint32_t id = t->ID;
  const bool couldUndo = label->CanUndo();
  label->OpenInPlaceEditor(std::make_unique<TOnScreenEdit>(label, t, true));
  EXPECT_NE(label->FindObjectById(id), nullptr);
  view->EndInPlaceEditing();
  EXPECT_EQ(label->FindObjectById(id), nullptr);
  EXPECT_EQ(label->CanUndo(), couldUndo);
}

TEST_F(EditTest, CharactersOutsideTheBasicPlaneAndAccentsAreSteppedAndDeletedWhole) {
  TText* t = Text(1000, 1000, u"é€𝄞");
  TOnScreenEdit* e = Edit(t);
  Key(VK_HOME);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(e->CaretColumn(), 2);
  Key(VK_RIGHT);
  EXPECT_EQ(e->CaretColumn(), 4);  // over the surrogate pair in one key
  Key(VK_LEFT);
  EXPECT_EQ(e->CaretColumn(), 2);
  Key(VK_DELETE);
  EXPECT_EQ(Contents(t), u"é€");
  // A pair typed as two units arrives whole; the narrow text stays UTF-8.
  Type(u"𝄞");
  EXPECT_EQ(Contents(t), u"é€𝄞");
  Type(u"\b");
  EXPECT_EQ(Contents(t), u"é€");
  EXPECT_EQ(t->Contents.Narrow(), "é€");
}

// A right-aligned line moves under the caret when a character goes or comes: the caret shows at
// the new place of its column, also when the column stays (Delete).
TEST_F(EditTest, TheCaretFollowsTheLineItsColumnStaysOnAfterADelete) {
  TText* t = Text(1000, 1000, u"abc\r\nwxyz");
  t->SetJustification(3);
  t->RecalcLayout();
  TOnScreenEdit* e = Edit(t);
  Key(VK_HOME);
  const auto shownAt = [&] {
    const POINT logical = e->CaretPoint(e->CaretLine(), e->CaretColumn(), nullptr);
    const POINT d = ToDevicePoint(label->ScreenScale, logical.x, logical.y);
    const POINT origin = label->GetOrigin();
    return POINT{d.x - origin.x, d.y - origin.y};
  };
  ASSERT_EQ(e->CaretColumn(), 0);
  const POINT before = kadro::platform::Caret().pos;
  ASSERT_EQ(before, shownAt());
  Key(VK_DELETE);
  ASSERT_EQ(Contents(t), u"bc\r\nwxyz");
  EXPECT_EQ(e->CaretColumn(), 0);
  EXPECT_GT(kadro::platform::Caret().pos.x, before.x) << "the caret stayed where the deleted letter was";
  EXPECT_EQ(kadro::platform::Caret().pos, shownAt());
  EXPECT_TRUE(kadro::platform::Caret().Visible());
  Type(u"a");
  EXPECT_EQ(kadro::platform::Caret().pos, shownAt());
  EXPECT_TRUE(kadro::platform::Caret().Visible());
}

TEST_F(EditTest, LineBreaksJoinWholeAndNextLineNeverReadsPastTheEnd) {
  TText* t = Text(1000, 1000, u"ab\r\ncd");
  TOnScreenEdit* e = Edit(t);
  ASSERT_EQ(e->LineCount(), 2);
  EXPECT_EQ(e->Line(0).SeparatorLength(), 2);
  Key(VK_DOWN);
  Key(VK_HOME);
  Type(u"\b");
  EXPECT_EQ(Contents(t), u"abcd");
  EXPECT_EQ(e->CaretLine(), 0);
  EXPECT_EQ(e->CaretColumn(), 2);
  Key(VK_RETURN);
  EXPECT_EQ(Contents(t), u"ab\r\ncd");
  EXPECT_EQ(e->CaretLine(), 1);
  EXPECT_EQ(e->CaretColumn(), 0);

  // A lone carriage return ends a line too, and its index counts one character.
  const TText& object = *t;
  const std::u16string lone = u"ab\rcd\r";
  TLine first(lone, 0, object, 0);
  EXPECT_EQ(first.Length(), 2);
  EXPECT_EQ(first.NextLine(), 3u);
  EXPECT_EQ(first.SeparatorLength(), 1);
  TLine last(lone, 3, object, 1);
  EXPECT_EQ(last.NextLine(), 6u);  // the end, not beyond it
  TLine empty(lone, 6, object, 2);
  EXPECT_TRUE(empty.IsLast());
  EXPECT_EQ(empty.Length(), 0);
}

TEST_F(EditTest, TextsStopAtTheirCharacterAndLineLimits) {
  TText* t = Text(1000, 1000, std::u16string(TOnScreenEdit::MaxChars, u'x'));
  Edit(t);
  Key(VK_END);
  Type(u"y");
  EXPECT_EQ(Contents(t).size(), static_cast<size_t>(TOnScreenEdit::MaxChars));
  view->EndInPlaceEditing();

  std::u16string lines;
  for (int i = 0; i < TOnScreenEdit::MaxLines - 1; ++i) lines += u"l\r\n";
  lines += u"l";
  TText* many = Text(1000, 2500, lines);
  TOnScreenEdit* e = Edit(many);
  ASSERT_EQ(e->LineCount(), TOnScreenEdit::MaxLines);
  Key(VK_RETURN);
  EXPECT_EQ(Contents(many), lines);
}

TEST_F(EditTest, EnterInASingleLineVariableTextIsRefused) {
  TText* t = Text(1000, 1000, u"ab");
  auto* e = new TOnScreenEdit(label, t, false);
  label->OpenInPlaceEditor(std::unique_ptr<TInPlaceEditor>(e));
  TVar variable(label);
  variable.MultiLine = false;
  t->Variable = &variable;
  EXPECT_EQ(e->HandleKey(VK_RETURN, 1, false), 3);
  EXPECT_EQ(Contents(t), u"ab");
  t->Variable = nullptr;
  view->EndInPlaceEditing();
}

TEST_F(EditTest, AVariablesTextKeepsToTheVariablesRulesWhileTyped) {
  TText* t = Text(1000, 1000, u"12");
  TFormat digits(1, "Numeric");
  digits.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  TVar variable(label);
  variable.Format = &digits;
  variable.MultiLine = true;
  variable.nLines = 2;
  variable.LineLength = 3;
  variable.BreakLines = true;
  t->Variable = &variable;
  auto* e = new TOnScreenEdit(label, t, false);
  label->OpenInPlaceEditor(std::unique_ptr<TInPlaceEditor>(e));
  Key(VK_END);
  Type(u"a");
  EXPECT_EQ(Contents(t), u"12") << "outside the format";
  Type(u"34");
  EXPECT_EQ(Contents(t), u"123\r\n4") << "the overlong line broke";
  EXPECT_EQ(e->CaretLine(), 1);
  EXPECT_EQ(e->CaretColumn(), 1);
  Type(u"56");
  EXPECT_EQ(Contents(t), u"123\r\n456");
  Type(u"7");
  EXPECT_EQ(Contents(t), u"123\r\n456") << "a third line is refused";
  t->Variable = nullptr;
  view->EndInPlaceEditing();
}

TEST_F(EditTest, CaretPointsFollowTheTurnOfTheText) {
  TText* t = Text(1000, 1000, u"abc");
  t->FontKind = TText::ScalablePrinterFont;
  TOnScreenEdit e(label, t, false);
  const RECT r = t->Rect;
  const int a = e.Line(0).XOf(0) + t->LineOffset[0];
  struct Case {
    int code;
    POINT expected;
  } cases[] = {
      {0, {r.left + a, r.top}},
      {1, {r.left, r.bottom - 1 - a}},
      {2, {r.right - 1 - a, r.bottom - 1}},
      {3, {r.right - 1, r.top + a}},
  };
  for (const Case& c : cases) {
    t->Rotation = c.code;
    int q = -1;
    EXPECT_EQ(e.CaretPoint(0, 0, &q), c.expected) << c.code;
    EXPECT_EQ(q, c.code);
  }
  // A text rotated by 30 degrees: the caret starts at the text's rotated start.
  t->FontKind = TText::WindowsFont;
  t->Rotation = 30;
  int q = -1;
  const POINT p = e.CaretPoint(0, 0, &q);
  EXPECT_EQ(q, 0);
  const long y = static_cast<long>(r.top + t->TextWidth * 0.5);
  EXPECT_EQ(p.x, static_cast<long>(r.left + a * std::cos(M_PI / 6)));
  EXPECT_EQ(p.y, static_cast<long>(y - a * 0.5));
  // A quarter turn draws the caret as a horizontal bar.
  t->FontKind = TText::ScalablePrinterFont;
  t->Rotation = 1;
  e.ShowCaret();
  EXPECT_GT(e.CaretSize().cx, e.CaretSize().cy);
}

TEST_F(EditTest, ClicksPlaceTheCaretOnTheNearestBoundary) {
  TText* t = Text(1000, 1000, u"abc\r\nde");
  TOnScreenEdit* e = Edit(t);
  const RECT r = t->Rect;
  EXPECT_EQ(e->PlaceCaretAt(POINT{r.left, r.top}), 1);
  EXPECT_EQ(e->CaretLine(), 0);
  EXPECT_EQ(e->CaretColumn(), 0);
  EXPECT_EQ(e->PlaceCaretAt(POINT{r.right - 1, r.top + 1}), 1);
  EXPECT_EQ(e->CaretColumn(), 3);
  // Below the last line but inside the object: the last line.
  EXPECT_EQ(e->PlaceCaretAt(POINT{r.left, r.bottom - 1}), 1);
  EXPECT_EQ(e->CaretLine(), 1);
  EXPECT_EQ(e->PlaceCaretAt(POINT{r.right + 10, r.top}), 2);
  EXPECT_EQ(e->EndResult(), 2);
}

TEST_F(EditTest, RightToLeftLinesStartAtTheirRightEnd) {
  TText* t = Text(1000, 1000, u"abc");
  TLine ltr(u"abc", 0, *t, 0);
  t->Font.lfCharSet = 177;
  TLine rtl(u"abc", 0, *t, 0);
  EXPECT_TRUE(rtl.IsRightToLeft());
  ASSERT_GT(ltr.XOf(3), ltr.XOf(0));
  EXPECT_EQ(rtl.XOf(0), ltr.XOf(3));
  EXPECT_EQ(rtl.XOf(3), ltr.XOf(0));
  EXPECT_EQ(rtl.ColumnAt(ltr.XOf(3)), 0);
}

TEST_F(EditTest, ZoomKeysTypeIntoTheTextInsteadOfZooming) {
  TText* t = Text(1000, 1000, u"1");
  Edit(t);
  Key(VK_END);
  const int zoom = label->Zoom;
  view->CmZoomIn();
  view->CmZoomOut();
  EXPECT_EQ(label->Zoom, zoom);
  EXPECT_EQ(Contents(t), u"1+-");
}

TEST_F(EditTest, ParagraphsAreTypedIntoARichEditControlOverThem) {
  auto* p = new TParagraph(label, label->NewObjectId(), 1000, 1000);
  label->AddObject(std::unique_ptr<TObject>(p), false);
  p->Rect = RECT{1000, 1000, 4000, 2500};
  p->SetContents(TKadroContents(std::string("ab")), -1, -1);
  const uint32_t id = p->ID;
  const POINT inside = At(2000, 1500);
  view->EvLButtonDblClk(0, inside);
  ASSERT_NE(view->RichEditor, nullptr);
  EXPECT_EQ(view->RichEditor->GetWindowText(), "ab");
  for (char c : std::string("cd")) view->RichEditor->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
  // A press inside the paragraph stays with the control; one outside closes it.
  view->EvLButtonDown(MK_LBUTTON, inside);
  view->EvLButtonUp(0, inside);
  ASSERT_NE(view->RichEditor, nullptr);
  view->EvLButtonDown(MK_LBUTTON, At(7000, 3500));
  view->EvLButtonUp(0, At(7000, 3500));
  EXPECT_EQ(view->RichEditor, nullptr);
  EXPECT_EQ(p->Contents.Narrow(), "abcd");
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(static_cast<TText*>(label->FindObjectById(id))->Contents.Narrow(), "ab");
}

TEST_F(EditTest, ANewParagraphIsTypedIntoOnceItsSizeIsDraggedOut) {
  // The program's hooks: the label hands the new paragraph to its view's editor.
  InstallInPlaceEditorHook();
  const POINT press = At(2000, 1500);
  const POINT screen = view->ClientToScreen(press);
  kadro::platform::SetCursorPos(screen.x, screen.y);
  view->Tool = ToolParagraph;
  view->EvLButtonDown(MK_LBUTTON, press);
  ASSERT_EQ(view->Tool, ToolSizing);
  view->EvLButtonUp(0, press);
  ASSERT_NE(view->RichEditor, nullptr);
  EXPECT_EQ(view->RichEditedObject->Kind, static_cast<uint32_t>(KindParagraph));
}

// A paragraph just drawn and left empty in its editor goes again without an undo step; one given
// words is a single insertion step that undo takes away and redo brings back with its words.
TEST_F(EditTest, ANewParagraphLeftEmptyGoesAndATypedOneIsOneInsertion) {
  InstallInPlaceEditorHook();
  const auto draw = [&](const std::string& typed) -> uint32_t {
    const POINT press = At(2000, 1500);
    const POINT screen = view->ClientToScreen(press);
    kadro::platform::SetCursorPos(screen.x, screen.y);
    view->Tool = ToolParagraph;
    view->EvLButtonDown(MK_LBUTTON, press);
    view->EvLButtonUp(0, press);
    EXPECT_NE(view->RichEditor, nullptr);
    if (view->RichEditor == nullptr) return 0;
    const TObject* drawn = view->RichEditedObject;
    const uint32_t id = drawn->ID;
    for (char c : typed) view->RichEditor->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    const POINT outside = At(drawn->Rect.right + 800, drawn->Rect.bottom + 800);
    view->EvLButtonDown(MK_LBUTTON, outside);
    view->EvLButtonUp(0, outside);
    EXPECT_EQ(view->RichEditor, nullptr);
    return id;
  };
  const bool couldUndo = label->CanUndo();
  const uint32_t empty = draw("");
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(label->FindObjectById(empty), nullptr);
  EXPECT_TRUE(label->GetObjects().Empty());
  EXPECT_EQ(label->CanUndo(), couldUndo);

  const uint32_t typed = draw("hi");
  ASSERT_NE(typed, 0u);
  auto* p = static_cast<TText*>(label->FindObjectById(typed));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Contents.Narrow(), "hi");
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_EQ(label->FindObjectById(typed), nullptr);
  EXPECT_EQ(label->CanUndo(), couldUndo);
  ASSERT_TRUE(label->Redo(nullptr));
  p = static_cast<TText*>(label->FindObjectById(typed));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Contents.Narrow(), "hi");
}

// A rich text drawn and given nothing leaves no undo step behind it (undo would bring back an
// empty box) and the label unchanged; one given its text is a single insertion.
TEST_F(EditTest, ANewRichTextLeftEmptyLeavesNoUndoStepAndAFilledOneIsOneInsertion) {
  using kadro::platform::RichTextEditorServer;
  kadro::platform::RegisterOutsideServers();
  const auto draw = [&](std::u16string typed) { DrawRichText(0, typed); };
  const bool couldUndo = label->CanUndo();
  // Nor does it leave the label marked changed.
  doc->SetDirty(false);
  draw(u"");
  EXPECT_TRUE(label->GetObjects().Empty());
  EXPECT_EQ(label->CanUndo(), couldUndo);
  EXPECT_FALSE(doc->IsDirty());
  draw(u"{\\rtf1 words}");
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_TRUE(label->GetObjects().Empty());
  EXPECT_EQ(label->CanUndo(), couldUndo);
  ASSERT_TRUE(label->Redo(nullptr));
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_EQ(static_cast<TText*>(label->GetObjects()[0])->Contents.Narrow(), "{\\rtf1 words}");
}

// A rich text just drawn takes its first text in the rich-text editor, or with Ctrl in the text
// wizard; left empty it goes again. Its properties open the editor again for its own words.
TEST_F(EditTest, ANewRichTextTakesItsFirstTextInTheEditorAndGoesWhenLeftEmpty) {
  using kadro::platform::RichTextEditorServer;
  kadro::platform::RegisterOutsideServers();
  const TLabelEditorHooks saved = LabelEditorHooks();
  int wizardRuns = 0, editorRuns = 0;
  TLabelEditorHooks hooks = saved;
  hooks.TextWizard = [&](TLabel&, TObject& o, bool) {
    ++wizardRuns;
    o.SetContents(TKadroContents("{\\rtf1 from the wizard}"), -1, -1);
    return 1;
  };
  SetLabelEditorHooks(hooks);
  const auto draw = [&](UINT keys, std::u16string typed) { DrawRichText(keys, typed, &editorRuns); };
  const struct {
    UINT keys;
    std::u16string typed;
    size_t objects;
    int editors, wizards;
    std::string contents;
  } cases[] = {
      {0, u"{\\rtf1 first}", 1, 1, 0, "{\\rtf1 first}"},
      {0, u"", 1, 2, 0, ""},  // left empty: gone again
      {MK_CONTROL, u"{\\rtf1 unused}", 2, 2, 1, "{\\rtf1 from the wizard}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    draw(c.keys, c.typed);
    EXPECT_EQ(label->GetObjects().Size(), c.objects);
    EXPECT_EQ(editorRuns, c.editors);
    EXPECT_EQ(wizardRuns, c.wizards);
    if (c.contents.empty()) continue;
    auto* rich = dynamic_cast<TRTFText*>(label->GetObjects()[c.objects - 1]);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->Contents.Narrow(), c.contents);
  }

  // The properties of a rich text of its own words: the editor, not the wizard.
  auto* first = dynamic_cast<TRTFText*>(label->GetObjects()[0]);
  ASSERT_NE(first, nullptr);
  label->DeselectAll();
  label->SetObjectSelected(first, true);
  RichTextEditorServer::SetAnswer([](std::u16string& rtf) {
    rtf = u"{\\rtf1 again}";
    return true;
  });
  label->EditObjectProperties(POINT{}, true, false, nullptr);
  EXPECT_EQ(first->Contents.Narrow(), "{\\rtf1 again}");
  EXPECT_EQ(wizardRuns, 1);
  RichTextEditorServer::SetAnswer(nullptr);
  SetLabelEditorHooks(saved);
}

// A rich text whose words overflow its box says so on the status bar as soon as its editor
// closes, whether it was just drawn or edited again, not only when it is selected anew.
TEST_F(EditTest, ARichTextThatOverflowsWarnsOnTheStatusBarAsItsEditorCloses) {
  using kadro::platform::RichTextEditorServer;
  kadro::platform::RegisterOutsideServers();
  const TLabelEditorHooks saved = LabelEditorHooks();
  TLabelEditorHooks hooks = saved;
  std::string status;
  hooks.SelectionStatusShown = [&](TLabel&, const std::string& text) { status = text; };
  SetLabelEditorHooks(hooks);
  const std::string warning = LoadResString(15037);
  ASSERT_FALSE(warning.empty());
  std::u16string longWords = u"{\\rtf1\\fs96 ";
  for (int i = 0; i < 60; ++i) longWords += u"overflowing words ";
  longWords += u"}";
  DrawRichText(0, longWords);
  ASSERT_EQ(label->GetObjects().Size(), 1u);
  EXPECT_NE(status.find(warning), std::string::npos) << status;

  // Edited again to words that fit: the warning goes at once; overflowing again, it comes back.
  auto* rich = dynamic_cast<TRTFText*>(label->GetObjects()[0]);
  ASSERT_NE(rich, nullptr);
  for (const auto& [words, warns] : {std::pair{std::u16string(u"{\\rtf1 ok}"), false}, std::pair{longWords, true}}) {
    RichTextEditorServer::SetAnswer([&words](std::u16string& rtf) {
      rtf = words;
      return true;
    });
    status = "-";
    label->DeselectAll();
    label->SetObjectSelected(rich, true);
    label->EditObjectProperties(POINT{}, true, false, nullptr);
    EXPECT_NE(status, "-");
    EXPECT_EQ(status.find(warning) != std::string::npos, warns) << status;
  }
  RichTextEditorServer::SetAnswer(nullptr);
  SetLabelEditorHooks(saved);
}

}  // namespace
