/*
 * Checks how date and time pictures write a value as text, read text back, step a value and judge
 * a picture string. The cases stand in tables that the tests walk through. FormatDateWith and
 * FormatTimeWith also supply the text for the round trips. ParseDate and ParseTime leave their
 * result in the picture object's fields, while AddStep rewrites the contents it is given.
 */
#include <gtest/gtest.h>

#include "tests/variables/VarTestSupport.h"
#include "variables/TDatePicture.h"

namespace {

using vartest::VariablesTest;

class CalendarPictureTest : public VariablesTest {};

std::string FormatDateWith(const std::string& picture, int d, int m, int y) {
  TDatePicture p(picture);
  TKadroContents out;
  p.FormatValue(out, TPictureValue::FromDate(d, m, y));
  return out.Narrow();
}

// The hour goes in on the 24-hour clock whatever the picture prints: 13 with "h12:mm" comes out as
// "1:05".
std::string FormatTimeWith(const std::string& picture, int h, int m, int s) {
  TTimePicture p(picture);
  TKadroContents out;
  p.FormatValue(out, TPictureValue::FromTime(h, m, s));
  return out.Narrow();
}

// 1 and 3 January 2021, a Friday and a Sunday, are week 0 and Monday the 4th is week 1; 31
// December 2024 is week 53, where ISO 8601 would say 1. Day 60 is 31 + 29, and JJJ alone pads it.
// Runs such as YYY or NN print nothing, but the characters between them stay.
TEST_F(CalendarPictureTest, DateTokensOverMonthEndsLeapDaysAndWeekEdges) {
  struct Case {
    const char* picture;
    int d, m, y;
    const char* text;
  } cases[] = {
      {"DD.MM.YYYY", 31, 12, 2024, "31.12.2024"}, {"JJJ", 31, 12, 2024, "366"},
      {"WW", 31, 12, 2024, "53"},                 {"N", 31, 12, 2024, "2"},
      {"DDD D. MMM YY", 29, 2, 2024, "Thu 29. Feb 24"},
      {"J/JJ/JJJ", 29, 2, 2024, "60/60/060"},     {"DDDD MMMM", 29, 2, 2024, "Thursday February"},
      {"W-WW", 1, 1, 2021, "0-00"},               {"W", 4, 1, 2021, "1"},
      {"W", 1, 1, 2018, "1"},                     {"W", 3, 1, 2021, "0"},
      {"D/M/YY", 5, 3, 2021, "5/3/21"},           {"YYYY", 5, 3, 21, "2021"},
      {"YYYY", 5, 3, 85, "1985"},                 {"YY", 1, 1, 2000, "00"},
      {"<Y|YYY|NN|DDDDD>", 5, 3, 2021, "<|||>"},  {"dd.mm.yy", 28, 2, 2023, "28.02.23"},
      {"DD.MM.YYYY", 30, 4, 2021, "30.04.2021"},  {"JJJ", 1, 1, 2021, "001"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateWith(c.picture, c.d, c.m, c.y), c.text) << c.picture << " " << c.d << "." << c.m << "." << c.y;
}

// Pictures with YY drop the century, so reading must restore it: "99" has to become 1999 and "30"
// 2030.
TEST_F(CalendarPictureTest, DatesReadBackWhatWasWritten) {
  const char* pictures[] = {"DD.MM.YYYY", "D/M/YY", "YYYYMMDD", "DDMMYY", "MM-DD-YYYY", "DD.MM.YY"};
  struct Date {
    int d, m, y;
  } dates[] = {{31, 12, 1999}, {29, 2, 2024}, {1, 1, 2021}, {28, 2, 2025}, {30, 6, 2030}};
  for (const char* picture : pictures) {
    for (const Date& date : dates) {
      TDatePicture p(picture);
      const std::string text = FormatDateWith(picture, date.d, date.m, date.y);
      p.ParseDate(text);
      // One number holds the whole date, 31.12.1999 as 31121999, so a single failure shows all
      // three parts.
      EXPECT_EQ(p.Day * 1000000 + p.Month * 10000 + p.Year, date.d * 1000000 + date.m * 10000 + date.y)
          << picture << " " << text;
    }
  }
}

TEST_F(CalendarPictureTest, DatesAreReadFromTypedText) {
  // Missing parts come from the current date, so the clock is fixed: "15" alone reads as
  // 15.7.2026, and empty text or zeros as 20.7.2026.
  PinClock(2026, 7, 20, 10, 0, 0, 0);
  struct Case {
    const char* picture;
    const char* text;
    int d, m, y;
  } cases[] = {
      {"DDMMYY", "311299", 31, 12, 1999}, {"DD.MM.YY", "1.2.3", 1, 2, 2003}, {"DD.MM.YY", "15", 15, 7, 2026},
      {"MM/DD/YYYY", "2/29/2024", 29, 2, 2024}, {"YYYYMMDD", "20210305", 5, 3, 2021},
      {"DD.MM.YY", "", 20, 7, 2026},      {"DD.MM.YY", "0.0.0", 20, 7, 2026},
  };
  for (const Case& c : cases) {
    TDatePicture p(c.picture);
    p.ParseDate(c.text);
    EXPECT_EQ(p.Day * 1000000 + p.Month * 10000 + p.Year, c.d * 1000000 + c.m * 10000 + c.y) << c.picture << " " << c.text;
  }
  TDatePicture p("DD.MM.YYYY");
  EXPECT_TRUE(p.IsValid(TKadroContents("29.02.2024")));
  EXPECT_FALSE(p.IsValid(TKadroContents("29.02.2023")));
  EXPECT_FALSE(p.IsValid(TKadroContents("31.13.2023")));
  // IsValid leaves the parsed date in the picture, so this must follow the call that refused month
  // 13.
  EXPECT_EQ(p.Month, 12);  // clamped
}

// Type 1 steps forward, 2 backward, and 0 leaves the value alone; 3 goes forward in its one row. A
// day the target month lacks falls back to its last: 31.01.2021 plus a month is 28.02.2021.
TEST_F(CalendarPictureTest, DatesStepOverMonthEndsAndLeapYears) {
  struct Case {
    const char* from;
    int years, months, days, type;
    const char* to;
  } cases[] = {
      {"31.01.2021", 0, 1, 0, 1, "28.02.2021"}, {"29.02.2024", 1, 0, 0, 1, "28.02.2025"},
      {"31.12.2024", 0, 0, 1, 1, "01.01.2025"}, {"01.03.2024", 0, 0, 1, 2, "29.02.2024"},
      {"31.03.2021", 0, 1, 0, 2, "28.02.2021"}, {"15.01.2021", 0, 2, 0, 2, "15.11.2020"},
      {"31.01.2024", 0, 1, 0, 3, "29.02.2024"}, {"10.10.2020", 0, 0, 5, 0, "10.10.2020"},
  };
  for (const Case& c : cases) {
    TDatePicture p("DD.MM.YYYY");
    TVarIncrement inc;
    inc.StepYear = c.years;
    inc.StepMon = c.months;
    inc.StepDay = c.days;
    TKadroContents value(c.from);
    EXPECT_EQ(p.AddStep(value, inc, c.type), 0);
    EXPECT_EQ(value.Narrow(), c.to) << c.from;
  }
}

// With the flag true, mixed separators, blanks, a repeated day or a missing year are refused, and
// one extra part such as WW is allowed; with it false even "anything" passes.
TEST_F(CalendarPictureTest, DatePictureChecks) {
  TDatePicture p;
  struct Case {
    const char* picture;
    bool valid;
  } cases[] = {{"DDMMYY", true},     {"YYYYMMDD", true},  {"DD.MM.YYYY", true}, {"dd/mm/yy", true},
               {"DD.MM/YY", false},  {"DMY", false},      {"DD.MM.JJJ", false}, {"DDD.MM.YY", false},
               {"DD.MM.YY.WW", true}, {"DD.MM.YY.W.N", false}, {"DD MM YY", false}, {"DD.DD.YY", false},
               {"YYYYY.MM.DD", false}};
  for (const Case& c : cases) EXPECT_EQ(p.IsValidPicture(c.picture, true), c.valid) << c.picture;
  EXPECT_TRUE(p.IsValidPicture("anything", false));
}

// On the 12-hour clock hour 0 prints as 12 AM and hour 12 as 12 PM. A designator written straight
// after the digits still gets a blank before it: "hh:mm{AM,PM}" gives "12:05 AM".
TEST_F(CalendarPictureTest, TimeTokensInTwelveAndTwentyFourHourForms) {
  struct Case {
    const char* picture;
    int h, m, s;
    const char* text;
  } cases[] = {
      {"hh:mm{AM,PM}", 0, 5, 0, "12:05 AM"},   {"hh:mm{AM,PM}", 0, 0, 0, "12:00 AM"},
      {"hh:mm{AM,PM}", 12, 0, 0, "12:00 PM"},  {"hh:mm{AM,PM}", 12, 30, 0, "12:30 PM"},
      {"hh:mm{AM,PM}", 23, 59, 0, "11:59 PM"}, {"h:mm:ss(am/pm)", 9, 5, 7, "9:05:07 am"},
      {"HH:mm:ss", 0, 0, 0, "00:00:00"},       {"H:mm", 9, 5, 0, "9:05"},
      {"HH.mm", 9, 5, 0, "09.05"},             {"mm", 9, 5, 7, "05"},
      {"ss", 9, 5, 7, "07"},                   {"HH", 23, 5, 7, "23"},
      {"{AM,PM} hh:mm", 13, 5, 0, "PM 01:05"}, {"h12:mm", 13, 5, 0, "1:05"},
      {"h24:mm", 13, 5, 0, "13:05"},         {"{vorm,nachm}", 13, 0, 0, "nach"},
      // Hours with seconds, or minutes with seconds, show the designator alone.
      {"hh:ss{AM,PM}", 7, 5, 7, "AM"},         {"mm:ss{AM,PM}", 19, 5, 7, "PM"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTimeWith(c.picture, c.h, c.m, c.s), c.text) << c.picture << " " << c.h << ":" << c.m;
}

// 12 AM reads as hour 0, 12 PM stays 12, and 01:05 PM becomes 13:05. Parts missing from the text
// are zero here, not taken from the clock as with dates.
TEST_F(CalendarPictureTest, TimesReadBackInTwelveHourForm) {
  struct Case {
    const char* picture;
    const char* text;
    int h, m, s;
  } cases[] = {
      {"hh:mm{AM,PM}", "12:30 PM", 12, 30, 0}, {"hh:mm{AM,PM}", "12:05 AM", 0, 5, 0},
      {"hh:mm{AM,PM}", "11:59 pm", 23, 59, 0}, {"hh:mm{AM,PM}", "07:00 AM", 7, 0, 0},
      {"{AM,PM} hh:mm", "PM 01:05", 13, 5, 0}, {"{AM,PM} hh:mm", "AM 12:10", 0, 10, 0},
      {"HH:mm:ss", "23-59-58", 23, 59, 58},    {"HH:mm:ss", "", 0, 0, 0},
      {"HH:mm", "7", 7, 0, 0},
  };
  for (const Case& c : cases) {
    TTimePicture p(c.picture);
    p.ParseTime(c.text);
    EXPECT_EQ(p.Hour * 10000 + p.Minute * 100 + p.Second, c.h * 10000 + c.m * 100 + c.s) << c.picture << " " << c.text;
  }
  // Every minute of a day written in 12-hour form reads back as itself.
  TTimePicture p("hh:mm{AM,PM}");
  // Steps of 7 try 206 times from 00:00 to 23:55; as 7 and 60 share no factor, every hour and
  // every minute value still turns up.
  for (int minute = 0; minute < 24 * 60; minute += 7) {
    const std::string text = FormatTimeWith(p.Text, minute / 60, minute % 60, 0);
    p.ParseTime(text);
    ASSERT_EQ(p.Hour * 60 + p.Minute, minute) << text;
  }
}

// Steps wrap within one day and the day itself is lost: 1 - 30 = -29 hours, plus 48, is 19:00.
TEST_F(CalendarPictureTest, TimesStepAroundMidnight) {
  struct Case {
    const char* from;
    int hours, minutes, seconds, type;
    const char* to;
  } cases[] = {{"23:59:30", 0, 0, 45, 1, "00:00:15"}, {"01:00:00", 30, 0, 0, 2, "19:00:00"},
               {"12:00:00", 0, 90, 0, 1, "13:30:00"}, {"00:00:00", 0, 0, 1, 2, "23:59:59"}};
  for (const Case& c : cases) {
    TTimePicture p("HH:mm:ss");
    TVarIncrement inc;
    inc.StepHour = c.hours;
    inc.StepMin = c.minutes;
    inc.StepSec = c.seconds;
    TKadroContents value(c.from);
    p.AddStep(value, inc, c.type);
    EXPECT_EQ(value.Narrow(), c.to) << c.from;
  }
}

// Seconds alone pass only when strict is false, yet "HHmm" and an unmatched closing brace fail
// even then. Nested braces are accepted if they balance.
TEST_F(CalendarPictureTest, TimePictureChecksAndDesignatorPlace) {
  TTimePicture p;
  struct Case {
    const char* picture;
    bool strict, valid;
  } cases[] = {{"HH:mm:ss", true, true},  {"HHH:mm", true, false},   {"HH:mm:ss:SS", true, false},
               {"ss", true, false},       {"ss", false, true},       {"hh:mm{AM,PM}", true, true},
               {"HH:mm x", true, false},  {"HH:mm:ss:", true, true}, {"H M", true, false}, {"HH M", true, false},
               {"HM", true, false},       {"HHMM", true, false},     {"HHmm", false, false},
               {"HMM:ss", false, false},  {"HH : mm", true, true},   {"HH:mm}", true, false},
               {"HH:mm{A}}", false, false}, {"HH:mm{{AM},PM}", true, true}};
  for (const Case& c : cases) EXPECT_EQ(p.IsValidPicture(c.picture, c.strict), c.valid) << c.picture;
  EXPECT_TRUE(DesignatorFirst("{AM,PM} hh:mm"));
  EXPECT_TRUE(DesignatorFirst("(a/p) h:mm"));
  EXPECT_FALSE(DesignatorFirst("hh:mm{AM,PM}"));
  EXPECT_FALSE(DesignatorFirst("HH:mm"));
}

}  // namespace
