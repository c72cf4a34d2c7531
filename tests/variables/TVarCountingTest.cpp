#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/variables/VarTestSupport.h"
#include "variables/TPromptVar.h"

namespace {

using vartest::AsLabel;

class CountingTest : public vartest::VariablesTest {
 protected:
  // A user format with its own ordered characters.
  TFormat* Custom(int id, const std::string& chars) {
    auto f = std::make_unique<TFormat>(id, TKadroContents(std::string("custom")));
    f->CanIncrement = true;
    f->CharList = chars;
    f->AllowNone();
    for (char c : chars) f->SetAllowed(static_cast<unsigned char>(c), true);
    return AddGlobalFormat(std::move(f));
  }
  static SYSTEMTIME Day(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    return t;
  }
  // A counter that resets by the clock to "1" and counts up by one on every label.
  TVar* ClockCounter(int rolloverType) {
    TVar* v = AddVar(1);
    v->SetFormatID(1);
    v->VarIncrement.IncrementType = 1;
    v->RollOver = true;
    v->MinMax = false;
    v->DataChange = true;
    v->DateRolloverType = rolloverType;
    v->MinValue = TKadroContents(std::string("1"));
    v->Value = TKadroContents(std::string("5"));
    return v;
  }
};

// The odometer through the characters of formats: digits, letters, hexadecimal digits and a
// user format's own characters, carrying to the left and rolling over at the length.
TEST_F(CountingTest, OdometerStepsThroughTheFormatsCharacters) {
  Custom(512, "XYZ");
  struct Case {
    int formatId, type, step, length;
    const char* from;
    const char* to;
  } cases[] = {
      {0, 1, 1, 6, "a9Z", "b0A"},        // each class carries within itself
      {0, 1, 1, 3, "zz", "aaa"},         // a new first letter when there is room
      {0, 1, 1, 2, "Zz", "Aa"},          // at the length the carry is dropped
      {0, 1, 10, 4, "5", "15"},
      {0, 2, 1, 4, "a0", "zzz9"},       // a borrow past the front fills up to the length
      {1, 1, 1, 4, "0099", "0100"},
      {1, 1, 1, 3, "999", "000"},
      {4, 1, 1, 4, "FF", "100"},
      {4, 1, 3, 4, "0E", "11"},
      {4, 2, 1, 4, "10", "0F"},         // only decimal counters lose a leading zero
      {1, 2, 1, 4, "10", "9"},
      {1, 1, 1, 4, "99", "100"},
      {512, 1, 1, 4, "XZ", "YX"},
      {512, 1, 2, 4, "ZZ", "XXY"},      // a new place starts at the list's first character
      {512, 2, 1, 4, "YX", "XZ"},
      {512, 1, 1, 2, "ZZ", "XX"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    TVar v(AsLabel(label_), 1);
    v.SetFormatID(c.formatId);
    ASSERT_NE(v.Format, nullptr);
    v.Length = c.length;
    v.VarIncrement.IncrementType = c.type;
    v.VarIncrement.StepInt = c.step;
    v.Value = TKadroContents(std::string(c.from));
    v.Increment(1, 1);
    EXPECT_EQ(v.Value.Narrow(), c.to) << c.from;
  }
}

TEST_F(CountingTest, WeekNumbersStartOnMonday) {
  struct Case {
    SYSTEMTIME date;
    int week;
  } cases[] = {
      {Day(2026, 1, 1), 1},   // a Thursday
      {Day(2026, 1, 4), 1},   // Sunday of the same week
      {Day(2026, 1, 5), 2},   // Monday
      {Day(2024, 1, 1), 1},   // a Monday
      {Day(2024, 1, 8), 2},
      {Day(2023, 1, 1), 0},   // a Sunday: still the last week of the year before
      {Day(2023, 1, 2), 1},
      {Day(2023, 1, 9), 2},
      {Day(2024, 12, 31), 53},
  };
  for (const Case& c : cases) EXPECT_EQ(GetWeekNumber(c.date), c.week) << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay;
  EXPECT_EQ(DayOfYear(Day(2024, 12, 31)), 366);
  EXPECT_EQ(DayOfYear(Day(2026, 3, 1)), 60);
}

TEST_F(CountingTest, WeekRolloverComesOnTheChosenWeekday) {
  TVar v(AsLabel(label_), 1);
  v.WeekRoloverType = 2;  // Wednesday
  // Wednesday 2026-12-16 after Monday of the same week; not again after Wednesday itself.
  EXPECT_TRUE(v.IsWeekRollover(Day(2026, 12, 16), Day(2026, 12, 14)));
  EXPECT_FALSE(v.IsWeekRollover(Day(2026, 12, 16), Day(2026, 12, 16)));
  EXPECT_FALSE(v.IsWeekRollover(Day(2026, 12, 17), Day(2026, 12, 14)));
  // The last use lay in an earlier week: any Wednesday resets.
  EXPECT_TRUE(v.IsWeekRollover(Day(2026, 12, 16), Day(2026, 12, 11)));
  // A Thursday a year before has the same week number (51) and a later weekday: still another
  // week, so the Wednesday resets.
  EXPECT_TRUE(v.IsWeekRollover(Day(2026, 12, 16), Day(2025, 12, 18)));
}

TEST_F(CountingTest, DailyRolloverComesAtTheResetTime) {
  TVar v(AsLabel(label_), 1);
  const SYSTEMTIME reset = Day(2000, 1, 1, 6, 0, 0);
  v.LastDailyRollover = Day(2026, 12, 14, 5, 0, 0);
  // The same day: before six nothing, from six on once.
  EXPECT_FALSE(v.IsDailyRollover(Day(2026, 12, 14), Day(2026, 12, 14), reset, Day(2026, 12, 14, 5, 59, 59)));
  EXPECT_TRUE(v.IsDailyRollover(Day(2026, 12, 14), Day(2026, 12, 14), reset, Day(2026, 12, 14, 6, 0, 0)));
  v.LastDailyRollover = Day(2026, 12, 14, 6, 0, 0);
  EXPECT_FALSE(v.IsDailyRollover(Day(2026, 12, 14), Day(2026, 12, 14), reset, Day(2026, 12, 14, 9, 0, 0)));
  // A later day: from six on.
  EXPECT_FALSE(v.IsDailyRollover(Day(2026, 12, 14), Day(2026, 12, 15), reset, Day(2026, 12, 15, 1, 0, 0)));
  EXPECT_TRUE(v.IsDailyRollover(Day(2026, 12, 14), Day(2026, 12, 15), reset, Day(2026, 12, 15, 7, 0, 0)));
}

// Counters that reset by the clock, driven by the pinned clock label after label.
TEST_F(CountingTest, CountersResetByDateWeekAndDay) {
  {
    PinClock(2026, 12, 14, 10, 0, 0, 0);
    TVar* v = ClockCounter(1);  // a new day
    v->LastRolloverDate = Day(2026, 12, 14);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "6");
    AdvanceClock(24LL * 3600 * 1000);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "1");
    EXPECT_EQ(v->LastRolloverDate.wDay, 15);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "2");
    label_.Vars.DeleteAll();
  }
  {
    PinClock(2026, 12, 15, 23, 59, 59, 0);  // Tuesday
    TVar* v = ClockCounter(7);
    v->WeekRoloverType = 2;  // Wednesday
    v->LastRolloverDate = Day(2026, 12, 15);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "6");
    AdvanceClock(1000);  // Wednesday begins
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "1");
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "2");  // once per week
    label_.Vars.DeleteAll();
  }
  {
    PinClock(2026, 12, 14, 5, 59, 0, 0);
    TVar* v = ClockCounter(8);
    v->RolloverTime = Day(2026, 1, 1, 6, 0, 0);
    v->LastRolloverDate = Day(2026, 12, 14);
    v->LastDailyRollover = Day(2026, 12, 14, 0, 0, 0);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "6");
    AdvanceClock(60 * 1000);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "1");
    EXPECT_EQ(v->LastDailyRollover.wHour, 6);
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "2");
    label_.Vars.DeleteAll();
  }
  {
    PinClock(2026, 12, 31, 12, 0, 0, 0);
    TVar* v = ClockCounter(4);  // the day of the year
    v->LastRolloverDate = Day(2025, 12, 31);  // same day of the year, a year earlier
    v->Increment(1, 1);
    EXPECT_EQ(v->Value.Narrow(), "6");
  }
}

