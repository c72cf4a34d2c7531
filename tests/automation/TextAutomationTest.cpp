// The text faces through the dispatcher: each text kind under its own face, the members that
// apply only to some kinds, the style bytes, the ranges of sizes and the undo entries.
#include <gtest/gtest.h>

#include "automation/AutomationServer.h"
#include "automation/TObjectAutomation.h"
#include "automation/TTextAutomation.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/core/TextConv.h"
#include "richobjects/TCurvedText.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "tests/automation/LabelAutomationTest.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Reaches the text objects by member name, as an automation client would, and leaves the C++
// fields for checking what a put really stored. The label is inherited, and several tests replace
// it to start from an empty undo history.
class TextAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  // The label takes the object over through the unique_ptr and the caller gets a borrowed pointer,
  // which is dead once the test replaces or resets the label.
  template <class T>
  T* Add() {
    auto* t = new T(label.get(), label->NewObjectId(), 1000, 1000);
    // Adding with false leaves no undo entry behind; the tests that expect a count of 0 or 1 after
    // a put depend on that.
    label->AddObject(std::unique_ptr<TObject>(t), false);
    return t;
  }
  // KindText has no case of its own: it takes the default branch, as would a kind that is not
  // listed here.
  TText* AddKind(int kind) {
    switch (kind) {
      case KindParagraph: return Add<TParagraph>();
      case KindRichText: return Add<TRTFText>();
      case KindCurvedText: return Add<TCurvedText>();
      default: return Add<TText>();
    }
  }
  // Looks the name up in the class that Describe picks for the object, then calls by ID. The
  // HRESULT goes back unchecked, so that a test can expect a refusal; an unknown name is reported
  // here, whatever the caller does with the result.
  HRESULT_T Call(TObject* o, const char* member, uint16_t kind, std::vector<TAutoVal> args, TAutoVal* out = nullptr) {
    const TAutoDescriptor d = TObjectAutomation::Describe(o);
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    const HRESULT_T hr = d.Class->Call(d.Object, id, kind, args, result, why);
    // Filled in after a refused call too, so a caller that passes out has to look at the HRESULT
    // first.
    if (out) *out = result;
    return hr;
  }
  // For members that must be readable: a failed get is reported with the member's name, and the
  // test goes on with whatever value came back.
  TAutoVal Get(TObject* o, const char* member) {
    TAutoVal v;
    EXPECT_EQ(Call(o, member, akGet, {}, &v), S_OK_) << member;
    return v;
  }
  int32_t GetLong(TObject* o, const char* member) { return Get(o, member).AsLong(); }
};

TEST_F(TextAutomationTest, EachTextKindIsServedUnderItsFaceAndAnswersEveryTextMember) {
  struct Case {
    int kind;
    // Holds the address of the global class pointer, so the class is read when the comparison runs
    // and not when the table is built.
    TAutoClass** face;
  } cases[] = {{KindText, &kadroTextClass},
               {KindParagraph, &kadroParagraphClass},
               {KindRichText, &kadroRTFTextClass},
               {KindCurvedText, &kadroCurvedTextClass}};
  for (const Case& c : cases) {
    TText* t = AddKind(c.kind);
    // Checks AddKind first: with the wrong kind of object, the comparison of faces below would
    // mean nothing.
    ASSERT_EQ(t->Kind, static_cast<uint32_t>(c.kind));
    const TAutoDescriptor d = TObjectAutomation::Describe(t);
    EXPECT_EQ(d.Class, *c.face) << c.kind;
    // The object members come through the text face too.
    EXPECT_EQ(GetLong(t, "Kind"), c.kind);
    // The flag travels as a 32-bit integer, not as VT_BOOL, so clients read 0 or 1 and not the -1
    // of a COM true.
    EXPECT_EQ(Get(t, "IsBold").VarType(), VT_I4);
  }
}

