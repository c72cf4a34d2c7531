/*
 * Exercises two label functions through Evaluate: one joins input variables into a GS1 data string
 * and its readable text, the other converts an amount between currencies. Each fixture first fills
 * process-wide state, the identifier list or the currency table, then tests build on the base
 * fixture's label, and TearDown empties that state again. The tests attach variables and entries,
 * call Evaluate and compare the answer code with what the outputs hold. A refused GS1 value has to
 * leave the data output untouched, while the currency function may already have written earlier
 * outputs when it answers an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/CurrencyTable.h"
#include "functions/TAppID.h"
#include "functions/TEan128Operator.h"
#include "functions/TEuroOperator.h"
#include "objects/TText.h"
#include "printrun/TProduction.h"
#include "services/TDeskTop.h"
#include "variables/TFormat.h"
#include "tests/functions/FunctionFixture.h"

namespace {

using kadro::test::FunctionTest;

// The cast is needed because 0xBC lies above the range of a signed char. The expected data strings
// carry this character at the front and again after a variable-length element that another element
// follows.
const std::string F(1, static_cast<char>(0xBC));

// Keeps the order of the global error list, so a comparison checks which entries were added and in
// what sequence. The caller has to clear the list first, or entries of an earlier case would be
// compared too.
std::vector<long> EntryIds() {
  std::vector<long> ids;
  for (int i = 0; i < ExtKadroError().GetEntryCount(); ++i) {
    long id = 0;
    TKadroContents text;
    ExtKadroError().GetEntry(i, id, text);
    ids.push_back(id);
  }
  return ids;
}

// A small identifier table: 01 (fixed numeric 14 with check digit), 10 and 21 (variable up to
// 20), 310 (fixed numeric 6 with a decimals digit), 8003 (a group of a 14-digit number with
// check digit and a serial of up to 16).
const char* kAppIds =
    "[AI1]\nID=1\nAppID=01\nMaxLen=14\nAttributes=3\nCheckDigit=1\nDescriptionENG=GTIN\n"
    "[AI2]\nID=2\nAppID=10\nMaxLen=20\nAttributes=0\nDescriptionENG=Batch\n"
    "[AI3]\nID=3\nAppID=21\nMaxLen=20\nAttributes=0\n"
    "[AI4]\nID=4\nAppID=310\nMaxLen=6\nAttributes=3\nUseMultiplier=1\n"
    "[AI5]\nID=5\nAppID=8003\nMaxLen=30\nAttributes=0\nGroup=GRAI\n"
    "[GRAI1]\nID=6\nAppID=8003\nMaxLen=14\nAttributes=3\nCheckDigit=1\n"
    "[GRAI2]\nID=7\nAppID=8003\nMaxLen=16\nAttributes=0\n";

// Loads the table above from a real file and builds the operator on the label's variables. Entry
// ids in these tests are the table's ID keys, not the printed identifiers.
class Gs1Test : public FunctionTest {
 protected:
  void SetUp() override {
    // The base class goes first because the home folder and the label used below come from it.
    FunctionTest::SetUp();
    const std::string folder = InHome("sys");
    WriteFile(folder + "/APPI.DEF", kAppIds);
    // A failed load is fatal here: GoogleTest then skips the test body, so no test runs against a
    // null operator.
    ASSERT_EQ(LoadApplicationIdentifiers(folder, "ENG"), 0);
    f = std::make_unique<TEan128Operator>(label.get(), 1, &label->Vars, true);
  }
  void TearDown() override {
    // The operator was built on the label and its variable list, so it goes before the base class
    // tears down.
    f.reset();
    ClearApplicationIdentifiers();
    FunctionTest::TearDown();
  }
  // Links a new variable to the operator twice: as an input, and by its ID in an entry that names
  // the table row. So Add(4, "001250", 2) uses the row for 310, whose decimals digit 2 makes the
  // identifier 3102.
  void Add(int appId, const std::string& value, int multiplier = 0) {
    TVar* v = Var(nextId_++, value);
    f->AddInput(v);
    TEan128Operator::Entry e;
    e.VariableID = v->ID;
    e.AppID = appId;
    e.Multiplier = multiplier;
    f->Entries.push_back(e);
  }
  std::unique_ptr<TEan128Operator> f;
  // Counts on through a whole test, so variables added for later cases never reuse an ID that an
  // earlier input still holds.
  int nextId_ = 100;
};

TEST_F(Gs1Test, TheWizardsFunctionMakesItsTwoOutputs) {
  ASSERT_NE(f->DataOutput, nullptr);
  ASSERT_NE(f->TextOutput, nullptr);
  EXPECT_EQ(f->DataOutput->LongName, "EAN");
  EXPECT_EQ(f->TextOutput->LongName, "TextEAN");
  EXPECT_NE(f->DataOutput->ID, f->TextOutput->ID);
  EXPECT_EQ(f->OutVars.Size(), 2u);
}

TEST_F(Gs1Test, BuildsElementStringsWithFnc1AndBrackets) {
  struct Case {
    std::vector<std::pair<int, std::string>> entries;
    int multiplier;
    char left, right;
    std::string data, human;
  };
  // In the first case 0001234560001 has 13 digits where 14 are fixed. Weighted 3 and 1 alternately
  // from the right the digits add up to 48, so 2 is appended to reach 50. Identifier 10 follows
  // without a separator because the element before it has a fixed length.
  const Case cases[] = {
      {{{1, "0001234560001"}, {2, "ABC12"}}, 0, '(', ')', F + "01000123456000121" + "0ABC12",
       "(01)00012345600012(10)ABC12"},
      {{{2, "A1"}, {3, "S9"}}, 0, '(', ')', F + "10A1" + F + "21S9", "(10)A1(21)S9"},
      {{{2, "A1"}, {1, "00012345600012"}}, 0, 0, 0, F + "10A1" + F + "0100012345600012", "10A10100012345600012"},
      {{{4, "001250"}}, 2, '(', ')', F + "3102001250", "(3102)001250"},
      // Sub-fields of a group join under the group's identifier; the first, one digit short, gets
      // its check digit.
      {{{6, "0001234560001"}, {7, "SER1"}, {2, "B"}}, 0, '[', ']', F + "800300012345600012SER1" + F + "10B",
       "[8003]00012345600012SER1[10]B"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Only the entries go. Variables of earlier cases stay inputs of the operator, but no entry
    // names them any more.
    f->Entries.clear();
    for (const auto& [id, value] : cases[i].entries) Add(id, value, cases[i].multiplier);
    f->LeftSeparator = cases[i].left;
    f->RightSeparator = cases[i].right;
    ASSERT_EQ(f->Evaluate(), 0);
    EXPECT_EQ(f->DataOutput->Value.Narrow(), cases[i].data);
    EXPECT_EQ(f->TextOutput->Value.Narrow(), cases[i].human);
    // The length counts the separator characters as well: the 3102 case gives 1 + 4 + 6 = 11.
    EXPECT_EQ(f->DataOutput->Length, static_cast<int>(cases[i].data.size()));
    // The design view composes the outputs from the inputs' shown texts, without the checks.
    TKadroContents shown;
    EXPECT_TRUE(f->GetOutputText(f->TextOutput->ID, shown));
    // Two characters are enough to show the opening bracket with the first digit, or the bare
    // identifier. The rest may differ, since a missing check digit is not supplied in this view.
    EXPECT_EQ(shown.Narrow().substr(0, 2), cases[i].human.substr(0, 2));
  }
}

TEST_F(Gs1Test, RefusesValuesThatBreakTheRules) {
  struct Case {
    int appId;
    std::string value;
    int answer;
    std::vector<long> details;
  };
  // The first value ends in 3 where the digits require 2. The next three have 15 characters, a
  // letter and 5 characters where 14 digits are fixed, and 21 characters exceed the 20 of
  // identifier 10. Row 6 shows that a sub-field of a group is checked like a plain entry, and 99
  // is no ID of the table.
  const Case cases[] = {
      {1, "00012345600013", 1100, {1095}},
      {1, "000123456000120", 1580, {1095, 7609, 1579}},
      {1, "0001234560001A", 1580, {15003, 1095, 7609, 1159}},
      {1, "00012", 1580, {1095, 7609, 1579}},
      {2, std::string(21, 'x'), 1580, {1095, 7609, 1579}},
      {6, "00012345600013", 1100, {1095}},
      {99, "1", 1065, {1332, 1331}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ExtKadroError().Clear();
    f->Entries.clear();
    Add(cases[i].appId, cases[i].value);
    // A marker value shows that a refusal happens before the output is written.
    f->DataOutput->Value = TKadroContents("kept");
    EXPECT_EQ(f->Evaluate(), cases[i].answer);
    EXPECT_EQ(EntryIds(), cases[i].details);
    EXPECT_EQ(f->DataOutput->Value.Narrow(), "kept");
  }
  // The weighted sum is 89, and 1 brings it to 90.
  EXPECT_EQ(Gs1CheckDigit("400638133393"), '1');
  // A label exported into the printer takes its values there: what stands in for them now is
  // not checked.
  DeskTop.LabelExportMode = true;
  f->Entries.clear();
  Add(1, "");
  Add(2, std::string(21, 'x'));
  // The answer is held in a local so that the global flag is off again before anything is
  // compared. Outside this mode the 21 characters are refused with 1580, as in the table above.
  const int exported = f->Evaluate();
  DeskTop.LabelExportMode = false;
  EXPECT_EQ(exported, 0);
}

TEST_F(Gs1Test, APrinterClockBecomesTheMarkerThePrinterReplaces) {
  Add(2, "");
  TVar* clock = label->Vars[0];  // the variable added last stands first
  clock->InputType = VarPrinterClock;
  clock->Prefix = TKadroContents("D");
  TProduction run;
  run.RunMode = 1;
  label->Production = &run;
  ASSERT_EQ(f->Evaluate(), 0);
  // The first variable of a test has ID 100, so the value ends in the prefix D, the escape
  // character, ## and 100. The clock's own empty value does not appear.
  EXPECT_EQ(f->DataOutput->Value.Narrow(), F + "10D\x1b##" + std::to_string(clock->ID));
  // Both outputs carry a value the printer fills in: a text showing the readable one takes it
  // as it is, although its format allows no control character.
  EXPECT_TRUE(f->DataOutput->HasPrinterCommands);
  EXPECT_TRUE(f->TextOutput->HasPrinterCommands);
  TFormat digits(1, TKadroContents("Numeric"));
  digits.AllowNone();
  // Only the ten digits are allowed, so the brackets, the D and the escape character would all be
  // outside this format.
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  TText readable(label.get(), 1);
  readable.Format = &digits;
  readable.Variable = f->TextOutput;
  EXPECT_TRUE(readable.SetContents(f->TextOutput->Value, -1, -1));
  EXPECT_EQ(readable.Contents.Narrow(), f->TextOutput->Value.Narrow());
  readable.Variable = nullptr;
  // A five-digit id stays whole: cut to three digits it would name another variable.
  const auto shortId = clock->ID;
  clock->ID = 10001;
  for (auto& e : f->Entries)
    if (e.VariableID == shortId) e.VariableID = clock->ID;
  // Entries find their variable by ID, which is why the loop above had to renumber them along with
  // the clock.
  ASSERT_EQ(f->Evaluate(), 0);
  EXPECT_EQ(f->DataOutput->Value.Narrow(), F + "10D\x1b##10001");
  clock->ID = shortId;
  for (auto& e : f->Entries)
    if (e.VariableID == 10001) e.VariableID = shortId;
  // A simulated run uses the clock's own text.
  run.RunMode = 2;
  clock->Value = TKadroContents("0101");
  ASSERT_EQ(f->Evaluate(), 0);
  EXPECT_EQ(f->TextOutput->Value.Narrow(), "(10)D0101");
  // The run is a local of this test while the label belongs to the fixture, so the pointer must
  // not stay behind.
  label->Production = nullptr;
  // Without a printer clock among its inputs the outputs carry plain values again.
  clock->InputType = VarPlain;
  // The flags are worked out again by Evaluate; they were true after the first run.
  ASSERT_EQ(f->Evaluate(), 0);
  EXPECT_FALSE(f->DataOutput->HasPrinterCommands);
  EXPECT_FALSE(f->TextOutput->HasPrinterCommands);
}

TEST_F(Gs1Test, SizesTheOutputsAndRoundTripsItsRecord) {
  Add(1, "0001234560001", 0);
  Add(6, "0001234560001", 0);
  Add(7, "S", 0);
  Add(2, "B", 3);
  f->Entries[3].AutoCalcs = true;
  f->LeftSeparator = '<';
  f->RightSeparator = 0;
  f->UpdateOutputDefinition();
  // The three terms are the 14 digits of 01, the 8003 group with 14 + 16 for its two sub-fields,
  // and the 20 of the batch.
  EXPECT_EQ(f->DataOutput->Length, 14 + 30 + 20);
  // The extra 3 matches one '<' for each of the three element strings; a right separator of 0 adds
  // nothing.
  EXPECT_EQ(f->TextOutput->Length, 14 + 30 + 20 + 3);
  auto read = RoundTrip<TEan128Operator>(*f);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->LeftSeparator, '<');
  EXPECT_EQ(read->RightSeparator, 0);
  ASSERT_EQ(read->Entries.size(), 4u);
  EXPECT_EQ(read->Entries[3].AppID, 2);
  EXPECT_EQ(read->Entries[3].Multiplier, 3);
  EXPECT_TRUE(read->Entries[3].AutoCalcs);
  // Reading resolves the stored links to the very same variables of the label, hence the
  // comparison of pointers.
  EXPECT_EQ(read->DataOutput, f->DataOutput);
  EXPECT_EQ(read->TextOutput, f->TextOutput);
}

// ---------------------------------------------------------------------------------------------
// Currency conversion

class EuroTest : public FunctionTest {
 protected:
  // Puts three currencies into the global table. Rates are units per euro, and ZERO exists only to
  // have a known name with an unusable rate.
  void SetUp() override {
    FunctionTest::SetUp();
    CurrencyTable = std::make_unique<TEuroCurrency[]>(3);
    // The count is kept apart from the array and has to match its size.
    CurrencyCount = 3;
    CurrencyTable[0].Name = "EUR";
    CurrencyTable[0].Rate = 1.0;
    CurrencyTable[1].Name = "DEM";
    CurrencyTable[1].Symbol = "DM";
    CurrencyTable[1].Rate = 1.95583;
    CurrencyTable[2].Name = "ZERO";
    CurrencyTable[2].Rate = 0;
  }
  void TearDown() override {
    ReleaseCurrencyTable();
    FunctionTest::TearDown();
  }
  // Builds a fresh operator with one amount and one output per target currency, numbered from 10
  // in the order of the targets.
  TEuroOperator& Make(const std::string& from, const std::vector<std::string>& to, const std::string& amount) {
    f = std::make_unique<TEuroOperator>(label.get(), 1);
    f->InCurrency = from;
    f->AddInput(Var(1, amount));
    for (size_t i = 0; i < to.size(); ++i) {
      TVar* out = Output(static_cast<int>(10 + i));
      f->AddOutput(out);
      // Asking for the index just past the last entry creates that entry, so the loop has to go up
      // one by one.
      TEuroVar* e = f->GetCurrencyEntry(static_cast<int>(i));
      e->OutCurrency = to[i];
      e->Variable = out;
    }
    return *f;
  }
  std::unique_ptr<TEuroOperator> f;
};

TEST(RoundCurrency, RoundsToTheStepOfEachCode) {
  // Codes 8 and 9 give 0 because the amount is nearer to 0 than to their first step. An unknown
  // code such as 42 rounds like code 0.
  const std::pair<int, std::string> cases[] = {{0, "19.56"}, {1, "19.55"}, {2, "19.60"}, {3, "19.50"},
                                               {4, "19.50"}, {5, "20"},    {6, "20"},    {7, "20"},
                                               {8, "0"},     {9, "0"},     {42, "19.56"}};
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RoundCurrency(19.5583, code), text);
  }
  EXPECT_EQ(RoundCurrency(-19.5583, 0), "-19.56");
  // A count of steps beyond 32 bits has no text.
  EXPECT_EQ(RoundCurrency(1e300, 1), "");
}

TEST_F(EuroTest, ConvertsBothWays) {
  Make("EUR", {"DEM"}, "10");
  ASSERT_EQ(f->Evaluate(), 0);
  TVar* out = f->GetCurrencyEntry(0)->Variable;
  // 10 times 1.95583 is 19.5583, rounded to 19.56. The way back gives 10.0009 before rounding, and
  // there the codes are matched without regard to case.
  EXPECT_DOUBLE_EQ(out->GetNumber(), 19.56);
  EXPECT_TRUE(out->Changed);
  Make("dem", {"eur"}, "19.56");
  ASSERT_EQ(f->Evaluate(), 0);
  EXPECT_DOUBLE_EQ(f->GetCurrencyEntry(0)->Variable->GetNumber(), 10.0);
}

TEST_F(EuroTest, MissingCurrenciesAndEntriesAnswer1065) {
  Make("XXX", {"DEM"}, "10");
  EXPECT_EQ(f->Evaluate(), 1065);
  Make("ZERO", {"DEM"}, "10");
  EXPECT_EQ(f->Evaluate(), 1065);
  Make("EUR", {"DEM", "XXX"}, "10");
  EXPECT_EQ(f->Evaluate(), 1065);
  // Entries are worked through in order, so the first output has its result although the second
  // currency is unknown.
  EXPECT_DOUBLE_EQ(f->GetCurrencyEntry(0)->Variable->GetNumber(), 19.56);
  f->GetCurrencyEntry(1)->OutCurrency = "DEM";
  f->GetCurrencyEntry(1)->Variable = nullptr;
  EXPECT_EQ(f->Evaluate(), 1065);
  TEuroOperator empty(label.get(), 3);
  EXPECT_EQ(empty.Evaluate(), 1065);
}

TEST_F(EuroTest, RecordRoundTripsAndDropsEntriesWithoutTheirVariable) {
  Make("EUR", {"DEM", "EUR"}, "10");
  f->Rounding = 4;
  f->GetCurrencyEntry(2)->OutCurrency = "DEM";  // no variable: stored with VarID -1
  // The third entry has no variable and is dropped while reading, which leaves two.
  auto read = RoundTrip<TEuroOperator>(*f);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->InCurrency, "EUR");
  EXPECT_EQ(read->Rounding, 4);
  ASSERT_EQ(read->EntryCount(), 2u);
  // The test sets no symbol on the entry; DM comes from the currency table's row for DEM.
  EXPECT_EQ(read->GetCurrencyEntry(0)->Symbol, "DM");
  EXPECT_EQ(read->GetCurrencyEntry(0)->Variable, f->GetCurrencyEntry(0)->Variable);
  EXPECT_EQ(read->GetCurrencyEntry(1)->OutCurrency, "EUR");

  // Links by name survive a paste that renumbers the outputs.
  read->SaveLinksByName();
  // The names were saved while the link was still intact; clearing the pointer shows that the
  // restore works from them alone.
  read->GetCurrencyEntry(0)->Variable = nullptr;
  read->RestoreLinksByName();
  EXPECT_EQ(read->GetCurrencyEntry(0)->Variable, f->GetCurrencyEntry(0)->Variable);

  // A clone has its own input and outputs, added to the given list.
  TVars pasted(label.get(), true);
  auto clone = f->Clone(pasted);
  // One input and two outputs.
  EXPECT_EQ(pasted.Size(), 3u);
  auto* typed = dynamic_cast<TEuroOperator*>(clone.get());
  ASSERT_NE(typed, nullptr);
  // The clone is taken from the original, not from the record, so the entry without a variable is
  // still there.
  EXPECT_EQ(typed->EntryCount(), 3u);
  EXPECT_NE(typed->GetCurrencyEntry(0)->Variable, f->GetCurrencyEntry(0)->Variable);
  clone.reset();
}

}  // namespace
