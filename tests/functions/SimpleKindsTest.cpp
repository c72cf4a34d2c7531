/*
 * Runs five kinds of label functions: joining, cutting out a part, check characters, a linear
 * formula and date addition. Each test links variables of a label to an operator, calls Evaluate
 * and compares the answer code with the output's value, often preset to "kept" to show that a
 * failure writes nothing. Most kinds size their output from the inputs, so the tests look at the
 * length too. Records are saved and loaded against the same label, and links must come back as the
 * same variables or IDs. Loops that give every case a new label have to drop the operator built on
 * the old one first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "functions/TAlgoOperator.h"
#include "functions/TConcOperator.h"
#include "functions/TDateAddOperator.h"
#include "functions/TLinFuncOperator.h"
#include "functions/TSubsetOperator.h"
#include "platform/checkdigit/TAlgo.h"
#include "tests/functions/FunctionFixture.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"

namespace {

using kadro::test::FunctionTest;

// ---------------------------------------------------------------------------------------------
// Concatenation

class ConcTest : public FunctionTest {
 protected:
  // Appends the variables in the given order, and the same one may come twice. At most four bytes
  // of the separator are copied, and strncpy adds no terminator to a full four such as "#D#A", so
  // the new operator's buffer must already hold a zero behind them.
  TConcOperator& Conc(const std::vector<TVar*>& order, const char* separator, int outLength = 100) {
    conc = std::make_unique<TConcOperator>(label.get(), 1, nullptr, 0);
    for (TVar* v : order) conc->AppendEntry(v);
    std::strncpy(conc->Separator, separator, 4);
    out = Output(99, outLength);
    conc->AddOutput(out);
    return *conc;
  }
  std::unique_ptr<TConcOperator> conc;
  TVar* out = nullptr;
};

TEST_F(ConcTest, JoinsValuesWithTheDecodedSeparator) {
  struct Case {
    std::vector<std::string> values;
    const char* separator;
    int length;
    std::string expected;
  };
  // An empty value in the middle still gets its separators, while leading empty values get none.
  // In the separator #D and #A become carriage return and line feed, and ## becomes one #. The
  // joined text is cut at the output's length: "abc-def" in 5 characters leaves "abc-d".
  const Case cases[] = {
      {{"x", "", "z"}, ", ", 100, "x, , z"},
      {{"", "", "z"}, ", ", 100, "z"},
      {{"a", "b"}, "#D#A", 100, "a\r\nb"},
      {{"abc", "def"}, "-", 5, "abc-d"},
      {{"a", "b"}, "##", 100, "a#b"},
      {{"a", "b"}, "", 100, "ab"},
      // Room, separators and cuts count characters, never bytes: no character is split.
      {{"\u00e4\u00f6\u00fc", "ab"}, "", 5, "\u00e4\u00f6\u00fcab"},
      {{"\u00e4\u00f6\u00fc", "ab"}, "", 4, "\u00e4\u00f6\u00fca"},
      {{"\u00e4", "\u00f6"}, "\u00b7", 2, "\u00e4\u00b7"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // A new label per case frees the IDs 1, 2 and so on for reuse.
    label = std::make_unique<TLabel>(false);
    std::vector<TVar*> vars;
    for (size_t k = 0; k < cases[i].values.size(); ++k) vars.push_back(Var(static_cast<int>(k + 1), cases[i].values[k]));
    Conc(vars, cases[i].separator, cases[i].length);
    ASSERT_EQ(conc->Evaluate(), 0);
    EXPECT_EQ(out->Value.Narrow(), cases[i].expected);
    EXPECT_TRUE(out->Changed);
    // The operator has to go before the next round replaces the label it was built on.
    conc.reset();
  }
}

TEST_F(ConcTest, RepeatsAVariableAndRefusesAnUnknownEntry) {
  TVar* a = Var(1, "ab");
  Conc({a, a}, "/");
  ASSERT_EQ(conc->Evaluate(), 0);
  EXPECT_EQ(out->Value.Narrow(), "ab/ab");
  conc->Order.push_back(77);
  // The count is stored beside the list and must be raised with it. ID 77 belongs to no variable,
  // which makes Evaluate refuse the whole join instead of skipping the entry.
  conc->nVariables = 3;
  out->Value = TKadroContents("kept");
  EXPECT_EQ(conc->Evaluate(), 1065);
  EXPECT_EQ(out->Value.Narrow(), "kept");
}

TEST_F(ConcTest, SizesTheOutputFromTheInputs) {
  TVar* a = Var(1, "a");
  TVar* b = Var(2, "b");
  a->Length = 4;
  b->Length = 6;
  Conc({a, b}, "--");
  conc->UpdateOutputDefinition();
  // 4 + 2 + 6, with the separator counted once between the two inputs.
  EXPECT_EQ(out->Length, 12);
  EXPECT_EQ(out->nLines, 1);
  EXPECT_FALSE(out->MultiLine);
  a->Length = 4000;
  b->Length = 4000;
  conc->UpdateOutputDefinition();
  // The sum would be 8002, so the length stops at its upper limit.
  EXPECT_EQ(out->Length, 4095);
}

TEST_F(ConcTest, ComposesTheTextThePrinterJoinsItself) {
  TVar* a = Var(7, "x");
  a->Prefix = TKadroContents("<");
  TVar* b = Var(8, "y");
  // An id of more than three digits keeps them all, and the command's length counts them: a cut
  // id, or a length of three, would name another variable.
  TVar* c = Var(10001, "z");
  Conc({a, b, c}, "/");
  std::string text;
  conc->GetPrinterComposition(text);
  // Each variable becomes two escape characters, #, a three-digit length and the ID padded to at
  // least three digits. ID 7 gives 003 and 007, ID 10001 gives 005 and 10001. The prefix and the
  // separators go in as plain text, the current values not at all.
  EXPECT_EQ(text, std::string("<\x1b\x1b#003007/\x1b\x1b#003008/\x1b\x1b#00510001"));
}

TEST_F(ConcTest, ANestedConcatenationComposesInPlaceAndLendsItsPrinterClock) {
  TVar* a = Var(1, "a");
  TVar* clock = Var(2, "", VarPrinterClock);
  auto inner = std::make_unique<TConcOperator>(label.get(), 2, nullptr, 0);
  inner->AppendEntry(a);
  inner->AppendEntry(clock);
  std::strcpy(inner->Separator, "-");
  TVar* middle = Output(3);
  inner->AddOutput(middle);
  // Ownership moves to the label here and the local pointer is empty afterwards, so the inner
  // operator is set up completely before this line.
  label->Functions.Add(std::move(inner));
  TVar* b = Var(4, "b");
  Conc({middle, b}, "/");
  std::string text;
  conc->GetPrinterComposition(text);
  // The middle variable does not appear as ID 3: the two inputs of the function that fills it
  // stand in its place, joined by that function's own separator.
  EXPECT_EQ(text, std::string("\x1b\x1b#003001-\x1b\x1b#003002/\x1b\x1b#003004"));
  TVar* found = nullptr;
  ASSERT_TRUE(conc->FindPrinterClockInput(found));
  // The clock is no direct input of the outer function; the search reaches it through the function
  // that fills the middle variable.
  EXPECT_EQ(found, clock);
}

TEST_F(ConcTest, RecordRoundTripsAndRestoresLinksByPosition) {
  TVar* a = Var(1, "a");
  TVar* b = Var(2, "b");
  Conc({b, a, b}, "#9");
  auto read = RoundTrip<TConcOperator>(*conc);
  ASSERT_TRUE(read);
  // The record keeps the separator as typed, before any decoding.
  EXPECT_STREQ(read->Separator, "#9");
  EXPECT_EQ(read->Order, (std::vector<int32_t>{2, 1, 2}));
  read->SaveLinksByName();
  b->ID = 20;  // a paste renumbered the variable
  read->RestoreLinksByName();
  // The order list holds IDs, not pointers, so a renumbered variable would be lost without the
  // save and restore around it. Both places that named b now hold 20.
  EXPECT_EQ(read->Order, (std::vector<int32_t>{20, 1, 20}));
  EXPECT_FALSE(read->LinksSaved());
}

TEST_F(ConcTest, ARecordWithTooManyEntriesIsRefused) {
  TVar* a = Var(1, "a");
  Conc({a}, "");
  conc->nVariables = 513;
  // Count and list agree and ID 1 exists, so the number of entries is the one thing left to
  // refuse. Save writes the record without complaint; the refusal comes from Load.
  conc->Order.assign(513, 1);
  kadro::test::RecordStreams s;
  conc->Save(s.io);
  TConcOperator read{TOperator(label.get())};
  EXPECT_THROW(read.Load(s.io, label->Vars), TXIO);
}

// ---------------------------------------------------------------------------------------------
// Subset

TEST(ExtractDelimitedField, TakesQuotedAndPlainFields) {
  struct Case {
    std::string text;
    int n;
    char quote, separator;
    std::string expected;
  };
  // Field numbers start at 1, and a number past the last field gives an empty string. A doubled
  // quote inside a quoted field stands for one quote. A carriage return ends a field like the
  // separator does, but the line feed after it stays as the first character of the next field.
  const Case cases[] = {
      {"a;|b;c|;d", 2, '|', ';', "b;c"},
      {"a;|b;c|;d", 3, '|', ';', "d"},
      {"a;|b;c|;d", 4, '|', ';', ""},
      {"a;|say ||hi|||;x", 2, '|', ';', "say |hi|"},
      {"a\rb", 2, '"', ',', "b"},
      {"a\r\nb", 2, '"', ',', "\nb"},
      {"a,b,", 3, '"', ',', ""},
      {"\"\"x,y", 1, '"', ',', "x"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ExtractDelimitedField(cases[i].text, cases[i].n, cases[i].quote, cases[i].separator), cases[i].expected);
    // Copying unit by unit is a correct widening because the texts are plain ASCII.
    const std::u16string wide(cases[i].text.begin(), cases[i].text.end());
    const std::u16string expected(cases[i].expected.begin(), cases[i].expected.end());
    EXPECT_EQ(ExtractDelimitedFieldW(wide, cases[i].n, cases[i].quote, cases[i].separator), expected);
  }
  int start = -1, end = -1;
  EXPECT_EQ(ExtractDelimitedField("ab,cd,ef", 2, '"', ',', &start, &end), "cd");
  // The positions count from 0 and the end is one past the last character: in "ab,cd,ef" the field
  // covers 3 and 4.
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 5);
}

TEST_F(FunctionTest, SubsetTakesAStretchOrAField) {
  struct Case {
    std::string text;
    int offset, length;
    bool delimited;
    std::string expected;
  };
  // Offsets count from 0. A stretch running past the end is shortened, and an offset at the end, a
  // negative offset or a negative length gives an empty text with answer 0.
  const Case cases[] = {
      {"ABCDEFG", 2, 3, false, "CDE"}, {"AB", 2, 3, false, ""},    {"ABCDEFG", 5, 10, false, "FG"},
      {"ABCDEFG", -1, 3, false, ""},   {"ABCDEFG", 1, -4, false, ""}, {"x,\"y,z\",w", 0, 0, true, "y,z"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    label = std::make_unique<TLabel>(false);
    TSubsetOperator f(label.get(), 1);
    f.AddInput(Var(1, cases[i].text));
    TVar* out = Output(2, 50);
    f.AddOutput(out);
    f.Offset = cases[i].offset;
    f.Length = cases[i].length;
    f.Delimited = cases[i].delimited;
    f.FieldNumber = 2;
    ASSERT_EQ(f.Evaluate(), 0);
    EXPECT_EQ(out->Value.Narrow(), cases[i].expected);
    // A stretch hands its Length to the output whatever came out, for example 10 for "FG". A
    // delimited field leaves the output's 50 alone.
    EXPECT_EQ(out->Length, cases[i].delimited ? 50 : cases[i].length);
  }
  TSubsetOperator lonely(label.get(), 2);
  EXPECT_EQ(lonely.Evaluate(), 1065);
}

TEST_F(FunctionTest, SubsetRecordRoundTripsAndKeepsDefaultsWithoutItsSubStream) {
  TSubsetOperator f(label.get(), 3);
  f.AddInput(Var(1, "x"));
  f.AddOutput(Output(2));
  f.Offset = 4;
  f.Length = 6;
  f.Delimited = true;
  f.Delimiter = '|';
  f.Separator = ';';
  f.FieldNumber = 5;
  auto read = RoundTrip<TSubsetOperator>(f);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Offset, 4);
  EXPECT_EQ(read->Length, 6);
  EXPECT_TRUE(read->Delimited);
  EXPECT_EQ(read->Delimiter, '|');
  EXPECT_EQ(read->Separator, ';');
  EXPECT_EQ(read->FieldNumber, 5);

  // A file without the delimited settings: their defaults.
  kadro::test::RecordStreams s;
  f.Save(s.io);
  // Save has already filled this slot, and the others stay as they are, so Load still succeeds.
  // The operator saved '|', ';' and 5, so any of them showing up below would mean the defaults
  // were not used.
  s.slots[4].str("");
  TSubsetOperator old{TOperator(label.get())};
  ASSERT_TRUE(old.Load(s.io, label->Vars));
  EXPECT_FALSE(old.Delimited);
  EXPECT_EQ(old.Delimiter, '"');
  EXPECT_EQ(old.Separator, ',');
  EXPECT_EQ(old.FieldNumber, 1);
}

// ---------------------------------------------------------------------------------------------
// Check digit

class AlgoTest : public FunctionTest {
 protected:
  // The library pointer is static and points at a member of this fixture. TearDown takes it back
  // before that member is destroyed.
  void SetUp() override {
    FunctionTest::SetUp();
    TAlgoOperator::SetLibraryForTesting(&algo);
  }
  void TearDown() override {
    TAlgoOperator::SetLibraryForTesting(nullptr);
    FunctionTest::TearDown();
  }
  TAlgo algo;
};

TEST_F(AlgoTest, AppendsTheCheckCharactersOfPublishedNumbers) {
  struct Case {
    const char* algorithm;
    std::string input, expected;
  };
  // Worked sums: the first number weighs 89 and needs 1 to reach 90. The Luhn digits add up to 67
  // and need 3 to reach 70. The ISBN digits, weighted 10 down to 2, give 130 and need 2 for 132,
  // which is 12 times 11. Names match in any letter case.
  const Case cases[] = {
      {"GS1 Modulo 10", "400638133393", "4006381333931"},
      {"gs1 modulo 10", "0001234560001", "00012345600012"},
      {"Luhn Modulo 10", "7992739871", "79927398713"},
      {"ISBN Modulo 11", "030640615", "0306406152"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    label = std::make_unique<TLabel>(false);
    TAlgoOperator f(label.get(), 1);
    TVar* in = Var(1, cases[i].input);
    // The output's size is derived from this length, not from the value, so it has to be set.
    in->Length = static_cast<int>(cases[i].input.size());
    f.AddInput(in);
    // One character is too short for any result, so Evaluate must enlarge the output before it
    // writes.
    TVar* out = Output(2, 1);
    f.AddOutput(out);
    f.AlgoName = cases[i].algorithm;
    ASSERT_EQ(f.Evaluate(), 0);
    EXPECT_EQ(out->Value.Narrow(), cases[i].expected);
    EXPECT_EQ(out->Length, in->Length + 1);
  }
}

TEST_F(AlgoTest, AnUnknownAlgorithmSizesForOneCharacterAndAnswers1164) {
  TAlgoOperator f(label.get(), 1);
  TVar* in = Var(1, "123");
  in->Length = 3;
  f.AddInput(in);
  TVar* out = Output(2, 1);
  out->Value = TKadroContents("kept");
  f.AddOutput(out);
  f.AlgoName = "NoSuchAlgorithm";
  EXPECT_EQ(f.Evaluate(), 1164);
  // The sizing for 3 + 1 characters takes place although the function then answers an error and
  // leaves the value alone.
  EXPECT_EQ(out->Length, 4);
  EXPECT_EQ(out->Value.Narrow(), "kept");
}

TEST_F(AlgoTest, DescriptionAndRecord) {
  TAlgoOperator f(label.get(), 5);
  f.SetName("abc");
  f.AlgoName = "Mod1";
  char buffer[64] = "";
  ASSERT_EQ(f.GetDescriptionText(buffer, sizeof buffer, false), 0);
  EXPECT_STREQ(buffer, "FuncName=abc\r\nFuncAlgoName=Mod1\r\n");
  char small[5] = "xy";
  // A buffer that is too small is left untouched and the answer is the size needed: 14 + 19 = 33
  // characters with both line ends, without the terminating zero.
  EXPECT_EQ(f.GetDescriptionText(small, sizeof small, false), 33);
  EXPECT_STREQ(small, "xy");
  auto read = RoundTrip<TAlgoOperator>(f);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->AlgoName, "Mod1");
}

// ---------------------------------------------------------------------------------------------
// Linear

TEST_F(FunctionTest, LinearComputesAndRoundsByTheOutputFormat) {
  TFormat whole(1, TKadroContents("Numeric"));
  struct Case {
    std::string a, b, x;
    bool divide;
    bool wholeFormat;
    int answer;
    std::string expected;
  };
  // The formula is a * x + b, or x / a + b when dividing: 2 * 3 + 1 = 7 and 2 / 4 + 1 = 1.5.
  // Numbers are read as far as they go, so "12abc" counts as 12 and an empty text as 0. Dividing
  // by 0 and a product too large for a double both answer 1262.
  const Case cases[] = {
      {"2", "1", "3", false, true, 0, "7"},
      {"4", "1", "2", true, true, 0, "2"},  // 1.5 printed without decimals rounds to even
      {"0", "1", "2", true, true, 1262, "kept"},
      {"1.5e1", "0", "2", false, true, 0, "30"},
      {"12abc", "0", "1", false, true, 0, "12"},
      {"", "5", "9", false, true, 0, "5"},
      {"1e308", "0", "1e308", false, true, 1262, "kept"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    label = std::make_unique<TLabel>(false);
    TLinFuncOperator f(label.get(), 1);
    TVar* x = Var(1, cases[i].x);
    f.AddInput(x);
    // Being an input is not enough: InVar says which of the inputs is x.
    f.InVar = x;
    TVar* out = Output(2);
    out->Value = TKadroContents("kept");
    if (cases[i].wholeFormat) out->Format = &whole;
    f.AddOutput(out);
    f.AConst = cases[i].a;
    f.BConst = cases[i].b;
    f.Divide = cases[i].divide;
    EXPECT_EQ(f.Evaluate(), cases[i].answer);
    EXPECT_EQ(out->Value.Narrow(), cases[i].expected);
  }
}

TEST_F(FunctionTest, LinearHandsOnEightDecimalsWithoutTheWholeNumberFormat) {
  TLinFuncOperator f(label.get(), 1);
  TVar* x = Var(1, "2");
  f.AddInput(x);
  f.InVar = x;
  TVar* out = Output(2);
  f.AddOutput(out);
  f.AConst = "4";
  f.BConst = "1";
  f.Divide = true;
  ASSERT_EQ(f.Evaluate(), 0);
  // Without the numeric format on the output, 2 / 4 + 1 keeps its fraction.
  EXPECT_DOUBLE_EQ(out->GetNumber(), 1.5);
  TLinFuncOperator none(label.get(), 2);
  EXPECT_EQ(none.Evaluate(), 1065);
}

TEST_F(FunctionTest, LinearRecordKeepsLinksAndTheDividingMode) {
  TLinFuncOperator f(label.get(), 4);
  TVar* x = Var(1, "3");
  TVar* a = Var(2, "2");
  TVar* b = Var(3, "1");
  for (TVar* v : {x, a, b}) f.AddInput(v);
  f.AddOutput(Output(9));
  f.InVar = x;
  f.VarA = a;
  f.bVarA = true;
  f.VarB = b;
  f.bVarB = true;
  f.AConst = "1.25";
  for (bool divide : {false, true}) {
    SCOPED_TRACE(divide);
    f.Divide = divide;
    auto read = RoundTrip<TLinFuncOperator>(f);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->InVar, x);
    EXPECT_EQ(read->VarA, a);
    EXPECT_EQ(read->VarB, b);
    EXPECT_TRUE(read->bVarA && read->bVarB);
    EXPECT_EQ(read->Divide, divide);
    // The constant is stored even while a variable supplies a, so switching back to it loses
    // nothing.
    EXPECT_EQ(read->AConst, "1.25");
  }
  // "bVarA" 2: the dividing mode with a constant a.
  f.bVarA = false;
  f.Divide = true;
  auto read = RoundTrip<TLinFuncOperator>(f);
  EXPECT_TRUE(read->Divide);
  EXPECT_FALSE(read->bVarA);
  // Replacing a variable that is both x and a moves both links.
  f.VarA = x;
  TVar* y = Var(5, "8");
  // One call has to move every role the old variable plays, or the operator would keep a link to a
  // variable that was replaced.
  f.ReplaceVariable(x, y);
  EXPECT_EQ(f.InVar, y);
  EXPECT_EQ(f.VarA, y);
}

// ---------------------------------------------------------------------------------------------
// Date addition

class DateAddTest : public FunctionTest {
 protected:
  // Prepares a date input with its picture, format and length. The amounts to add are left to each
  // test.
  void SetUp() override {
    FunctionTest::SetUp();
    f = std::make_unique<TDateAddOperator>(label.get(), 1);
    date = Var(1, "31.01.2023");
    date->SetPictureType(PictureDate);
    date->GetInputPicture()->SetText("DD.MM.YYYY");
    date->GetOutputPicture()->SetText("DD.MM.YYYY");
    date->Format = &dateFormat;
    date->Length = 10;
    f->AddInput(date);
    f->InVar = date;
    // Length 3 is too short for a date on purpose, so a correct result shows that Evaluate resized
    // the output.
    out = Output(2, 3);
    out->SetPictureType(PictureDate);
    f->AddOutput(out);
  }
  void TearDown() override {
    f.reset();
    FunctionTest::TearDown();
  }
  TFormat dateFormat{6, TKadroContents("Date")};
  std::unique_ptr<TDateAddOperator> f;
  TVar* date = nullptr;
  TVar* out = nullptr;
};

TEST_F(DateAddTest, AddsYearsMonthsAndDaysOverMonthEnds) {
  struct Case {
    std::string date;
    int days, months, years;
    std::string expected;
  };
  // A day that the target month lacks becomes its last day: 31 January plus one month is 28 or 29
  // February, and 29 February plus one year is 28 February. Eighteen months back from June 2023
  // crosses two year ends. The last case lands exactly on the latest date allowed.
  const Case cases[] = {
      {"31.01.2023", 0, 1, 0, "28.02.2023"}, {"31.01.2024", 0, 1, 0, "29.02.2024"},
      {"29.02.2024", 0, 0, 1, "28.02.2025"}, {"31.01.2023", 1, 1, 0, "01.03.2023"},
      {"01.03.2023", -1, 0, 0, "28.02.2023"}, {"15.06.2023", 0, -18, 0, "15.12.2021"},
      {"31.12.9998", 365, 0, 0, "31.12.9999"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    date->Value = TKadroContents(cases[i].date);
    f->Days = cases[i].days;
    f->Months = cases[i].months;
    f->Years = cases[i].years;
    ASSERT_EQ(f->Evaluate(), 0);
    EXPECT_EQ(out->Value.Narrow(), cases[i].expected);
    // The output takes the input's picture and length first.
    EXPECT_EQ(out->Length, 10);
    EXPECT_EQ(out->GetInputPicture()->GetText(), "DD.MM.YYYY");
  }
}

TEST_F(DateAddTest, AmountsFromVariablesAndTheLimitsOfTheCalendar) {
  TVar* days = Var(3, "10");
  f->AddInput(days);
  f->DayVar = days;
  f->bVarDay = true;
  date->Value = TKadroContents("01.01.2023");
  ASSERT_EQ(f->Evaluate(), 0);
  EXPECT_EQ(out->Value.Narrow(), "11.01.2023");
  days->Value = TKadroContents("abc");
  ASSERT_EQ(f->Evaluate(), 0);
  // A text that is no number counts as 0 days, so the date comes back unchanged.
  EXPECT_EQ(out->Value.Narrow(), "01.01.2023");

  struct Case {
    std::string date, days;
  };
  // Past the year 9999, before 1601, and amounts that would overflow the arithmetic.
  const Case refused[] = {{"31.12.9999", "1"}, {"01.01.1601", "-1"}, {"01.01.2023", "99999999999999999999"},
                          {"01.01.2023", "-2147483648"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.days);
    // Each refusal must leave exactly one text pair, so the global list starts empty for every
    // case.
    ExtKadroError().Clear();
    out->Value = TKadroContents("kept");
    date->Value = TKadroContents(c.date);
    days->Value = TKadroContents(c.days);
    EXPECT_EQ(f->Evaluate(), 1065);
    EXPECT_EQ(out->Value.Narrow(), "kept");
    EXPECT_EQ(ExtKadroError().GetTextPairCount(), 1);
  }
  f->DayVar = nullptr;
  // The flag still asks for a variable, and there is none; the constant amount is not used in its
  // place.
  EXPECT_EQ(f->Evaluate(), 1065);
  date->Format = nullptr;
  f->bVarDay = false;
  // Now the amount is a plain constant again, and the missing format on the input is enough for
  // the same answer.
  EXPECT_EQ(f->Evaluate(), 1065);
}

TEST_F(DateAddTest, ARecomputationOutsideARunTakesTheValuesOfThatRun) {
  TVar* days = Var(3, "1");
  f->AddInput(days);
  f->DayVar = days;
  f->bVarDay = true;
  date->Value = TKadroContents("01.01.2023");
  date->PreviewValue = TKadroContents("10.05.2023");
  days->PreviewValue = TKadroContents("5");
  label->FillingPreview = true;
  ASSERT_EQ(f->Evaluate(), 0);
  // In this mode both reading and writing use PreviewValue: 10 May plus 5 days.
  EXPECT_EQ(out->PreviewValue.Narrow(), "15.05.2023");
  // A variable with no value of that run yet gives its current one.
  days->PreviewValue = TKadroContents(std::string());
  ASSERT_EQ(f->Evaluate(), 0);
  // The empty amount falls back to its current value 1, while the date still comes from the run.
  EXPECT_EQ(out->PreviewValue.Narrow(), "11.05.2023");
  // Outside that mode the current values count.
  label->FillingPreview = false;
  ASSERT_EQ(f->Evaluate(), 0);
  // 1 January plus 1 day, written to Value this time.
  EXPECT_EQ(out->Value.Narrow(), "02.01.2023");
}

TEST_F(DateAddTest, RecordRoundTripsAndOldFilesHaveNoLinks) {
  TVar* months = Var(3, "2");
  f->AddInput(months);
  f->MonthVar = months;
  f->bVarMonth = true;
  f->Days = 3;
  f->Years = -2;
  auto read = RoundTrip<TDateAddOperator>(*f);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Days, 3);
  EXPECT_EQ(read->Years, -2);
  EXPECT_EQ(read->InVar, date);
  EXPECT_EQ(read->MonthVar, months);
  EXPECT_TRUE(read->bVarMonth);
  EXPECT_FALSE(read->bVarDay || read->bVarYear);

  // The number is set on the label, so it governs both the saving and the loading below. Records
  // of that age carry no variable links.
  label->Version = 23;
  kadro::test::RecordStreams s;
  f->Save(s.io);
  TDateAddOperator old{TOperator(label.get())};
  ASSERT_TRUE(old.Load(s.io, label->Vars));
  EXPECT_EQ(old.InVar, nullptr);
  // Without InVar there is no date to start from, so the function refuses until it is linked
  // again.
  EXPECT_EQ(old.Evaluate(), 1065);
}

}  // namespace
