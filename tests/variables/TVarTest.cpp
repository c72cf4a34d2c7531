/*
 * Checks how a label variable takes, stores, steps and prints its value, each test building TVar,
 * TPromptVar or TClockVar objects on the fixture's label_ and comparing return codes, fields and
 * printed text. A value enters through SetValue, SetValueFromCommand or SetValueFromAutomation, is
 * readied by PrepareForPrint and leaves through GetPrintText or ComputeValue; the return code is 0
 * for success or a message id. Refusals also leave traces in shared state, the pending error list
 * or SilentError, so order matters where a test reads them. Label flags, SilentMode, the TZ
 * setting and the pinned clock are shared as well, and several tests set them back by hand. The
 * last tests cover the validators a variable puts on an edit control.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "tests/variables/VarTestSupport.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFPPicture.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "platform/framework/TControl.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/TVarValidator.h"

namespace {

using vartest::AsLabel;
using vartest::VariablesTest;

class VarTest : public VariablesTest {};

// The IDs 1, 2 and 4 leave a gap, so the expected 1003 rules out an order taken from the highest
// ID, which would give 1005. Without a label the order starts at 1000, or at 1000 plus the ID when
// one is given, so ID 7 gives 1007.
TEST_F(VarTest, NewVariablesTakeTheDefaultsAndTheNextPromptOrder) {
  AddVar(1);
  AddVar(2);
  AddVar(4);
  TVar v(AsLabel(label_));
  EXPECT_EQ(v.ID, -1);
  EXPECT_EQ(v.PromptOrder, 1003);
  ASSERT_NE(v.Format, nullptr);
  EXPECT_EQ(v.Format->ID, 0);
  EXPECT_EQ(v.Length, 10);
  EXPECT_EQ(v.InputPicture->Type, PicturePlain);
  EXPECT_EQ(v.LineLength, 30);
  EXPECT_TRUE(v.BreakLines);
  EXPECT_TRUE(v.MinMax);
  EXPECT_EQ(v.Lifetime, -1);
  EXPECT_EQ(v.Count, 1);
  TVar alone(nullptr);
  EXPECT_EQ(alone.PromptOrder, 1000);
  EXPECT_EQ(alone.Format->ID, 0);  // from the global list
  TVar withId(nullptr, 7);
  EXPECT_EQ(withId.PromptOrder, 1007);
}

TEST_F(VarTest, CopiesLeaveTheValueAndTheAutomationFlagsBehind) {
  TVar v(AsLabel(label_), 3);
  v.LongName = "Total";
  v.Value = TKadroContents("42");
  v.StrictChecking = v.Disabled = v.IsInternal = v.VarQuantity = true;
  v.UseCount = 2;
  v.Prefix = TKadroContents("<");
  v.VarIncrement.StepInt = 5;
  v.SetPictureType(PictureMoney);
  // The static casts rely on SetPictureType having just put a money picture on both the input and
  // the output side.
  auto* in = static_cast<TMoneyPicture*>(v.InputPicture.get());
  auto* out = static_cast<TMoneyPicture*>(v.OutputPicture.get());
  // Input and output get different text, symbol and placement, so a copy that swapped the two
  // pictures or filled both from one of them would fail below.
  in->Text = "9.99";
  in->Symbol = "$";
  in->Placement = 1;
  out->Text = "#,##9.99";
  out->Symbol = "EUR";
  out->Placement = 3;
  const auto copy = v.Clone();
  EXPECT_EQ(copy->LongName, "Total");
  EXPECT_EQ(copy->Prefix.Narrow(), "<");
  EXPECT_EQ(copy->VarIncrement.StepInt, 5);
  EXPECT_TRUE(copy->Value.IsEmpty());
  EXPECT_FALSE(copy->StrictChecking);
  EXPECT_FALSE(copy->Disabled);
  EXPECT_FALSE(copy->IsInternal);
  EXPECT_FALSE(copy->VarQuantity);
  EXPECT_EQ(copy->UseCount, 0);
  // The copy prints as its source does.
  auto* cin = dynamic_cast<TMoneyPicture*>(copy->InputPicture.get());
  // Here the cast is checked, because the copy must have built pictures of the same class itself;
  // the assertion after it guards the dereferences that follow.
  auto* cout = dynamic_cast<TMoneyPicture*>(copy->OutputPicture.get());
  ASSERT_TRUE(cin && cout);
  EXPECT_EQ(cin->Text, "9.99");
  EXPECT_EQ(cin->Symbol, "$");
  EXPECT_EQ(cin->Placement, 1);
  EXPECT_EQ(cout->Text, "#,##9.99");
  EXPECT_EQ(cout->Symbol, "EUR");
  EXPECT_EQ(cout->Placement, 3);
}

// Validate and SetValue: each refusal names its message and leaves the value alone.
TEST_F(VarTest, ValuesThatBreakTheRulesAreRefused) {
  struct Case {
    const char* name;
    int formatId;
    bool fixed;
    // A null min or max means the variable has no such limit.
    const char* min;
    const char* max;
    const char* value;
    // The id is what SetValue returns, 0 for an accepted value. The detail is the second entry in
    // the pending error list, after the general 1095.
    int id;
    long detail;
    const char* stored;
  } cases[] = {
      {"format", 1, false, nullptr, nullptr, "12a", 1023, 15003, "old"},
      {"below min", 1, false, "5", nullptr, "4", 1024, 1130, "old"},
      {"above max", 1, false, nullptr, "50", "51", 1024, 1131, "old"},
      {"min ok", 1, false, "5", "50", "007", 0, 0, "007"},
      {"fixed length", 0, true, nullptr, nullptr, "abc", 1022, 15004, "old"},
      {"fixed length ok", 0, true, nullptr, nullptr, "abcdefghij", 0, 0, "abcdefghij"},
      {"empty fixed", 0, true, nullptr, nullptr, "", 0, 0, ""},
      {"typed too long is cut", 0, false, nullptr, nullptr, "abcdefghijk", 0, 0, "abcdefghij"},
  };
  for (const Case& c : cases) {
    // Pending errors pile up across calls, so the list is emptied for each row; otherwise the
    // exact comparison of ids would also see those of earlier rows.
    ExtKadroError().Clear();
    TVar v(AsLabel(label_), 1);
    v.LongName = "Qty";
    v.SetFormatID(c.formatId);
    v.FixedLength = c.fixed;
    if (c.min) v.HasMinValue = true, v.MinValue = TKadroContents(c.min);
    if (c.max) v.HasMaxValue = true, v.MaxValue = TKadroContents(c.max);
    // The field is written directly because SetValue would refuse "old" under format 1, which
    // takes no letters.
    v.Value = TKadroContents("old");
    // Limits compare as numbers: "007" lies between 5 and 50 though as text it sorts before "5",
    // and it is stored with its zeros. An empty value passes the fixed length check, and eleven
    // characters are cut to the default length of 10 when the length is not fixed.
    EXPECT_EQ(v.SetValue(TKadroContents(c.value)), c.id) << c.name;
    EXPECT_EQ(v.Value.Narrow(), c.stored) << c.name;
    if (c.id) {
      EXPECT_EQ(PendingIds(), (std::vector<long>{1095, c.detail})) << c.name;
      EXPECT_NE(PendingText(1095).find("VarName=Qty\r\n"), std::string::npos) << c.name;
    }
  }
  ExtKadroError().Clear();
  TVar v(AsLabel(label_), 1);
  v.LongName = "Part";
  v.SetFormatID(1);
  v.SetValue(TKadroContents("X1"));
  EXPECT_EQ(PendingText(15003), "AIDValue='X1'\r\nFormatName='Numeric'\r\nVarName='Part'");

  // Binary values are measured after decoding.
  TVar b(AsLabel(label_), 2);
  // In a binary picture each number between commas is one character, so "65,66" fits a length of 2
  // although its text has five characters, and a third number is too many.
  b.SetPictureType(PictureBinary);
  b.Length = 2;
  EXPECT_EQ(b.SetValue(TKadroContents("65,66")), 0);
  EXPECT_EQ(b.SetValue(TKadroContents("65,66,67")), 1022);
  EXPECT_EQ(b.Value.Narrow(), "65,66");
}

// Values given by job commands: refused rather than cut, and the variable becomes kind 6.
TEST_F(VarTest, ValuesFromCommands) {
  TVar v(AsLabel(label_), 1);
  TVarIncrement inc;
  // The sign of the step becomes its direction: -5 is stored as StepInt 5 with IncrementType 2,
  // the type that counts down.
  inc.StepInt = -5;
  const int count = 3;
  EXPECT_EQ(v.SetValueFromCommand(TKadroContents("100"), &inc, &count), 0);
  EXPECT_EQ(v.InputType, VarGiven);
  // The switch to VarGiven keeps the former kind in SavedKind. The second call below finds the
  // variable already given and must not overwrite that record with VarGiven.
  EXPECT_EQ(v.SavedKind, VarPlain);
  EXPECT_EQ(v.VarIncrement.StepInt, 5);
  EXPECT_EQ(v.VarIncrement.IncrementType, 2);
  EXPECT_EQ(v.Count, 3);
  EXPECT_EQ(v.Value.Narrow(), "100");
  EXPECT_EQ(v.Lifetime, -1);
  // Not given: -9999 leaves the step and the count.
  TVarIncrement none;
  none.StepInt = -9999;
  const int noCount = -9999;
  EXPECT_EQ(v.SetValueFromCommand(TKadroContents("7"), &none, &noCount), 0);
  EXPECT_EQ(v.VarIncrement.IncrementType, 2);
  EXPECT_EQ(v.Count, 3);
  EXPECT_EQ(v.SavedKind, VarPlain);  // stays what it was before the first given value

  struct Case {
    const char* name;
    const char* value;
    // A value below the minimum answers 1021 here, while SetValue answers 1024 for the same fault.
    // The value "abcdefghijk" breaks both length and format, and 1022 shows that the length is
    // checked first.
    int id;
  } refusals[] = {{"too long", "abcdefghijk", 1022}, {"fixed length", "abc", 1022}, {"below min", "0", 1021},
                  {"internal", "5", 1355}};
  for (const Case& c : refusals) {
    TVar w(AsLabel(label_), 2);
    w.SetFormatID(1);
    w.Value = TKadroContents("keep");
    // The row's name selects its setup, so renaming a row without changing these comparisons would
    // drop the setup it needs.
    if (std::string(c.name) == "fixed length") w.FixedLength = true;
    if (std::string(c.name) == "below min") w.HasMinValue = true, w.MinValue = TKadroContents("1");
    if (std::string(c.name) == "internal") w.IsInternal = true;
    EXPECT_EQ(w.SetValueFromCommand(TKadroContents(c.value), nullptr, nullptr), c.id) << c.name;
    EXPECT_EQ(w.Value.Narrow(), "keep") << c.name;
    // A refused command leaves the kind alone as well as the value.
    EXPECT_EQ(w.InputType, VarPlain) << c.name;
  }
  TPromptVar p(AsLabel(label_), 3);
  p.ValueRequired = true;
  EXPECT_EQ(p.SetValueFromCommand(TKadroContents(""), nullptr, nullptr), 1025);

  // Kind 4 stores values as they come.
  TVar stored(AsLabel(label_), 4);
  stored.InputType = VarStored;
  // Format 1 refuses letters in the other kinds, so taking "x" shows that the format check is
  // skipped for a stored variable.
  stored.SetFormatID(1);
  EXPECT_EQ(stored.SetValueFromCommand(TKadroContents("x"), nullptr, nullptr), 0);
  EXPECT_EQ(stored.Value.Narrow(), "x");
}

TEST_F(VarTest, ValuesGivenWhileThePrinterPrintsAreQueued) {
  TVar* v = AddVar(1);
  // A use count above zero is what makes the value worth queueing. The second variable has none,
  // and its value is dropped while the call still returns 0.
  v->UseCount = 1;
  v->Value = TKadroContents("now");
  label_.Printing = true;
  label_.PrintRun = true;
  label_.LabelsPerPage = 4;
  // The queue is sized to the labels per page set just before.
  v->AllocateQueue(4);
  // The label being printed must keep its text, so Value stays "now" and the new value waits in
  // the queue.
  EXPECT_EQ(v->SetValueFromCommand(TKadroContents("next"), nullptr, nullptr), 0);
  EXPECT_EQ(v->Value.Narrow(), "now");
  EXPECT_EQ(v->QueueCount, 1);
  TVar* unused = AddVar(2);
  EXPECT_EQ(unused->SetValueFromCommand(TKadroContents("dropped"), nullptr, nullptr), 0);
  EXPECT_EQ(unused->QueueCount, 0);
  label_.Printing = false;
  // Preparing the next run takes the waiting value over: Value goes from "now" to "next" and the
  // queue count from 1 to 0.
  EXPECT_EQ(v->PrepareForPrint(1), 0);
  EXPECT_EQ(v->Value.Narrow(), "next");
  EXPECT_EQ(v->QueueCount, 0);
}

TEST_F(VarTest, NumbersInAndOut) {
  TVar v(AsLabel(label_), 1);
  v.SetPictureType(PictureNumber);
  // The two pictures use opposite separators, so each result shows which one was applied.
  v.InputPicture->Text = "#,##9.99";
  v.OutputPicture->Text = "#.##9,99";
  v.Length = 20;
  EXPECT_EQ(v.SetNumber(TKadroContents("1234.5")), 0);
  // SetNumber stores the number in the form of the input picture: 1234.5 gains a group comma and a
  // second decimal. Printing rewrites that text in the output picture, and GetNumber reads it back
  // through the input picture.
  EXPECT_EQ(v.Value.Narrow(), "1,234.50");
  TKadroContents printed;
  v.GetPrintText(printed, nullptr);
  EXPECT_EQ(printed.Narrow(), "1.234,50");
  EXPECT_DOUBLE_EQ(v.GetNumber(), 1234.5);

  // Without a number picture the text itself is read as the number.
  TVar plain(AsLabel(label_), 2);
  EXPECT_EQ(plain.SetNumber(TKadroContents("2.5")), 0);
  plain.Value = TKadroContents("17.25");
  EXPECT_DOUBLE_EQ(plain.GetNumber(), 17.25);
}

TEST_F(VarTest, MaximumLengthFollowsThePicture) {
  TVar v(nullptr, 1);
  v.Length = 6;
  struct Case {
    int type;
    const char* text;
    int max;
  } cases[] = {{PicturePlain, "", 6}, {PictureDate, "DD.MM.YY", 10}, {PictureTime, "HH:mm", 8},
               {PictureNumber, "#,##9.99", 8}, {PictureMoney, "9.99", 4}, {PictureBinary, "", 30}, {PictureList, "A,B", 6}};
  for (const Case& c : cases) {
    v.SetPictureType(c.type);
    v.InputPicture->Text = c.text;
    // Plain and list pictures use Length, here 6. Number and money follow the picture's own
    // characters, so "#,##9.99" gives 8. Date and time allow more than the picture shows:
    // "DD.MM.YY" has eight characters but the answer is 10, and "HH:mm" has five but the answer is
    // 8.
    EXPECT_EQ(v.GetMaxLength(), c.max) << c.type;
  }
  EXPECT_FALSE(v.IsPadded());
  v.Justification = 2;
  EXPECT_TRUE(v.IsPadded());
  v.Prefix = TKadroContents("ab");
  // The suffix is one accented letter in two bytes of UTF-8. The total is 6 for the value, 2 for
  // the prefix and 1 for the suffix, which makes 9; counting bytes would give 10.
  v.Suffix = TKadroContents("\xC3\xA9");
  EXPECT_EQ(v.GetTotalLength(), 9);
}

TEST_F(VarTest, DescriptionText) {
  TPromptVar p(AsLabel(label_), 5);
  p.LongName = "Batch";
  p.Value = TKadroContents("B7");
  p.DefaultValue = TKadroContents("B1");
  p.Prefix = TKadroContents("[");
  p.Length = 4;
  p.HasMaxValue = true;
  p.MaxValue = TKadroContents("B9");
  p.Prompt = "Batch?";
  // An empty suffix is still listed, but a limit appears only when its flag is set, so the maximum
  // is here and the minimum is not.
  const std::string expected =
      "VarCurrentValue=B7\r\nVarDefValue=B1\r\nVarID=5\r\nVarName=Batch\r\nVarPrefix=[\r\nVarSuffix=\r\n"
      "VarLength=4\r\nVarMaxValue=B9\r\nVarPrompt=Batch?\r\n";
  // With the last argument true the description is appended to what the buffer already holds.
  char buffer[512] = "Label=L1\r\n";
  EXPECT_EQ(p.GetDescriptionText(buffer, sizeof buffer, true), 0);
  EXPECT_EQ(std::string(buffer), "Label=L1\r\n" + expected);
  char small[20] = "unchanged";
  // When the text does not fit, the call returns the length it needs, not counting the ending
  // null, and leaves the buffer untouched. Zero means the text was written.
  EXPECT_EQ(p.GetDescriptionText(small, sizeof small, false), static_cast<int>(expected.size()));
  EXPECT_STREQ(small, "unchanged");

  TVar d(AsLabel(label_), 6);
  d.SetPictureType(PictureDate);
  d.InputPicture->Text = "DD.MM.YY";
  d.OutputPicture->Text = "YYYY";
  const std::string text = d.DescriptionText();
  EXPECT_NE(text.find("VarInputPicture=DD.MM.YY\r\nVarOutputPicture=YYYY\r\n"), std::string::npos);
  EXPECT_EQ(text.find("VarMinValue"), std::string::npos);
}

TEST_F(VarTest, Properties) {
  TPromptVar p(AsLabel(label_), 8);
  p.LongName = "Lot";
  // The variable stands at VarGiven, kind 6, yet the InputType property answers 1: the property
  // reports the kind kept in SavedKind.
  p.InputType = VarGiven;
  p.SavedKind = VarPrompted;
  p.FixedLength = true;
  p.PadCharacter = '0';
  p.Justification = 2;
  p.nLines = 3;
  p.SetFormatID(1);
  p.Prompt = "Lot number";
  p.DefaultType = 1;
  p.ValueRequired = true;
  p.SetPictureType(PictureNumber);
  p.InputPicture->Text = "9.99";
  struct Case {
    const char* key;
    const char* answer;
  } cases[] = {{"ID", "8"},           {"InputType", "1"},         {"Used", "FALSE"},     {"FixedLength", "TRUE"},
               {"MultiLine", "FALSE"}, {"BreakLines", "TRUE"},    {"LineCount", "3"},    {"LineLength", "30"},
               {"FormatID", "1"},     {"Justification", "2"},     {"PadChar", "0"},      {"HasMinValue", "FALSE"},
               {"InputPicture", "9.99"}, {"PictureType", "3"},    {"Name", "Lot"},       {"Prompt", "Lot number"},
               {"DefType", "1"},      {"IsRequired", "TRUE"},     {"IsDynamic", "FALSE"}, {"Unknown", ""},
               {"id", ""}};  // keys compare exactly
  // An unknown key, or a known one in the wrong case, answers an empty string and no error.
  for (const Case& c : cases) EXPECT_EQ(p.GetProperty(c.key), c.answer) << c.key;
  // A pad character past ASCII is still one character of text.
  p.PadCharacter = 0xE9;
  // The code 0xE9 comes out as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(p.GetProperty("PadChar"), "\xC3\xA9");
}

TEST_F(VarTest, PromptedVariablesPrepareForPrint) {
  TPromptVar p(AsLabel(label_), 1);
  p.Value = TKadroContents("typed");
  EXPECT_EQ(p.PrepareForPrint(2), 0);
  EXPECT_EQ(p.Value.Narrow(), "typed");  // mode 2 asks nothing
  // Mode 1 starts afresh, so a value typed earlier is cleared and the variable is marked as
  // prepared.
  EXPECT_EQ(p.PrepareForPrint(1), 0);
  EXPECT_TRUE(p.Value.IsEmpty());
  EXPECT_TRUE(p.Prepared);

  TPromptVar fixed(AsLabel(label_), 2);
  // Default type 2 makes the default the value itself, so preparing copies it into Value without a
  // question.
  fixed.DefaultType = 2;
  fixed.DefaultValue = TKadroContents("FIX");
  fixed.Prefix = TKadroContents("(");
  fixed.Suffix = TKadroContents(")");
  EXPECT_EQ(fixed.PrepareForPrint(1), 0);
  EXPECT_EQ(fixed.Value.Narrow(), "FIX");
  TKadroContents shown;
  fixed.ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), "(FIX)");
  // Clearing Value after preparation forces GetPrintText to fall back on the default, which then
  // comes out without the brackets that ComputeValue put around it above.
  fixed.Value.Clear();
  TKadroContents printed;
  fixed.GetPrintText(printed, nullptr);
  EXPECT_EQ(printed.Narrow(), "FIX");  // a fixed value prints its default when empty

  TPromptVar required(AsLabel(label_), 3);
  required.ValueRequired = true;
  // In silent mode a required value that is still empty ends the preparation with 1025 and leaves
  // its detail in the pending list.
  SilentMode = true;
  EXPECT_EQ(required.PrepareForPrint(1), 1025);
  SilentMode = false;
  EXPECT_EQ(PendingIds(), (std::vector<long>{1095, 15006}));
}

TEST_F(VarTest, ClockVariablesReadThePinnedClock) {
  PinClock(2021, 3, 5, 14, 7, 9, 0);
  ::setenv("TZ", "UTC", 1);
  // The C library has to be told to read the changed TZ. With UTC in force the pinned hour prints
  // as 14 wherever the test runs.
  tzset();
  TClockVar date(AsLabel(label_));
  date.SetPictureType(PictureDate);
  date.InputPicture->Text = "DD.MM.YYYY";
  date.OutputPicture->Text = "YYYY-MM-DD";
  date.Prefix = TKadroContents("Made ");
  EXPECT_EQ(date.PrepareForPrint(1), 0);
  // Value holds the reading in the input picture. Only printing turns it into the output picture
  // and adds the prefix.
  EXPECT_EQ(date.Value.Narrow(), "05.03.2021");
  TKadroContents printed;
  EXPECT_EQ(date.GetPrintText(printed, nullptr), 0);
  EXPECT_EQ(printed.Narrow(), "Made 2021-03-05");

  TClockVar time(AsLabel(label_));
  time.SetPictureType(PictureTime);
  time.InputPicture->Text = time.OutputPicture->Text = "HH:mm:ss";
  time.SetFormatID(7);
  time.PrepareForPrint(1);
  EXPECT_EQ(time.Value.Narrow(), "14:07:09");

  // A printer clock prints its picture; mode 2 stamps it all the same.
  TClockVar printer(AsLabel(label_));
  printer.InputType = VarPrinterClock;
  printer.SetPictureType(PictureDate);
  printer.InputPicture->Text = printer.OutputPicture->Text = "DD/MM/YY";
  printer.PrepareForPrint(1);
  EXPECT_EQ(printer.Value.Narrow(), "DD/MM/YY");
  printer.PrepareForPrint(2);
  EXPECT_EQ(printer.Value.Narrow(), "05/03/21");
  printer.Prefix = TKadroContents("<");
  TKadroContents shown;
  // The shown text is the picture again, although mode 2 has just stamped a real date into Value.
  printer.ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), "DD/MM/YY");  // the driver shows no prefix around its clock
  // This flag in the label's variable support is what lets the prefix appear around a printer
  // clock.
  label_.VariableSupport = 0x20;
  printer.ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), "<DD/MM/YY");

  // A clock that steps before printing shows tomorrow.
  TClockVar tomorrow(AsLabel(label_));
  tomorrow.SetPictureType(PictureDate);
  tomorrow.InputPicture->Text = tomorrow.OutputPicture->Text = "DD.MM.YY";
  tomorrow.VarIncrement.IncrementType = 3;
  tomorrow.VarIncrement.StepDay = 1;
  tomorrow.Prefix = TKadroContents("[");
  tomorrow.Suffix = TKadroContents("]");
  // No preparation has run for this clock, so ComputeValue takes the reading itself: 5 March plus
  // one day gives 06.03.21, with the frame added outside.
  tomorrow.ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), "[06.03.21]");

  // While the label fills its shown values the clock still shows its date, and the label is
  // left filling.
  label_.FillingPreview = true;
  // Type 0 switches the step off, so the day offset of 1 that is still set has no effect and the
  // plain date appears.
  tomorrow.VarIncrement.IncrementType = 0;
  tomorrow.ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), "[05.03.21]");
  EXPECT_TRUE(label_.FillingPreview);
  label_.FillingPreview = false;
  ::unsetenv("TZ");
  tzset();
}

// A clock moved by an offset prints the moved date or time (the one its design view shows), also
// across month ends and leap days; a clock the printer keeps prints its picture and leaves the
// offset to the printer.
TEST_F(VarTest, AClockWithAnOffsetPrintsTheMovedDateOrTime) {
  ::setenv("TZ", "UTC", 1);
  tzset();
  const struct Case {
    int pinned[5];  // year, month, day, hour, minute
    bool date;
    // Month and year steps land on the last valid day: 31 January plus a month is 28 February, and
    // 29 February 2024 plus a year is 28.02.2025. In the mixed row, 31.01.2026 becomes 28.02.2027
    // by month and year and 01.03.2027 by the day; taking the day first reaches the same date. For
    // times, 22:30 plus 3:45 passes midnight and gives 02:15.
    int days, months, years, hours, minutes;
    const char* printed;
  } cases[] = {
      {{2026, 12, 18, 9, 0}, true, 2, 0, 0, 0, 0, "[20.12.2026]"},
      {{2026, 12, 30, 9, 0}, true, 3, 0, 0, 0, 0, "[02.01.2027]"},
      {{2026, 1, 31, 9, 0}, true, 0, 1, 0, 0, 0, "[28.02.2026]"},
      {{2024, 2, 29, 9, 0}, true, 0, 0, 1, 0, 0, "[28.02.2025]"},
      {{2026, 1, 31, 9, 0}, true, 1, 1, 1, 0, 0, "[01.03.2027]"},
      {{2026, 12, 18, 22, 30}, false, 0, 0, 0, 3, 45, "[02:15]"},
  };
  for (const Case& c : cases) {
    // The expected text names the row in a failure message, since the rows have no name of their
    // own.
    SCOPED_TRACE(c.printed);
    PinClock(c.pinned[0], c.pinned[1], c.pinned[2], c.pinned[3], c.pinned[4], 0, 0);
    TClockVar clock(AsLabel(label_));
    clock.SetPictureType(c.date ? PictureDate : PictureTime);
    if (c.date) {
      clock.InputPicture->Text = "DD.MM.YYYY";
      clock.OutputPicture->Text = "DD.MM.YYYY";
      // Step kind 1 goes with the day, month and year steps, and kind 2 below with hours and
      // minutes.
      clock.VarIncrement.StepKind = 1;
    } else {
      clock.SetFormatID(7);
      // In a time picture the capital MM stands for minutes, as the expected 02:15 shows; in the
      // date pictures above it is the month.
      clock.InputPicture->Text = "HH:MM:SS";
      clock.OutputPicture->Text = "HH:MM";
      clock.VarIncrement.StepKind = 2;
    }
    // Type 3 applies the step to the printed text and not to the stored value, which is why the
    // reading can be compared again after printing.
    clock.VarIncrement.IncrementType = 3;
    clock.VarIncrement.StepDay = c.days;
    clock.VarIncrement.StepMon = c.months;
    clock.VarIncrement.StepYear = c.years;
    clock.VarIncrement.StepHour = static_cast<uint8_t>(c.hours);
    clock.VarIncrement.StepMin = static_cast<uint8_t>(c.minutes);
    clock.Prefix = TKadroContents("[");
    clock.Suffix = TKadroContents("]");
    ASSERT_EQ(clock.PrepareForPrint(2), 0);
    const std::string reading = clock.Value.Narrow();
    TKadroContents printed, shown;
    EXPECT_EQ(clock.GetPrintText(printed, nullptr), 0);
    EXPECT_EQ(printed.Narrow(), c.printed);
    // Printing twice moves it once, and the clock keeps its own reading.
    clock.GetPrintText(printed, nullptr);
    EXPECT_EQ(printed.Narrow(), c.printed);
    EXPECT_EQ(clock.Value.Narrow(), reading);
    // The design view must agree with the print, so ComputeValue is held to the same text.
    clock.ComputeValue(shown, 0, false);
    EXPECT_EQ(shown.Narrow(), c.printed);
  }
  TClockVar printer(AsLabel(label_));
  printer.InputType = VarPrinterClock;
  printer.SetPictureType(PictureDate);
  printer.InputPicture->Text = printer.OutputPicture->Text = "DD.MM.YY";
  printer.VarIncrement.IncrementType = 3;
  printer.VarIncrement.StepKind = 1;
  printer.VarIncrement.StepDay = 2;
  printer.PrepareForPrint(1);
  TKadroContents printed;
  printer.GetPrintText(printed, nullptr);
  EXPECT_EQ(printed.Narrow(), "DD.MM.YY");
  ::unsetenv("TZ");
  tzset();
}

// Counters step character by character, carrying like an odometer.
TEST_F(VarTest, CountersCarry) {
  struct Case {
    int formatId;
    // Type 1 counts up and type 2 counts down.
    int type;
    // A step is taken as that many single steps: from "a", 25 reach "z", the 26th gives "aa" and
    // the 27th "ab".
    int step;
    // A carry past the first character adds a new one only while the length allows: "Zz9" grows to
    // "AAa0" within 4, but "99" at length 2 wraps to "00". Counting down from "000" fills the
    // whole length, giving "99999" at 5.
    int length;
    // Counting "10" down drops the leading zero and gives "9"; a fixed length keeps it as "09".
    bool fixed;
    const char* from;
    // Each character carries within its own class, so "A9" becomes "B0" and "z" becomes "aa".
    // Format 4 goes through F before it carries, so "0F" gives "10". After the hyphen in "A-9" the
    // digit moves on to the next character code, a colon, instead of carrying.
    const char* to;
  } cases[] = {
      {0, 1, 1, 4, false, "A9", "B0"},    {0, 1, 1, 4, false, "z", "aa"},    {0, 1, 1, 4, false, "Zz9", "AAa0"},
      {0, 1, 1, 2, false, "99", "00"},    {0, 2, 1, 4, false, "10", "9"},    {0, 2, 1, 4, true, "10", "09"},
      {0, 2, 1, 5, false, "000", "99999"}, {0, 1, 25, 4, false, "a", "z"},   {0, 1, 27, 4, false, "a", "ab"},
      {1, 1, 1, 4, false, "9", "10"},      {1, 1, 1, 4, false, "0999", "1000"}, {4, 1, 1, 4, false, "0F", "10"},
      {0, 1, 1, 10, false, "A-9", "A-:"}, {1, 1, 1, 2, false, "99", "00"},
  };
  for (const Case& c : cases) {
    TVar v(AsLabel(label_), 1);
    v.SetFormatID(c.formatId);
    v.Length = c.length;
    v.FixedLength = c.fixed;
    v.VarIncrement.IncrementType = c.type;
    v.VarIncrement.StepInt = c.step;
    v.Value = TKadroContents(c.from);
    EXPECT_EQ(v.Increment(1, 1), 0);
    EXPECT_EQ(v.Value.Narrow(), c.to) << c.from << " type " << c.type << " step " << c.step;
    EXPECT_TRUE(v.Changed);
  }
  TVar every3(AsLabel(label_), 2);
  every3.VarIncrement.IncrementType = 1;
  // A count of 3 lets the value move on every third call. The text is noted after each call, so
  // the first value appears only twice: 1, 1, 2, 2, 2, 3.
  every3.Count = 3;
  every3.Value = TKadroContents("1");
  std::string seen;
  for (int i = 0; i < 6; ++i) {
    every3.Increment(1, 1);
    seen += every3.Value.Narrow();
  }
  EXPECT_EQ(seen, "112223");

  // Roll-over at the limits of a numeric format.
  TVar roll(AsLabel(label_), 3);
  roll.SetFormatID(1);
  // Roll-over turns the limits into a ring: counting up from 5 lands on 1, and counting down from
  // 1 lands on 5. The two limit flags are not set here, so RollOver alone brings the limits into
  // play.
  roll.RollOver = true;
  roll.MinValue = TKadroContents("1");
  roll.MaxValue = TKadroContents("5");
  roll.VarIncrement.IncrementType = 1;
  roll.Value = TKadroContents("5");
  roll.Increment(1, 1);
  EXPECT_EQ(roll.Value.Narrow(), "1");
  roll.VarIncrement.IncrementType = 2;
  roll.Value = TKadroContents("1");
  roll.Increment(1, 1);
  EXPECT_EQ(roll.Value.Narrow(), "5");
}

}  // namespace

namespace {

class VarAutomationTest : public vartest::VariablesTest {};

// Automation values: refused and reported (silently, as the last error) when they break the
// rules; cut only when the variable asks for it.
TEST_F(VarAutomationTest, ValuesFromAutomation) {
  SilentMode = true;
  TVar v(vartest::AsLabel(label_), 1);
  v.SetFormatID(1);
  v.Length = 4;
  // Five digits against a length of 4 are refused while AutoTrim is off, and the kind does not
  // change.
  EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("12345")), 1022);
  EXPECT_EQ(SilentError.ErrorID, 1022);
  EXPECT_TRUE(v.Value.IsEmpty());
  EXPECT_EQ(v.InputType, VarPlain);
  EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("12a")), 1023);
  // With AutoTrim on, the same value is cut to "1234", and the success also resets the last error
  // to 0.
  v.AutoTrim = true;
  EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("12345")), 0);
  EXPECT_EQ(SilentError.ErrorID, 0);
  EXPECT_EQ(v.Value.Narrow(), "1234");
  // The preview takes the stored value too, so the design view follows what a client sets.
  EXPECT_EQ(v.PreviewValue.Narrow(), "1234");
  EXPECT_EQ(v.InputType, VarGiven);
  EXPECT_EQ(v.SavedKind, VarPlain);

  bool local = true;
  VarLabelLink().LocalActiveX = [&](TLabelCore*) { return local; };
  TVar w(vartest::AsLabel(label_), 2);
  w.InputType = VarPrompted;
  // When the link reports a local client, the switch goes to VarGivenLocal and the former kind to
  // LocalKind, instead of VarGiven and SavedKind.
  EXPECT_EQ(w.SetValueFromAutomation(TKadroContents("x")), 0);
  EXPECT_EQ(w.InputType, VarGivenLocal);
  EXPECT_EQ(w.LocalKind, VarPrompted);
  SilentMode = false;
}

}  // namespace

namespace {

class VarGivenValueTest : public vartest::VariablesTest {};

// Which kinds a given value switches, and that the switch stays when the store refuses.
TEST_F(VarGivenValueTest, TheStateSwitchComesBeforeTheStore) {
  struct Case {
    int kind;
    // Plain and prompted variables become given; stored and output kinds keep their kind although
    // they accept the value.
    int kindAfter;
  } cases[] = {{VarPlain, VarGiven}, {VarPrompted, VarGiven}, {VarStored, VarStored},
               {VarFunctionOutput, VarFunctionOutput}, {VarExternalOutput, VarExternalOutput}, {VarGiven, VarGiven}};
  for (const Case& c : cases) {
    TVar v(vartest::AsLabel(label_), 1);
    v.InputType = c.kind;
    v.Lifetime = 7;
    EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("ab")), 0) << c.kind;
    EXPECT_EQ(v.InputType, c.kindAfter) << c.kind;
    EXPECT_EQ(v.Lifetime, -1) << c.kind;  // every kind, outside a print run
    // A variable that was already given has no earlier state to save, so only a real switch is
    // checked for the saved kind and lifetime.
    if (c.kindAfter == VarGiven && c.kind != VarGiven) {
      EXPECT_EQ(v.SavedKind, c.kind);
      EXPECT_EQ(v.SavedLifetime, 7);
    }
  }
  // A value the format refuses: reported, the value unchanged, the switch in place.
  TVar v(vartest::AsLabel(label_), 2);
  v.SetFormatID(1);
  // The format is checked after the switch, unlike the refusals in the next test, so the kind
  // changes even though the value does not.
  EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("1a")), 1023);
  EXPECT_EQ(SilentError.ErrorID, 1023);
  EXPECT_FALSE(SilentMode);  // put back
  EXPECT_TRUE(v.Value.IsEmpty());
  EXPECT_EQ(v.InputType, VarGiven);
}

// Refusals before the switch leave the variable as it was; each is the client's last error.
TEST_F(VarGivenValueTest, RefusalsAnswerTheirIds) {
  struct Case {
    const char* value;
    // Each row prepares its variable through a function, since the rules differ in which fields
    // they need.
    std::function<void(TVar&)> setup;
    int expected;
  } cases[] = {
      {"x", [](TVar& v) { v.IsInternal = true; }, 1355},
      {"ab", [](TVar& v) { v.FixedLength = true, v.Length = 3; }, 1022},
      {"", [](TVar& v) { v.FixedLength = true, v.Length = 3; }, 0},
      {"abcdefghijklmnop", [](TVar& v) { v.Length = 4; }, 1022},
  };
  for (const Case& c : cases) {
    TVar v(vartest::AsLabel(label_), 1);
    c.setup(v);
    EXPECT_EQ(v.SetValueFromAutomation(TKadroContents(c.value)), c.expected) << c.value;
    // The last error always matches the answer, including 0 for the accepted empty value.
    EXPECT_EQ(SilentError.ErrorID, c.expected) << c.value;
    // The accepted row has switched to VarGiven by now, so only refused rows can be held to the
    // unchanged kind.
    if (c.expected != 0) {
      EXPECT_EQ(v.InputType, VarPlain) << c.value;
      EXPECT_TRUE(v.Value.IsEmpty());
    }
  }
}

// During a print run that keeps no values per label the value has nowhere to go: refused.
TEST_F(VarGivenValueTest, AValueWhilePrintingOutsideASessionIsRefused) {
  // Printing without a print run means there is no queue for the value, and the current label must
  // not change under the printer.
  label_.Printing = true;
  label_.PrintRun = false;
  TVar v(vartest::AsLabel(label_), 1);
  v.Lifetime = 5;
  EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("ab")), TVar::kValueWithoutQueue);
  EXPECT_EQ(SilentError.ErrorID, TVar::kValueWithoutQueue);
  EXPECT_EQ(v.InputType, VarPlain);
  EXPECT_TRUE(v.QueueValues.empty());
  // The refusal's id must have a text in the string resources, or a client would get a number
  // without a message.
  EXPECT_EQ(LoadResString(TVar::kValueWithoutQueue).empty(), false);
  // With a run the value is queued for the current label and the lifetime stays.
  label_.PrintRun = true;
  label_.LabelsPerPage = 4;
  // As in the command test, a variable that is not in use would have its value dropped instead of
  // queued.
  v.UseCount = 1;
  EXPECT_EQ(v.SetValueFromAutomation(TKadroContents("ab")), 0);
  // The assertion stops the test before the first queue entry is read from an empty queue.
  ASSERT_FALSE(v.QueueValues.empty());
  EXPECT_EQ(v.QueueValues[0].Narrow(), "ab");
  // Outside a run the lifetime would go to -1; a queued value leaves the 5 in place.
  EXPECT_EQ(v.Lifetime, 5);
  v.UseCount = 0;
  label_.Printing = false;
}

// The validator a variable puts on an edit of its value, by its format, its lines and its flags.
TEST_F(VarTest, EditsOfAValueTakeTheValidatorOfTheVariablesRules) {
  TFormat digits(1, "Numeric");
  digits.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  TFormat every(2, "Everything");
  every.AllowNone();
  // This format allows carriage return and line feed, so where a row still refuses them, the
  // validator's own rule decides and not the format. Code 0 is left out, and no row may accept it.
  for (uint32_t c = 1; c <= 255; ++c) every.SetAllowed(c, true);
  struct Case {
    const char* name;
    TFormat* format;
    int lines, length, lineLength;
    // The wide flag picks the entry point: SetupEditValidator for wide edits, AttachEditValidator
    // for the others.
    bool wordWrap, breakLines, wide;
    bool varValidator;  // else a plain character filter
    // With no line count the limit per line is Length, for example 8. A line count, even of 1,
    // switches it to LineLength, 30 in that row.
    int maxLines, maxChars;
    bool takesReturn;
  };
  const Case cases[] = {
      {"one line: the length", &digits, 0, 4, 30, false, true, true, true, 1, 4, false},
      {"lines: the line length", &digits, 3, 40, 5, true, false, true, true, 3, 5, true},
      {"breaking lines alone suffices", &digits, 3, 40, 5, false, true, false, true, 3, 5, true},
      {"a single line takes no return from the keyboard", &every, 0, 8, 30, false, false, false, true, 1, 8, false},
      {"unless the edit rewrites its own text", &every, 0, 8, 30, false, false, true, true, 1, 8, true},
      {"one line counted: the line length", &every, 1, 8, 30, false, false, true, true, 1, 30, true},
      {"lines neither wrapped nor broken", &digits, 3, 40, 5, false, false, true, false, 0, 0, true},
      {"no format: every code", nullptr, 0, 4, 30, false, true, true, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    TVar v(AsLabel(label_), 1);
    // A null format is a valid setup here and yields a filter that accepts the codes tested below.
    v.Format = c.format;
    v.nLines = c.lines;
    v.Length = c.length;
    v.LineLength = c.lineLength;
    v.WordWrap = c.wordWrap;
    v.BreakLines = c.breakLines;
    TWindow parent(nullptr);
    auto* edit = new TEdit(&parent, 115);
    if (c.wide)
      v.SetupEditValidator(edit);
    else
      EXPECT_EQ(v.AttachEditValidator(edit), 0) << c.name;
    TValidator* validator = edit->GetValidator();
    ASSERT_NE(validator, nullptr) << c.name;
    auto* rules = dynamic_cast<TVarValidator*>(validator);
    EXPECT_EQ(rules != nullptr, c.varValidator) << c.name;
    // Both outcomes are filters, so the character checks apply to every row, whichever validator
    // was chosen.
    auto* filter = dynamic_cast<TFilterValidator*>(validator);
    ASSERT_NE(filter, nullptr) << c.name;
    EXPECT_EQ(filter->Accepts(U'\r') && filter->Accepts(U'\n'), c.takesReturn) << c.name;
    EXPECT_EQ(filter->Accepts(U'7'), true) << c.name;
    EXPECT_EQ(filter->Accepts(U'\0'), false) << c.name;
    // A plain filter has no line limits, so the two zeros in those rows are never compared.
    if (rules == nullptr) continue;
    EXPECT_EQ(rules->MaxLines(), c.maxLines) << c.name;
    EXPECT_EQ(rules->MaxCharsPerLine(), c.maxChars) << c.name;
    EXPECT_EQ(rules->WordWrap(), c.wordWrap) << c.name;
    EXPECT_EQ(rules->WideMode(), c.wide) << c.name;
    EXPECT_EQ(rules->Edit(), edit) << c.name;
  }
}

TEST_F(VarTest, AValidatorOfSeveralLinesTakesTheLineBreaksItMakes) {
  TFormat digits(1, "Numeric");
  digits.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  TVar v(AsLabel(label_), 1);
  v.Format = &digits;
  v.nLines = 2;
  v.LineLength = 5;
  // No edit control is attached, so the validator works on the string passed to it and writes the
  // line breaks there.
  std::unique_ptr<TValidator> validator = v.MakeEditValidator(nullptr, false);
  std::string text = "123456";
  ASSERT_TRUE(validator->IsValidInput(text, false));
  // Six digits at a width of 5 break after the fifth. The inserted CR LF must then pass the digit
  // format, or typing on would be refused.
  EXPECT_EQ(text, "12345\r\n6");
  text += "7";  // typing on after the break
  EXPECT_TRUE(validator->IsValidInput(text, false));
  text = "12345\r\n12345\r\n1";
  EXPECT_FALSE(validator->IsValidInput(text, false)) << "a third line";
  text = "12a";
  EXPECT_FALSE(validator->IsValidInput(text, false));
}

TEST_F(VarTest, AnInputPictureThatChecksTheEditItselfKeepsItsOwnValidator) {
  TVar v(AsLabel(label_), 1);
  // The date picture brings a validator of its own, which takes precedence over the one built from
  // the variable's rules.
  v.SetInputPicture(std::make_unique<TDatePicture>());
  TWindow parent(nullptr);
  auto* edit = new TEdit(&parent, 115);
  v.SetupEditValidator(edit);
  EXPECT_NE(dynamic_cast<TDateValidator*>(edit->GetValidator()), nullptr);
  // Without an edit there is nothing to attach to, which is reported as -2.
  EXPECT_EQ(v.AttachEditValidator(nullptr), -2);
}

}  // namespace
