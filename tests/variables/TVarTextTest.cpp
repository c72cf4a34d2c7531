/*
 * Checks the text a variable gives out: padding, line breaking, placeholders, and the checks and
 * resets around a print run. The tests write Value and the other fields directly and then call
 * GetPrintText for the printed text or ComputeValue for the shown text, so rules tested at input
 * do not interfere. The fixture's label_ supplies the state these methods depend on, such as the
 * sample mode, the driver flags and the list of objects that use the variable.
 */
#include <gtest/gtest.h>

#include "tests/variables/VarTestSupport.h"
#include "variables/TFPPicture.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarValue.h"

namespace {

using vartest::AsLabel;
using vartest::VariablesTest;

class VarTextTest : public VariablesTest {};

TEST_F(VarTextTest, JustificationPadsThePrintedValue) {
  struct Case {
    // 1 pads on the right, 2 on the left, 3 on both sides, and 0 not at all. An odd remainder goes
    // to the right when centring: length 7 less 2 characters leaves 5, split as 2 and 3.
    int justification;
    int length;
    char pad;
    // Blanks around the value are dropped before padding, so " 42 " prints as "00042".
    const char* value;
    const char* printed;
  } cases[] = {
      {3, 8, '*', "ab", "***ab***"}, {3, 7, '*', "ab", "**ab***"}, {1, 5, '.', "ab", "ab..."},
      {2, 5, '0', "42", "00042"},    {2, 5, '0', " 42 ", "00042"}, {0, 5, '0', "42", "42"},
      {2, 2, '0', "123", "123"},     // longer than the length: left as it is
      {2, 4, '0', "\xC3\xA9", "000\xC3\xA9"},  // characters, not bytes
  };
  for (const Case& c : cases) {
    TVar v(AsLabel(label_), 1);
    v.Justification = c.justification;
    v.Length = c.length;
    v.PadCharacter = static_cast<unsigned char>(c.pad);
    // Prefix and suffix stay outside the padding and do not count towards the length.
    v.Prefix = TKadroContents("[");
    v.Suffix = TKadroContents("]");
    v.Value = TKadroContents(c.value);
    TKadroContents out;
    EXPECT_EQ(v.GetPrintText(out, nullptr), 0);
    EXPECT_EQ(out.Narrow(), std::string("[") + c.printed + "]") << c.value;
  }
}

TEST_F(VarTextTest, LineBreaking) {
  struct Case {
    bool wordWrap;
    bool breakLines;
    int lineLength;
    // Text beyond the last line is dropped but the break before it stays, so two lines of "abc def
    // ghi" end in CR LF. Zero means no limit.
    int lines;
    const char* text;
    const char* broken;
  } cases[] = {
      {true, false, 5, 2, "abc def ghi", "abc\r\ndef\r\n"},
      {true, false, 5, 5, "abc def ghi", "abc\r\ndef\r\nghi"},
      {false, true, 4, 5, "abcdefghij", "abcd\r\nefgh\r\nij"},
      {true, false, 4, 5, "abcdefghij", "abcd\r\nefgh\r\nij"},  // no blank: cut at the width
      {true, false, 5, 5, "ab\r\ncdefgh", "ab\r\ncdefg\r\nh"},
      {true, false, 5, 5, " abcdefg", " abcd\r\nefg"},          // not at the first character
      {true, false, 5, 5, "abcde fgh", "abcde\r\nfgh"},          // a blank right after the width
      {false, false, 3, 5, "abcdefg", "abcdefg"},                // neither switch: untouched
      {true, false, 5, 0, "abc def ghi", "abc\r\ndef\r\nghi"},
      // A lone LF or CR ends a line as CR LF does: it counts towards the lines kept.
      {true, false, 5, 2, "ab\ncdefgh", "ab\ncdefg\r\n"},
      {true, false, 5, 5, "ab\rcd\nefghijk", "ab\rcd\nefghi\r\njk"},
      {true, false, 5, 1, "ab\r\ncd", "ab\r\n"},
  };
  for (const Case& c : cases) {
    TVar v(nullptr, 1);
    v.MultiLine = true;
    v.WordWrap = c.wordWrap;
    v.BreakLines = c.breakLines;
    v.LineLength = c.lineLength;
    v.nLines = c.lines;
    TKadroContents text(c.text);
    // A break at a blank replaces that blank; a word wider than the line is cut at the width.
    // Breaks already in the text start the count afresh, so in "ab", "cdefgh" the second line is
    // measured from its own first character.
    v.BreakIntoLines(text);
    EXPECT_EQ(text.Narrow(), c.broken) << c.text;
  }
  TVar single(nullptr, 2);
  single.LineLength = 2;
  TKadroContents text("abcdef");
  single.BreakIntoLines(text);
  EXPECT_EQ(text.Narrow(), "abcdef");  // only multi-line variables break
}

TEST_F(VarTextTest, ShownTextOfAVariableWithoutValue) {
  ClearFormatList();  // no formats at all: no sample text
  TVar v(AsLabel(label_), 1);
  v.Length = 4;
  v.Prefix = TKadroContents("<");
  v.Suffix = TKadroContents(">");
  TKadroContents out;
  // With no value and no sample, the length is filled with question marks, 4 here.
  v.ComputeValue(out, 0, false);
  EXPECT_EQ(out.Narrow(), "<" "????" ">");

  ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
  TVar s(AsLabel(label_), 2);
  s.Length = 9;
  // Sample mode 1 shows a sample text fitted to the length of 9 instead of question marks.
  label_.SampleDisplayMode = 1;
  s.ComputeValue(out, 0, false);
  EXPECT_EQ(out.Narrow(), "< Value >");
  // While the label fills its preview, a variable without a value shows nothing, so a sample
  // cannot be taken for a real value.
  label_.FillingPreview = true;
  s.ComputeValue(out, 0, false);
  EXPECT_EQ(out.Narrow(), "");
  label_.FillingPreview = false;

  // The preview value, converted and padded.
  s.PreviewValue = TKadroContents("ab");
  s.Justification = 2;
  s.PadCharacter = '_';
  // The last argument selects the preview value. Two characters right-aligned in 9 leave seven
  // underscores.
  s.ComputeValue(out, 0, true);
  EXPECT_EQ(out.Narrow(), "_______ab");

  // Several lines of placeholders, the frame taken from the first and the last line.
  label_.SampleDisplayMode = 0;
  TVar m(AsLabel(label_), 3);
  m.MultiLine = true;
  m.Length = 20;
  m.LineLength = 8;
  m.nLines = 3;
  m.Prefix = TKadroContents("AB");
  m.Suffix = TKadroContents("C");
  // The prefix takes its room from the first line: 8 less 2 leaves six question marks.
  m.ComputeValue(out, 0, false);
  EXPECT_EQ(out.Narrow(), "AB" "??????" "\r\n" "?????" "C");  // (20 - 1) / (8 + 2) + 1 = 2 lines

  // A picture with a sample of its own shows it.
  TVar n(AsLabel(label_), 4);
  n.SetPictureType(PictureNumber);
  n.InputPicture->Text = n.OutputPicture->Text = "9.99";
  n.ComputeValue(out, 0, false);
  EXPECT_EQ(out.Narrow(), "9.99");
}

TEST_F(VarTextTest, PrintedTextOutsideTheLimitsIsReported) {
  TVar v(AsLabel(label_), 1);
  v.SetFormatID(1);
  v.HasMaxValue = true;
  v.MaxValue = TKadroContents("50");
  // Writing the field directly gets past the check in SetValue, so the limit is first met when
  // printing.
  v.Value = TKadroContents("60");
  TKadroContents out;
  EXPECT_EQ(v.GetPrintText(out, nullptr), 1021);
  EXPECT_EQ(PendingIds(), std::vector<long>{15002});
  EXPECT_EQ(PendingText(15002), "MaxValue=50\r\nCurrentValue=60");
  EXPECT_EQ(out.Narrow(), std::string(10, '?'));  // the shown text goes out with the refusal
}

TEST_F(VarTextTest, StepBeforePrintingLeavesTheCounterAlone) {
  TVar v(AsLabel(label_), 1);
  v.SetFormatID(1);
  v.Value = TKadroContents("5");
  v.VarIncrement.IncrementType = 3;
  // A count of 4 with the counter at 2 would hold back an ordinary step. The step before printing
  // ignores both, giving 6, and must leave them as they were.
  v.Count = 4;
  v.CountCounter = 2;
  TKadroContents out;
  EXPECT_EQ(v.GetPrintText(out, nullptr), 0);
  EXPECT_EQ(out.Narrow(), "6");
  EXPECT_EQ(v.Value.Narrow(), "5");
  EXPECT_EQ(v.Count, 4);
  EXPECT_EQ(v.CountCounter, 2);
  EXPECT_EQ(v.VarIncrement.IncrementType, 3);
  v.Increment(1, 1);
  EXPECT_EQ(v.Value.Narrow(), "5");  // type 3 never steps in the run
}

// Preparing for print keeps the values a run starts from and empties only what is worked out
// again for every label.
TEST_F(VarTextTest, PreparationKeepsStartingValues) {
  struct Case {
    // Plain, stored, given and restricted kinds keep the 17 as a starting value; the output kinds
    // are emptied because their value is worked out anew.
    int kind;
    const char* after;
  } cases[] = {{VarPlain, "17"}, {VarStored, "17"}, {VarGiven, "17"}, {VarRestricted, "17"},
               {VarFunctionOutput, ""}, {VarDatabaseOutput, ""}, {VarExternalOutput, ""}};
  for (const Case& c : cases) {
    TVar v(AsLabel(label_), 1);
    v.InputType = c.kind;
    v.VarIncrement.IncrementType = 1;
    v.Value = TKadroContents("17");
    v.CountCounter = 3;
    v.LifetimeCounter = 2;
    EXPECT_EQ(v.PrepareForPrint(1), 0) << c.kind;
    EXPECT_EQ(v.Value.Narrow(), c.after) << c.kind;
    EXPECT_EQ(v.CountCounter, 0);
    EXPECT_EQ(v.LifetimeCounter, 0);
    // An external output is emptied as well but still counts as changed, unlike function and
    // database outputs.
    EXPECT_EQ(v.Changed, c.kind != VarFunctionOutput && c.kind != VarDatabaseOutput) << c.kind;
  }
  TVar v(AsLabel(label_), 1);
  v.Value = TKadroContents("x");
  v.CountCounter = 3;
  v.Prepared = true;
  // Mode 4 only takes back the prepared mark; the counters survive, while mode 1 resets them.
  EXPECT_EQ(v.PrepareForPrint(4), 0);
  EXPECT_FALSE(v.Prepared);
  EXPECT_EQ(v.CountCounter, 3);

  TVar r(AsLabel(label_), 2);
  r.InputType = VarRestricted;
  // An empty restricted variable is refused in mode 2 but passes in mode 3.
  EXPECT_EQ(r.PrepareForPrint(2), 1025);
  EXPECT_EQ(r.PrepareForPrint(3), 0);

  TVar local(AsLabel(label_), 3);
  local.InputType = VarGivenLocal;
  local.LocalKind = VarPrompted;
  // A value given locally lasts until the next preparation, which returns the variable to its
  // former kind and then prepares it as that kind.
  EXPECT_EQ(local.PrepareForPrint(1), 0);
  EXPECT_EQ(local.InputType, VarPrompted);
  EXPECT_TRUE(local.Prepared);
}

TEST_F(VarTextTest, ThePrinterMustSupportWhatItKeeps) {
  TVar v(AsLabel(label_), 1);
  v.MultiLine = true;
  v.UseCount = 1;
  label_.PrinterVarMode = 1;
  // The object is printer native, which makes the printer keep the variable and so brings the
  // driver's abilities into the check.
  label_.Objects.push_back(TVarObjectView{&v, nullptr, 301, 0, true, false, 0});
  EXPECT_EQ(v.PrepareForPrint(1), 1607);
  EXPECT_EQ(v.CheckPrinterSupport(), 1607);
  // This flag covers several lines, and the 0x20 added below covers the prefix; each one lifts its
  // own refusal, 1607 and 1608.
  label_.DriverFlags = 0x80;
  EXPECT_EQ(v.PrepareForPrint(1), 0);
  v.Prefix = TKadroContents("#");
  EXPECT_EQ(v.CheckPrinterSupport(), 1608);
  label_.DriverFlags = 0x80 | 0x20;
  EXPECT_EQ(v.CheckPrinterSupport(), 0);
  v.IsInternal = true;
  EXPECT_EQ(v.CheckPrinterSupport(), 1353);
  v.UseCount = 0;
  EXPECT_EQ(v.CheckPrinterSupport(), 0);  // not in use: nothing to check
  EXPECT_TRUE(v.IsPrinterKept(AsLabel(label_)));
  EXPECT_FALSE(v.IsShownByDrawnObject(AsLabel(label_)));
  // The same object now counts as drawn, so the two answers swap.
  label_.Objects.front().PrinterNative = false;
  EXPECT_FALSE(v.IsPrinterKept(AsLabel(label_)));
  EXPECT_TRUE(v.IsShownByDrawnObject(AsLabel(label_)));
}

TEST_F(VarTextTest, ObjectAlignment) {
  TVar v(AsLabel(label_), 1);
  // With no object to ask, the answer is 3.
  EXPECT_EQ(v.GetObjectAlignment(), 3);
  label_.Objects.push_back(TVarObjectView{&v, nullptr, 302, 0, false, true, 1});  // not text or barcode
  label_.Objects.push_back(TVarObjectView{&v, nullptr, 304, 0, false, true, 5});
  // The anchor point decides: 5 gives 2, 7 gives 1 and 6 gives 0. The object listed first is
  // passed over, so its anchor of 1 has no influence.
  EXPECT_EQ(v.GetObjectAlignment(), 2);
  label_.Objects.back().AnchorPoint = 7;
  EXPECT_EQ(v.GetObjectAlignment(), 1);
  label_.Objects.back().AnchorPoint = 6;
  EXPECT_EQ(v.GetObjectAlignment(), 0);
  // Without the variable option the object no longer counts, and the answer falls back to 3.
  label_.Objects.back().VariableOption = false;
  EXPECT_EQ(v.GetObjectAlignment(), 3);
}

}  // namespace