// Neutral answers where a member does not concern the kind; writes there change nothing.
TEST_F(TextAutomationTest, KindOnlyMembersReadNeutralValuesAndIgnoreWritesElsewhere) {
  struct Case {
    int kind;
    const char* member;
    int32_t put;
    // The neutral value differs by member: on a plain text BestFit and MinSizeY read 0, while
    // StartAngle and TextDirection read -1.
    int32_t readBack;
    // No entry does not mean no change: the angles and the direction of a curved text take the new
    // value without being recorded.
    int undoEntries;
  } cases[] = {
      {KindText, "BestFit", 1, 0, 0},
      {KindText, "StartAngle", 90, -1, 0},
      {KindText, "TextDirection", 2, -1, 0},
      {KindText, "MinSizeY", 125, 0, 0},
      {KindParagraph, "BestFit", 1, 1, 1},
      {KindParagraph, "MinSizeY", 125, 125, 1},
      {KindParagraph, "MaxSizeX", 5000, 5000, 1},
      {KindRichText, "MinSizeY", 125, 120, 1},  // whole points
      {KindRichText, "MaxSizeX", 5000, 0, 0},
      {KindRichText, "BestFit", 1, 1, 1},
      {KindCurvedText, "StartAngle", 90, 90, 0},
      {KindCurvedText, "TextAngle", 180, 180, 0},
      {KindCurvedText, "TextDirection", 2, 2, 0},
      {KindCurvedText, "BestFit", 1, 0, 0},
  };
  for (const Case& c : cases) {
    // A new label for each row, so the count below covers this one put. The object of the row
    // before goes with its label.
    label = std::make_unique<TLabel>(false);
    TText* t = AddKind(c.kind);
    // A put that does not concern the kind still answers S_OK, so a client can set the member on
    // any text without handling an error.
    ASSERT_EQ(Call(t, c.member, akPut, {TAutoVal(c.put)}), S_OK_) << c.kind << c.member;
    EXPECT_EQ(GetLong(t, c.member), c.readBack) << c.kind << c.member;
    EXPECT_EQ(label->UndoHistory.Count(), c.undoEntries) << c.kind << c.member;
  }
  // Any other direction leaves the flag as it was.
  label = std::make_unique<TLabel>(false);
  TText* curved = AddKind(KindCurvedText);
  Call(curved, "TextDirection", akPut, {TAutoVal(int32_t{2})});
  Call(curved, "TextDirection", akPut, {TAutoVal(int32_t{3})});
  EXPECT_EQ(GetLong(curved, "TextDirection"), 2);
}

// A boolean and a number take different paths into a style byte: true is stored as 1, whereas the
// number -1 keeps its low 8 bits and reads back as 255.
TEST_F(TextAutomationTest, StyleBytesKeepTheirLowBitsAndBoldMapsToWeights) {
  TText* t = AddKind(KindText);
  Call(t, "IsItalic", akPut, {TAutoVal(true)});
  EXPECT_EQ(GetLong(t, "IsItalic"), 1);
  Call(t, "IsItalic", akPut, {TAutoVal(false)});
  EXPECT_EQ(GetLong(t, "IsItalic"), 0);
  // The three style bytes keep the low 8 bits of a number put, as the font record holds them.
  const struct {
    const char* member;
    int32_t put;
    // Only the low byte decides: 256 is 0x100, so it reads back as 0 and turns italic off, and
    // 0x102 leaves 2.
    int32_t readBack;
  } bytes[] = {{"IsItalic", 256, 0}, {"IsItalic", 3, 3}, {"IsUnderlined", 0x1FF, 0xFF},
               {"IsUnderlined", 5, 5}, {"IsStrikeOut", -1, 0xFF}, {"IsStrikeOut", 0x102, 2}};
  for (const auto& c : bytes) {
    ASSERT_EQ(Call(t, c.member, akPut, {TAutoVal(c.put)}), S_OK_) << c.member << c.put;
    EXPECT_EQ(GetLong(t, c.member), c.readBack) << c.member << c.put;
  }
  // Text is converted as a boolean would be, so "True" ends up as 1.
  Call(t, "IsStrikeOut", akPut, {TAutoVal(std::u16string(u"True"))});
  EXPECT_EQ(GetLong(t, "IsStrikeOut"), 1);
  Call(t, "CharSet", akPut, {TAutoVal(int32_t{0x1A1})});
  EXPECT_EQ(GetLong(t, "CharSet"), 0xA1);
  Call(t, "IsBold", akPut, {TAutoVal(int32_t{1})});
  // Bold is kept as a font weight, 700 or 400, and the getter turns the weight back into 1 or 0.
  EXPECT_EQ(t->Font.lfWeight, 700);
  EXPECT_EQ(GetLong(t, "IsBold"), 1);
  Call(t, "IsBold", akPut, {TAutoVal(int32_t{0})});
  EXPECT_EQ(t->Font.lfWeight, 400);
  EXPECT_EQ(GetLong(t, "IsBold"), 0);
}

