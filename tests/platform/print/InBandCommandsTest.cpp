/*
 * Checks the commands embedded in label text and the clock values a printer puts in their place. A
 * command is two ESC characters, a #, a three-digit payload length and the payload. The tests
 * build commands, split text into plain and command parts, and resolve payloads through a
 * callback. The clock tests format a std::tm by a picture, and first move it by offsets where a
 * row asks for that.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/print/labeldriver/InBandCommands.h"

namespace {

using namespace kadro::platform;

TEST(InBandCommandsTest, CommandsAreWrittenAndSplitByteExact) {
  EXPECT_EQ(*MakeInBandCommand("DD.MM.YY"), std::string("\x1b\x1b#008DD.MM.YY"));
  EXPECT_EQ(*MakeInBandCommand(""), std::string("\x1b\x1b#000"));
  // Three digits can state a length of at most 999, so a longer payload yields no command.
  EXPECT_FALSE(MakeInBandCommand(std::string(1000, 'x')));
  EXPECT_EQ(MakeInBandCommand(std::string(999, 'x'))->size(), 6u + 999u);

  const std::string text = "LOT " + InBandVariableReference(12) + " / " + *MakeInBandCommand("HH:mm");
  // Numbers are padded to at least three digits, so 7 becomes 007 with length 003, while 20001
  // keeps its five digits and gets length 005.
  EXPECT_EQ(InBandVariableReference(7), std::string("\x1b\x1b#003007"));
  EXPECT_EQ(InBandVariableReference(20001), std::string("\x1b\x1b#00520001"));
  const std::vector<InBandPart> parts = SplitInBand(text);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].Text, "LOT ");
  EXPECT_TRUE(parts[1].Kept);
  EXPECT_EQ(InBandVariableNumber(parts[1].Text), 12);
  EXPECT_EQ(parts[2].Text, " / ");
  EXPECT_EQ(parts[3].Text, "HH:mm");
  // A payload that is not a number gives an empty result, which tells a clock picture from a
  // variable reference.
  EXPECT_FALSE(InBandVariableNumber(parts[3].Text));
}

TEST(InBandCommandsTest, MalformedCommandsStayPlainText) {
  struct Case {
    std::string text;
    size_t parts;
  } cases[] = {
      {std::string("\x1b\x1b#00"), 1},            // length cut short
      {std::string("\x1b\x1b#0a1x"), 1},          // no digits
      {std::string("\x1b\x1b#005abc"), 1},        // runs past the end
      {std::string("a\x1b\x1b#001bc"), 3},        // a, b, c
      {std::string("\x1b#001b"), 1},              // one ESC only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitInBand(c.text).size(), c.parts) << c.text.size();
    // Whatever is no command comes back byte for byte.
    if (c.parts == 1) {
      // Without a resolver a real command would shrink to its payload and lose its six header
      // bytes, so unchanged text proves that none was recognised.
      EXPECT_EQ(ResolveInBand(c.text, nullptr), c.text);
    }
  }
}

TEST(InBandCommandsTest, ThePrinterPutsItsOwnValuesIn) {
  const std::string text = "Made " + *MakeInBandCommand("DD.MM.YY") + " #" + InBandVariableReference(4);
  // The resolver gets the bare payload without its header. Comparing the parsed number lets the
  // padded 004 match 4.
  const auto resolver = [](const std::string& payload) -> std::optional<std::string> {
    if (payload == "DD.MM.YY") return "05.03.21";
    if (InBandVariableNumber(payload) == 4) return "L42";
    return std::nullopt;
  };
  EXPECT_EQ(ResolveInBand(text, resolver), "Made 05.03.21 #L42");
  EXPECT_EQ(ResolveInBand(text, nullptr), "Made DD.MM.YY #004");
}

}  // namespace

namespace {

TEST(InBandCommandsTest, APrinterClockPrintsInItsPicturesForm) {
  std::tm at{};
  at.tm_year = 2021 - 1900;
  at.tm_mon = 0;
  at.tm_mday = 4;
  // Counted from 0, so the day-of-year pictures print 004.
  at.tm_yday = 3;
  at.tm_wday = 1;  // a Monday
  at.tm_hour = 13;
  at.tm_min = 5;
  at.tm_sec = 9;
  // An AM in the picture switches hh to the 12-hour clock: 13:05 prints as 01:05 PM, but stays
  // 13:05 without it.
  const struct {
    const char* picture;
    const char* printed;
  } cases[] = {
      {"DD.MM.YY", "04.01.21"}, {"DD.MM.YYYY", "04.01.2021"}, {"MM/DD/YYYY", "01/04/2021"},
      {"YYYY-MM-DD", "2021-01-04"}, {"DDD", "004"}, {"JJJ", "004"}, {"WW/YY", "01/21"},
      {"hh:mm", "13:05"}, {"hh:mm:ss", "13:05:09"}, {"hh:mm AM", "01:05 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(kadro::platform::FormatPrinterClock(c.picture, at), c.printed) << c.picture;
  // The days before the year's first Monday are its week 0; midnight is 12 AM.
  at.tm_mday = 1, at.tm_yday = 0, at.tm_wday = 5, at.tm_hour = 0;
  EXPECT_EQ(kadro::platform::FormatPrinterClock("WW hh AM", at), "00 12 AM");
}

// A kept clock with an offset prints the moved moment; offsets carry over month, year and day ends.
TEST(InBandCommandsTest, AKeptClocksOffsetsMoveTheMomentItPrints) {
  std::tm at{};
  at.tm_year = 2026 - 1900;
  at.tm_mon = 11;
  at.tm_mday = 30;
  at.tm_hour = 22;
  at.tm_min = 50;
  at.tm_sec = 30;
  at.tm_isdst = -1;
  // Fills in the day of the year, which was not set by hand and which the DDD picture prints.
  std::mktime(&at);
  // Offsets are days, months and years for a date, and hours, minutes and seconds for a time. {1,
  // 2, 3} moves 30 December 2026 to 31 February 2030, which carries over to 3 March. {2, 15, 40}
  // turns 22:50:30 into 24:65:70, which is 01:06:10.
  const struct {
    std::array<int16_t, 3> offsets;
    bool date;
    const char* picture;
    const char* printed;
  } cases[] = {
      {{0, 0, 0}, true, "DD.MM.YY DDD", "30.12.26 364"},
      {{2, 0, 0}, true, "DD.MM.YY DDD", "01.01.27 001"},
      {{0, 1, 0}, true, "DD.MM.YYYY", "30.01.2027"},
      {{1, 2, 3}, true, "YYYY-MM-DD", "2030-03-03"},
      {{-30, 0, 0}, true, "DD.MM.YY", "30.11.26"},
      {{1, 0, 0}, false, "hh:mm:ss", "23:50:30"},
      {{2, 15, 40}, false, "hh:mm:ss", "01:06:10"},
  };
  for (const auto& c : cases) {
    // The moved time comes back as a separate value, so each row starts from the same base moment.
    const std::tm moved = kadro::platform::ShiftPrinterClock(at, c.offsets, c.date);
    EXPECT_EQ(kadro::platform::FormatPrinterClock(c.picture, moved), c.printed) << c.picture << " " << c.offsets[0];
  }
}

}  // namespace