// Stepping before printing (the printed text is one step ahead, the value stays) against
// stepping after printing (the value itself moves on after the label).
TEST_F(CountingTest, StepBeforeAndAfterPrint) {
  TVar* before = AddVar(1);
  TVar* after = AddVar(2);
  for (TVar* v : {before, after}) {
    v->SetFormatID(1);
    v->Value = TKadroContents(std::string("5"));
  }
  before->VarIncrement.IncrementType = 3;
  after->VarIncrement.IncrementType = 1;
  std::string printedBefore, printedAfter;
  for (int label = 0; label < 3; ++label) {
    TKadroContents a, b;
    ASSERT_EQ(before->GetPrintText(a, nullptr), 0);
    ASSERT_EQ(after->GetPrintText(b, nullptr), 0);
    printedBefore += a.Narrow() + " ";
    printedAfter += b.Narrow() + " ";
    before->Increment(1, 1);
    after->Increment(1, 1);
  }
  EXPECT_EQ(printedBefore, "6 6 6 ");
  EXPECT_EQ(before->Value.Narrow(), "5");
  EXPECT_EQ(printedAfter, "5 6 7 ");
}

// A page of four labels: the run works each label's value out into its slot, then draws them.
TEST_F(CountingTest, SeriesFillsOneValueSlotPerLabel) {
  TVar* v = AddVar(1);
  v->SetFormatID(1);
  v->VarIncrement.IncrementType = 1;
  v->Count = 2;
  v->Value = TKadroContents(std::string("1"));
  v->AllocateValues(4);
  for (int n = 0; n < 4; ++n) {
    v->StoreValueAt(n);
    v->Increment(1, 1);
    v->AdvanceLabels(1, 1);
  }
  std::string slots;
  for (int n = 0; n < 4; ++n) {
    TKadroContents text;
    ASSERT_EQ(v->GetPrintTextAt(n, text), 0);
    slots += text.Narrow();
  }
  EXPECT_EQ(slots, "1122");
  EXPECT_EQ(v->Value.Narrow(), "3");
  EXPECT_EQ(v->SlotTags[1], 1);  // the count phase travels with the slot
}

}  // namespace