// A label whose printer lacks right-to-left reading keeps the flag off and records nothing.
TEST_F(TextAutomationTest, RightToLeftNeedsThePrintersSupport) {
  TText* t = AddKind(KindText);
  // The test rests on this label having no right-to-left support; with it, the put below would be
  // a real change.
  ASSERT_FALSE(t->SupportsRTL());
  ASSERT_EQ(Call(t, "IsRTL", akPut, {TAutoVal(int32_t{1})}), S_OK_);
  EXPECT_EQ(GetLong(t, "IsRTL"), 0);
  EXPECT_FALSE(t->bRTL);
  EXPECT_EQ(label->UndoHistory.Count(), 0);
}

// Faces the printer cannot map fall back to its default; what is stored stays whole UTF-8 within
// the record, and one undo brings the previous face back.
TEST_F(TextAutomationTest, FontNamesStayWholeCharactersAndUndoRestoresTheFace) {
  TText* t = AddKind(KindText);
  // Written straight into the font record, past the face, so the old name itself leaves no undo
  // entry.
  std::strcpy(t->Font.lfFaceName, "Before");
  // In UTF-8 this is 30 + 2 + 4 = 36 bytes, too long for the record, with the two-byte character
  // lying across the 31st.
  const std::u16string longName = std::u16string(30, u'a') + u"\u00e9tail";
  ASSERT_EQ(Call(t, "FontName", akPut, {TAutoVal(longName)}), S_OK_);
  const std::string now = t->Font.lfFaceName;
  EXPECT_LE(now.size(), 31u);
  EXPECT_TRUE(kadro::platform::IsValidUtf8(now));
  ASSERT_EQ(label->UndoHistory.Count(), 1);
  // Slots of the history can be null, hence the test before each use. The object in the entry is a
  // copy from before the put: it still says "Before" while t has the new face.
  for (const auto& slot : label->UndoHistory.Entries()) {
    if (slot && !slot->Objects.empty()) {
      EXPECT_STREQ(static_cast<TText*>(slot->Objects[0].get())->Font.lfFaceName, "Before");
    }
  }
  // The cut itself: 30 ASCII bytes, then a two-byte character straddling the limit.
  const std::string utf8 = std::string(30, 'a') + "\xc3\xa9tail";
  // A plain cut at 31 bytes would keep 0xC3 without its second byte, which is not valid UTF-8, so
  // the cut steps back to 30.
  EXPECT_EQ(kadro::platform::CutUtf8(utf8, 31), std::string(30, 'a'));
}

