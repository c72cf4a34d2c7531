/*
 * Checks that a regional-settings record takes its values from the user's registry key or from
 * defaults, and that the default date, time, number and money pictures are built from the same
 * settings. Tests that need particular settings write them under the key first and construct
 * records and pictures afterwards, so the new objects see them. The remaining tests work on a
 * record in memory and on month and day names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/International.h"
#include "platform/registry/Registry.h"
#include "tests/support/KadroFixture.h"
#include "variables/TDatePicture.h"
#include "variables/TFPPicture.h"
#include "variables/TIntlFormat.h"

namespace {

// Regional settings come from the user's key, the missing ones from the process locale; the
// tests pin the locale to "C" (which states no conventions) so that the machine's own locale
// never shows through.
class IntlFormatTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // An unset variable is kept as an empty optional, distinct from one set to an empty string, so
    // that TearDown can unset it again. LC_ALL overrides the other names, so pinning it alone is
    // enough.
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LANG"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("LC_ALL", "C", 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    KadroTest::TearDown();
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with whatever the key holds.
  static void Set(const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kadro::platform::InternationalKey, KEY_WRITE, &key), ERROR_SUCCESS);
    for (const auto& [name, value] : values) kadro::platform::RegSetString(key, name, value);
    RegCloseKey(key);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(IntlFormatTest, MissingSettingsTakeTheDocumentedDefaults) {
  const TIntlFormat r(1);
  EXPECT_EQ(r.ShortDate, "DD.MM.YY");
  EXPECT_EQ(r.ThousandSep, ",");
  EXPECT_EQ(r.DecimalSep, ".");
  EXPECT_EQ(r.Digits, 2);
  EXPECT_EQ(r.LeadingZero, 0);
  EXPECT_EQ(r.CurrencySymbol, "");
  EXPECT_EQ(r.CurrDigits, 2);
  EXPECT_EQ(r.TimeSep, ":");
  EXPECT_EQ(r.AMText, "AM");
  EXPECT_EQ(r.PMText, "PM");
  EXPECT_EQ(r.TwentyFourHour, 0);
  EXPECT_EQ(r.TimeLeadingZero, 0);
  EXPECT_EQ(r.ShowSeconds + r.ShowMinutes + r.ShowHours, 3);
  EXPECT_EQ(TDatePicture().Text, "DD.MM.YY");
  EXPECT_EQ(TTimePicture().Text, "h:mm:ss{AM,PM}");
  EXPECT_EQ(TFPPicture().Text, "###,###,###.##");
}

TEST_F(IntlFormatTest, SettingsOfTheUserKeyWinAndAreCutToTheirRoom) {
  Set({{"sShortDate", "dd/MM/yyyy"}, {"sCurrency", "EURO!"}, {"sThousand", "."}, {"sDecimal", ","},
       {"iLzero", "1"}, {"iDigits", "3"}, {"iTime", "1"}, {"iTLZero", "1"}, {"sTime", "."},
       {"s1159", ""}, {"s2359", ""}, {"iCurrency", "3"}});
  const TIntlFormat r(1);
  EXPECT_EQ(r.ShortDate, "DD/MM/YYYY");
  EXPECT_EQ(r.CurrencySymbol, "EURO");
  EXPECT_EQ(r.CurrencyPos, 3);
  EXPECT_EQ(r.Digits, 3);
  EXPECT_EQ(TDatePicture().Text, "DD/MM/YYYY");
  // iLzero=1 turns the # places into 9, iDigits=3 gives three decimals, and the separators swap
  // roles compared with the default ###,###,###.##.
  EXPECT_EQ(TFPPicture().Text, "999.999.999,999");
  // No ":" in the built text: every separator becomes ":".
  EXPECT_EQ(TTimePicture().Text, "HH:mm:ss");
  TMoneyPicture money;
  EXPECT_EQ(money.Symbol, "EURO");
}

TEST_F(IntlFormatTest, DesignatorsAreKeptWithTheirOwnSeparator) {
  Set({{"iTime", "0"}, {"iTLZero", "1"}, {"s1159", "vorm"}, {"s2359", "nachm"}});
  const TIntlFormat r(1);
  // Four characters are kept, so "nachm" loses its last letter.
  EXPECT_EQ(r.PMText, "nach");
  // The second argument decides whether seconds are part of the picture; iTLZero=1 gives hh
  // instead of h.
  EXPECT_EQ(DefaultTimePicture(r, true), "hh:mm:ss{vorm,nach}");
  EXPECT_EQ(DefaultTimePicture(r, false), "hh:mm{vorm,nach}");
}

TEST_F(IntlFormatTest, RecordOperationsCopyWithinTheirRoom) {
  TIntlFormat r(0);
  SetDatePicture(r, "dd.mm.yy-Text");
  EXPECT_EQ(r.ShortDate, "DD.MM.YY-Text");
  // Of the 40 letters written, 29 fit and the other 11 are dropped.
  SetDatePicture(r, std::string(40, 'd'));
  EXPECT_EQ(r.ShortDate, std::string(29, 'D'));
  SetNumberSeparators(r, "'", ",", 3, 1);
  std::string t, d;
  int decimals = 0, zero = 0;
  GetNumberSeparators(r, t, d, decimals, zero);
  EXPECT_EQ(t + d, "',");
  // Packs both numbers into one check: 3 * 10 + 1 = 31.
  EXPECT_EQ(decimals * 10 + zero, 31);
  TIntlTimeFields f;
  f.TwentyFourHour = 0;
  f.Separator = ".";
  f.AMText = "a";
  f.PMText = "p";
  SetTimeFields(r, f);
  EXPECT_EQ(GetTimeFields(r).PMText, "p");
  EXPECT_EQ(GetTimeFields(r).TwentyFourHour, 0);
}

TEST_F(IntlFormatTest, NamesFallBackToEnglishInThePlainLocale) {
  // Months count from 1, and days run from Monday as 1 to Sunday as 7.
  EXPECT_EQ(kadro::platform::LocaleMonthName(2, false), "February");
  EXPECT_EQ(kadro::platform::LocaleMonthName(12, true), "Dec");
  EXPECT_EQ(kadro::platform::LocaleDayName(1, false), "Monday");
  EXPECT_EQ(kadro::platform::LocaleDayName(7, true), "Sun");
}

}  // namespace
