/*
 * Checks how validators judge text at two moments: IsValidInput while it is typed, where an
 * unfinished entry may pass, and IsValid once it is complete. They are built directly, from an
 * item list, a filter string or a picture, or a picture attaches one to an edit. The closing test
 * turns to number and money pictures, which take separators and symbol from the registry, so
 * SetIntl has to run before they are constructed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/framework/TControl.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"
#include "tests/variables/VarTestSupport.h"
#include "variables/TBinaryPicture.h"
#include "variables/TDatePicture.h"
#include "variables/TFPPicture.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/TListPicture.h"
#include "variables/TListValidator.h"

namespace {

using vartest::VariablesTest;

class ValidatorTest : public VariablesTest {
 protected:
  // A failed ASSERT leaves only this helper, not the calling test, which would go on with whatever
  // settings were there before.
  static void SetIntl(const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kadro::platform::InternationalKey, KEY_WRITE, &key), ERROR_SUCCESS);
    for (const auto& [name, value] : values) kadro::platform::RegSetString(key, name, value);
    RegCloseKey(key);
  }
};

struct Check {
  const char* text;
  bool valid;
};

void ExpectCompleted(TValidator& v, std::initializer_list<Check> checks, const char* what) {
  for (const Check& c : checks) EXPECT_EQ(v.IsValid(c.text), c.valid) << what << " \"" << c.text << "\"";
}

void ExpectTyped(TValidator& v, std::initializer_list<Check> checks, const char* what) {
  for (const Check& c : checks) {
    std::string text = c.text;
    EXPECT_EQ(v.IsValidInput(text, false), c.valid) << what << " \"" << c.text << "\"";
  }
}

TEST_F(ValidatorTest, ListValidatorAcceptsExactlyItsItems) {
  TListValidator abc("[A,B,C]", false);
  ExpectCompleted(abc, {{"A", true}, {"B", true}, {"C", true}, {"A,B", false}, {"B,C", false},
                        {"A,B,C", false}, {"", false}, {"D", false}, {"a", false}, {"[A", false}},
                  "A,B,C");
  // While typing, the start of an item is enough, so the empty text passes here although it is
  // refused as a finished entry. "A," starts no item, because the comma only separates.
  ExpectTyped(abc, {{"", true}, {"A", true}, {"Q", false}, {"A,", false}}, "A,B,C");
  TListValidator one("[X]", false);
  ExpectCompleted(one, {{"X", true}, {"", false}, {"XX", false}}, "X");
  // Quotes keep a comma inside an item: D,E is one item, so "D," passes while typing, but neither
  // D nor E is a finished entry.
  TListValidator quoted("[ABC,\"D,E\",F]", false);
  ExpectCompleted(quoted, {{"ABC", true}, {"D,E", true}, {"F", true}, {"D", false}, {"E", false}, {"\"D", false}},
                  "quoted");
  ExpectTyped(quoted, {{"D,", true}, {"AB", true}, {"ABD", false}}, "quoted");
}

TEST_F(ValidatorTest, FilterValidatorReadsEscapesOfControlCharacters) {
  TKadroFilterValidator digits("0-9");
  // A code in angle brackets counts as the character it names: <#31> is hexadecimal for '1', so
  // "<#31>2" passes as 12, while <#41> is 'A'. Unlike the list, the filter accepts an empty
  // finished entry.
  ExpectCompleted(digits, {{"12", true}, {"1a", false}, {"", true}, {"<#31>2", true}, {"<#41>", false}}, "digits");
  TKadroFilterValidator controls("0-9\x1d");
  // <GS> and <#1D> both name the 0x1D added to the filter; <RS> is 0x1E and stays out.
  ExpectCompleted(controls, {{"12<GS>34", true}, {"12<#1D>34", true}, {"12<RS>34", false}}, "group separator");
}

TEST_F(ValidatorTest, DateAndTimeValidatorsFilterAndCheckThroughThePicture) {
  TDatePicture dots("DD.MM.YY"), slashes("MM/DD/YY"), plain("YYYYMMDD");
  TDateValidator d1(&dots), d2(&slashes), d3(&plain);
  ExpectTyped(d1, {{"12.03", true}, {"12/03", false}, {"12-03", false}, {"ab", false}}, "DD.MM.YY");
  // A finished date must exist in the calendar: 2024 is a leap year and 2023 is not, and April
  // ends at 30. Leading zeros may be left out.
  ExpectCompleted(d1, {{"1.2.3", true}, {"29.02.24", true}, {"29.02.23", false}, {"31.04.21", false}}, "DD.MM.YY");
  ExpectTyped(d2, {{"12/31", true}, {"12.31", false}}, "MM/DD/YY");
  ExpectCompleted(d2, {{"12/31/99", true}, {"31/12/99", false}}, "MM/DD/YY");
  // A picture without separators still lets a hyphen through while typing, but no point.
  ExpectTyped(d3, {{"20210305", true}, {"2021-03", true}, {"2021.03", false}}, "YYYYMMDD");

  TTimePicture twelve("hh:mm{AM,PM}");
  TTimeValidator t(&twelve);
  // Typing refuses a lower-case designator, whereas the finished check below takes pm as PM. The
  // designator may also be missing.
  ExpectTyped(t, {{"10:30", true}, {"10:30 PM", true}, {"10:30 am", false}, {"10.30", false}}, "12-hour");
  ExpectCompleted(t, {{"10:30 PM", true}, {"10:30", true}, {"10:30 XY", false}, {"25:00", false},
                      {"10:61 AM", false}, {"10:30 pm", true}},
                  "12-hour");
  TTimePicture first("{AM,PM} hh:mm");
  TTimeValidator tf(&first);
  ExpectCompleted(tf, {{"PM 10:30", true}, {"XY 10:30", false}}, "designator first");
  TTimePicture day("HH:mm:ss");
  TTimeValidator td(&day);
  ExpectTyped(td, {{"23:59:59", true}, {"23:59 ", false}}, "24-hour");
}

TEST_F(ValidatorTest, PicturesAttachTheirValidatorsToTheEdit) {
  TEdit edit(nullptr, 100);
  TListPicture list;
  list.Text = "RED,GREEN";
  ASSERT_EQ(list.AttachValidator(&edit), 0);
  ASSERT_NE(dynamic_cast<TListValidator*>(edit.GetValidator()), nullptr);
  // Type puts forward a whole new text instead of appending: GREEN after GR leaves GREEN, not
  // GRGREEN.
  edit.Type("GR");
  EXPECT_EQ(edit.GetText(), "GR");
  edit.Type("GX");  // refused while typing: the text stays
  EXPECT_EQ(edit.GetText(), "GR");
  EXPECT_FALSE(edit.IsValid(false));
  edit.Type("GREEN");
  EXPECT_TRUE(edit.IsValid(false));

  TBinaryPicture binary;
  binary.AttachValidator(&edit);
  edit.Type("65,66");
  EXPECT_EQ(edit.GetText(), "65,66");
  edit.Type("65,x");
  EXPECT_EQ(edit.GetText(), "65,66");

  TMoneyPicture money("9.99");
  money.Symbol = "\xE2\x82\xAC";  // the euro sign
  money.Placement = 3;
  money.AttachValidator(&edit);
  ExpectCompleted(*edit.GetValidator(), {{"5.00 \xE2\x82\xAC", true}, {"-5.00", true}, {"5,00", false}, {"5.00 $", false}, {"5a", false}},
                  "money");
  TFPPicture number("9.99");
  number.AttachValidator(&edit);
  ExpectCompleted(*edit.GetValidator(), {{"-1234.5", true}, {"1 234", false}, {"1.2.3", false}, {"1,5", false}, {"1-2", false}},
                  "number");
  TFPPicture thousands("9.999.999");  // no decimals: points are thousands
  thousands.AttachValidator(&edit);
  ExpectCompleted(*edit.GetValidator(), {{"1.234.567", true}, {"1,5", false}}, "thousands");
  TFPPicture english("#,##9.99");
  english.AttachValidator(&edit);
  ExpectCompleted(*edit.GetValidator(), {{"-1,234.5", true}, {"1.234,5", false}, {"1,234.5.6", false}}, "english");
  binary.AttachValidator(&edit);
  // Each code has to fit into one byte, so 255 is the highest that passes.
  ExpectCompleted(*edit.GetValidator(), {{"65,255", true}, {"65,256", false}, {"321", false}}, "binary codes");
  // The answer is -2 both for a plain TPicture and for a missing edit.
  EXPECT_EQ(TPicture().AttachValidator(&edit), -2);
  EXPECT_EQ(list.AttachValidator(nullptr), -2);
}

// Default number and money pictures follow the regional settings; what they write they read back.
TEST_F(ValidatorTest, NumbersAndMoneyInTwoRegionalSettings) {
  // money0 is the text with the default placement, money3 with Placement 3, which puts a space and
  // the symbol at the end. A literal is split after \xAC where a digit follows, since the digit
  // would otherwise join the hexadecimal escape.
  struct Setting {
    const char *thousand, *decimal, *zero, *symbol;
    const char* picture;
    double value;
    const char *number, *money0, *money3;
  } settings[] = {
      {".", ",", "1", "\xE2\x82\xAC", "999.999.999,99", 1234567.891, "1.234.567,89", "\xE2\x82\xAC" "1.234.567,89",
       "1.234.567,89 \xE2\x82\xAC"},
      {",", ".", "0", "$", "###,###,###.##", 0.5, ".50", "$.50", ".50 $"},
      {",", ".", "1", "$", "999,999,999.99", -42, "-42.00", "$-42.00", "-42.00 $"},
  };
  for (const Setting& s : settings) {
    // Written before the pictures exist, because their default text comes from these values:
    // iLzero "0" gives # before the point, and 0.5 prints as .50.
    SetIntl({{"sThousand", s.thousand}, {"sDecimal", s.decimal}, {"iLzero", s.zero}, {"sCurrency", s.symbol}});
    TFPPicture number;
    EXPECT_EQ(number.Text, s.picture);
    TKadroContents out;
    number.FormatValue(out, TPictureValue::FromReal(s.value));
    EXPECT_EQ(out.Narrow(), s.number) << s.picture;
    // Formatting keeps two decimals, so the value read back is compared with the rounded one:
    // 1234567.891 returns as 1234567.89.
    EXPECT_DOUBLE_EQ(number.ParseNumberText(out.Narrow()), std::round(s.value * 100) / 100) << s.picture;
    TMoneyPicture money;
    EXPECT_EQ(money.Symbol, s.symbol);
    money.FormatValue(out, TPictureValue::FromReal(s.value));
    EXPECT_EQ(out.Narrow(), s.money0) << s.picture;
    money.Placement = 3;
    money.FormatValue(out, TPictureValue::FromReal(s.value));
    EXPECT_EQ(out.Narrow(), s.money3) << s.picture;
    EXPECT_DOUBLE_EQ(money.StripMoney(out.Narrow()), std::round(s.value * 100) / 100) << s.picture;
  }
}

}  // namespace