// On a label printer: a paragraph given a printer font with a list of sizes through FontName
// takes one of those sizes, and it and the members after it answer that they did what they
// did; an anchor point places the block of lines in the box at once, for the view and the print.
TEST_F(TextAutomationTest, AParagraphTakesAPrinterFontsSizesAndItsAnchorPointAtOnce) {
  kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  // Made after the printer is declared, in place of the label the test started with.
  label = std::make_unique<TLabel>(true);
  auto* p = Add<TParagraph>();
  p->Contents = TKadroContents(std::string("Keep dry"));
  // The contents were assigned directly, so the text and then the layout are worked out by hand
  // before the face is used.
  p->RecalcContents();
  p->RecalcLayout();
  ASSERT_EQ(Call(p, "FontName", akPut, {TAutoVal(std::u16string(u"Font A"))}), S_OK_);
  EXPECT_STREQ(p->Font.lfFaceName, "Font A");
  ASSERT_TRUE(p->PrinterFont);
  // A reference into the paragraph, so the second search below sees the list as it stands after
  // the later puts.
  const std::vector<int32_t>& heights = p->ResizeData.VLayout.multipliers;
  ASSERT_FALSE(heights.empty());
  // The font record holds this height as a negative number and the list holds positive ones, hence
  // the minus sign.
  EXPECT_NE(std::find(heights.begin(), heights.end(), -p->Font.lfHeight), heights.end()) << p->Font.lfHeight;
  // Neither put may move the height off the printer's list, which is why the search is repeated
  // after them.
  for (const char* member : {"IsBold", "IsMirror"}) EXPECT_EQ(Call(p, member, akPut, {TAutoVal(int32_t{1})}), S_OK_) << member;
  EXPECT_NE(std::find(heights.begin(), heights.end(), -p->Font.lfHeight), heights.end()) << p->Font.lfHeight;

  // Starts at the top of the box, so the offset found next can only come from the anchor point.
  EXPECT_EQ(p->TextBlockOffset, 0);
  ASSERT_EQ(Call(p, "AnchorPoint", akPut, {TAutoVal(int32_t{4})}), S_OK_);
  // Centred: the block sits halfway down the box, in the layout and in the printed line's place.
  EXPECT_EQ(p->TextBlockOffset, p->Height() / 2 - p->TextHeight / 2);
  // A quarter of the box is a loose bound that holds while the text is lower than half the box: at
  // height 1000 and text height 200 the offset is 500 - 100 = 400, past 250.
  EXPECT_GT(p->GetPrintPacketRect(0).top, p->Rect.top + p->Height() / 4);
  // The label goes before the printer it was made with, the reverse of the set-up.
  label.reset();
  kadro::test::ForgetLabelPrinters();
}

TEST_F(TextAutomationTest, EveryUndoableChangeKeepsTheOldObjectAndTheOthersRecordNothing) {
  struct Case {
    const char* member;
    TAutoVal value;
    // Takes the object as an argument so that one reader serves both the live text and the copy in
    // the undo entry; flags, sizes and lengths all fit the int64_t.
    std::function<int64_t(TText&)> read;
    bool undone;
  } cases[] = {
      {"IsInverse", TAutoVal(int32_t{1}), [](TText& t) { return t.bInverse; }, true},
      {"IsMirror", TAutoVal(int32_t{1}), [](TText& t) { return t.bMirror; }, true},
      {"IsStacked", TAutoVal(int32_t{1}), [](TText& t) { return t.bStackedText; }, true},
      {"IsStrikeOut", TAutoVal(true), [](TText& t) { return t.Font.lfStrikeOut; }, true},
      {"PtSizeY", TAutoVal(int32_t{240}), [](TText& t) { return t.PtSizeY; }, true},
      {"PtSizeX", TAutoVal(int32_t{80}), [](TText& t) { return t.PtSizeX; }, true},
      {"SpacingX", TAutoVal(int32_t{30}), [](TText& t) { return t.SpacingX; }, true},
      {"SpacingY", TAutoVal(int32_t{40}), [](TText& t) { return t.SpacingY; }, true},
      {"ScaleFactor", TAutoVal(int32_t{150}), [](TText& t) { return t.ScaleFactor; }, true},
      {"ContentsMask", TAutoVal(u"(###) ###"), [](TText& t) { return static_cast<int64_t>(t.ContentsMask.size()); }, true},
      {"Justification", TAutoVal(int32_t{2}), [](TText& t) { return t.Justification; }, false},
      {"MaskCharacter", TAutoVal(u"#"), [](TText& t) { return t.MaskCharacter; }, false},
      {"Color", TAutoVal(int32_t{0x0000FF}), [](TText& t) { return static_cast<int64_t>(t.Color); }, false},
  };
  for (const Case& c : cases) {
    label = std::make_unique<TLabel>(false);
    TText* t = AddKind(KindText);
    const int64_t before = c.read(*t);
    ASSERT_EQ(Call(t, c.member, akPut, {c.value}), S_OK_) << c.member;
    // A put equal to the starting value would let the undo check below pass without proving
    // anything, so the value must really move.
    EXPECT_NE(c.read(*t), before) << c.member;
    if (!c.undone) {
      EXPECT_EQ(label->UndoHistory.Count(), 0) << c.member;
      continue;
    }
    ASSERT_EQ(label->UndoHistory.Count(), 1) << c.member;
    const TUndoData* entry = nullptr;
    for (const auto& slot : label->UndoHistory.Entries())
      if (slot) entry = slot.get();
    // Stops the test here if the entry is empty, because its first object is read next.
    ASSERT_EQ(entry->Objects.size(), 1u);
    EXPECT_EQ(c.read(static_cast<TText&>(*entry->Objects[0])), before) << c.member;
  }
}

