/*
 * Feeds request texts to the two parsers of TPrintRequest and compares what comes out with tables
 * of expected values. ParsePrint takes the long form, where quantity, skip, copies and sets are
 * followed by option words; ParseSession is asked for a quantity and a skip alone. The counts of a
 * parsed request then go through PrintCountsOutOfRange, because parsing lets through numbers that
 * a job may not have. Each row parses its own text, so the rows share no state and can stand in
 * any order.
 */
#include "automation/TPrintRequest.h"
#include "tests/support/KadroFixture.h"

namespace {

TEST(TPrintRequest, PrintRequestsBecomeTheRunsValuesAndJobLines) {
  // Copies and sets that are left out or below 1 come back as 1: "3,1,-4,0" keeps quantity 3 and
  // skip 1 but gives one copy and one set.
  struct Case {
    const char* text;
    int quantity, skip, copies, sets, mode;
    bool stopUpdates;
    // Compared as one string, so the order of the lines counts. The StoreLocation line needs
    // RECALLPRINTING earlier in the text: with the two words swapped it is missing.
    const char* jobLines;
    // Tells a zero that was asked for from one that stands for missing digits: "0" and "" both
    // give quantity 0, but the flag is set for "" alone.
    bool unreadable;
  } cases[] = {
      {"10", 10, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"unlimited", -1, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"Variable", -2, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"-1", -1, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      // A leading blank makes the keyword a number without digits: 0, and a slip we flag.
      {" unlimited", 0, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", true},
      {"", 0, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", true},
      {"0", 0, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"12abc  ,  3x ", 12, 3, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"5,2,3,1,SIMULATE,DISABLERFID", 5, 2, 3, 1, 7, false,
       "WriteRFID=NO\r\nRecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"3,,0", 3, 0, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"3,1,-4,0", 3, 1, 1, 1, 1, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"1,0,1,1,RECALLPRINTING,STORELOCATION=A1", 1, 0, 1, 1, 1, false,
       "RecallPrinting=YES\r\nNormalPrinting=NO\r\nStoreLocation=A1\r\n", false},
      {"1,0,1,1,STORELOCATION=A1,RECALLPRINTING", 1, 0, 1, 1, 1, false,
       "RecallPrinting=YES\r\nNormalPrinting=NO\r\n", false},
      {"1,0,1,1,RECALLPRINTING,STORELOCATION=A1,PUREPRINT", 1, 0, 1, 1, 1, false,
       "RecallPrinting=YES\r\nNormalPrinting=NO\r\nStoreLocation=A1,PUREPRINT\r\n", false},
      {"1,0,1,1,RECALLPRINTING,storelocation=A1", 1, 0, 1, 1, 1, false,
       "RecallPrinting=YES\r\nNormalPrinting=NO\r\n", false},
      {"1,0,1,1, purePrint ,NORMALPRINTING,stopupdates,WHATEVER,PUREPRINT", 1, 0, 1, 1, 1, true,
       "PurePrint=YES\r\nRecallPrinting=NO\r\nNormalPrinting=YES\r\n", false},
      // Later words end at "=" too, so a value of an unknown word can hold an option word.
      {"1,0,1,1,X,KEY=SIMULATE", 1, 0, 1, 1, 7, false, "RecallPrinting=NO\r\nNormalPrinting=NO\r\n", false},
      {"1,0,1,1,RECALLPRINTING,STORELOCATION=", 1, 0, 1, 1, 1, false,
       "RecallPrinting=YES\r\nNormalPrinting=NO\r\n", false},
  };
  for (const Case& c : cases) {
    const TPrintRequest r = TPrintRequest::ParsePrint(c.text);
    EXPECT_EQ(r.Quantity, c.quantity) << c.text;
    EXPECT_EQ(r.Skip, c.skip) << c.text;
    EXPECT_EQ(r.Copies, c.copies) << c.text;
    EXPECT_EQ(r.Sets, c.sets) << c.text;
    EXPECT_EQ(r.PrintMode(), c.mode) << c.text;
    EXPECT_EQ(r.StopUpdates, c.stopUpdates) << c.text;
    EXPECT_EQ(r.JobLines(), c.jobLines) << c.text;
    EXPECT_EQ(r.QuantityUnreadable, c.unreadable) << c.text;
  }
}

// A request's counts have the bounds of a job line: the words print until stopped or by a
// variable, a number must be 1 or more, and no count (nor all the labels asked for) may pass 32
// bits.
TEST(TPrintRequest, CountsHaveTheBoundsOfJobLines) {
  // "2,0,1073741824" asks for 2 x 1073741824 = 2147483648 labels, one more than a signed 32-bit
  // number holds, though each count fits by itself. A lone 2147483647 still passes.
  const struct {
    const char* text;
    bool inRange;
  } cases[] = {{"UNLIMITED", true}, {"variable,0,4,2", true}, {"5,0,3,2", true}, {"-1", false}, {"-2", false},
               {"99999999999", false}, {"1,0,2147483647,2147483647", false}, {"2,0,1073741824", false},
               {"1,99999999999", false}, {"2147483647", true}};
  for (const auto& c : cases) {
    const TPrintRequest r = TPrintRequest::ParsePrint(c.text);
    // "UNLIMITED" and "-1" both parse to quantity -1, yet the word is in range and the number is
    // not, so Counts() has to carry more than Quantity does.
    EXPECT_EQ(PrintCountsOutOfRange(r.Counts(), 0).empty(), c.inRange) << c.text;
  }
  EXPECT_FALSE(PrintCountsOutOfRange(TPrintRequest::ParseSession("-1,0").Counts(), 0).empty());
  EXPECT_FALSE(PrintCountsOutOfRange(TPrintRequest::ParseSession("7,99999999999").Counts(), 0).empty());
}

// Fields after the second leave both values alone: "3,1,2,3" gives quantity 3 and skip 1.
TEST(TPrintRequest, SessionRequestsTakeAQuantityAndASkip) {
  struct Case {
    const char* text;
    int quantity, skip;
  } cases[] = {{"7,4", 7, 4}, {"7", 7, 0}, {"UNLIMITED, 2 ", -1, 2}, {"variable", -2, 0}, {"3,1,2,3", 3, 1}};
  for (const Case& c : cases) {
    const TPrintRequest r = TPrintRequest::ParseSession(c.text);
    EXPECT_EQ(r.Quantity, c.quantity) << c.text;
    EXPECT_EQ(r.Skip, c.skip) << c.text;
  }
}

}  // namespace