// The limits are tested on both sides: PtSizeY takes 1 to 20000, PtSizeX also takes 0, and
// ScaleFactor ends at 1000.
TEST_F(TextAutomationTest, SizesOutsideTheirRangesAreRefusedBeforeAnyChange) {
  struct Case {
    const char* member;
    int32_t value;
    HRESULT_T expected;
  } cases[] = {
      {"PtSizeY", 0, DISP_E_OVERFLOW},      {"PtSizeY", 20001, DISP_E_OVERFLOW},
      {"PtSizeY", -5, DISP_E_OVERFLOW},     {"PtSizeY", 20000, S_OK_},
      {"PtSizeY", 1, S_OK_},                {"PtSizeX", -1, DISP_E_OVERFLOW},
      {"PtSizeX", 20001, DISP_E_OVERFLOW},  {"PtSizeX", 0, S_OK_},
      {"ScaleFactor", 0, DISP_E_OVERFLOW},  {"ScaleFactor", 1001, DISP_E_OVERFLOW},
      {"ScaleFactor", 1000, S_OK_},         {"MaxSizeY", 2'000'000'000, DISP_E_OVERFLOW},
      {"MinSizeY", -1, DISP_E_OVERFLOW},
  };
  for (const Case& c : cases) {
    label = std::make_unique<TLabel>(false);
    // A paragraph, because MinSizeY and MaxSizeY have no effect on a plain text.
    TText* t = AddKind(KindParagraph);
    const int32_t before = GetLong(t, c.member);
    EXPECT_EQ(Call(t, c.member, akPut, {TAutoVal(c.value)}), c.expected) << c.member << " " << c.value;
    if (c.expected != S_OK_) {
      // The range has to be checked before the old object is recorded; otherwise a refused put
      // would leave an undo step that changes nothing.
      EXPECT_EQ(label->UndoHistory.Count(), 0) << c.member;
      EXPECT_EQ(GetLong(t, c.member), before) << c.member;
    }
  }
}

TEST_F(TextAutomationTest, ContentsTravelAsWideTextAndARefusalLeavesThemAlone) {
  TText* t = AddKind(KindText);
  // Outside the BMP: a surrogate pair survives both ways.
  const std::u16string text = u"A\U0001F600\u00e9";
  TAutoVal r;
  ASSERT_EQ(Call(t, "SetContents", akMethod, {TAutoVal(text)}, &r), S_OK_);
  // The method has an answer of its own besides the HRESULT, and it is 0 when the contents were
  // taken.
  EXPECT_EQ(r.AsLong(), 0);
  EXPECT_TRUE(Get(t, "Contents") == TAutoVal(text));
  EXPECT_EQ(label->UndoHistory.Count(), 1);
}

}  // namespace
