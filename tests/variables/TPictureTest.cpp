/*
 * Drives the picture classes through their shared operations: checking a value, writing and
 * reading it, comparing, counting up or down, giving a sample and saving to a stream. Small tables
 * of inputs and expected texts do much of the work. Values travel as TKadroContents, and a
 * conversion reads its input through a source picture and writes it through the target. The last
 * test loads a list of predefined pictures first, because the combos are filled from it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "services/TIO.h"
#include "tests/variables/VarTestSupport.h"
#include "variables/TBinaryPicture.h"
#include "variables/TDatePicture.h"
#include "variables/TFPPicture.h"
#include "variables/TListPicture.h"
#include "variables/TPicture.h"

namespace {

using vartest::VariablesTest;

// The picture serves as both source and target here, so the result shows its own reading and
// writing together. It is reset after each conversion because callers use one object for several
// values.
std::string Convert(TPicture& picture, const std::string& in) {
  TKadroContents out;
  picture.Convert(TKadroContents(in), out, &picture);
  picture.Reset();
  return out.Narrow();
}

std::string Format(TPicture& picture, double value) {
  TKadroContents out;
  picture.FormatValue(out, TPictureValue::FromReal(value));
  return out.Narrow();
}

class PictureTest : public VariablesTest {};

// The plain picture answers -2 when asked to compare, sample, count or normalize, while checking
// and converting accept the text as it stands.
TEST_F(PictureTest, PlainPictureTakesEverythingUnchanged) {
  TPicture plain;
  EXPECT_TRUE(plain.IsValid(TKadroContents("any \xC3\xA9 text")));
  EXPECT_EQ(plain.CompareValues(TKadroContents("a"), TKadroContents("b")), -2);
  EXPECT_EQ(Convert(plain, "as is"), "as is");
  TKadroContents out;
  EXPECT_EQ(plain.GetSampleValue(out, true), -2);
  TVarIncrement inc;
  EXPECT_EQ(plain.AddStep(out, inc, 1), -2);
  EXPECT_EQ(plain.Normalize(TKadroContents("x"), out), -2);
  EXPECT_EQ(plain.PassThrough(5), 5);
}

TEST_F(PictureTest, FactoryBuildsTheClassOfEachType) {
  // Runs past both ends of the valid types: 1 to 6 keep their type, while -1, 0, 7 and 8 give a
  // picture of type 0.
  for (int type = -1; type <= 8; ++type) {
    auto picture = MakePicture(type);
    const int expected = type >= 1 && type <= 6 ? type : 0;
    EXPECT_EQ(picture->Type, expected) << type;
    EXPECT_EQ(picture->Clone()->Type, expected) << type;
  }
}

TEST_F(PictureTest, NumberPicturesWriteAndRead) {
  // A 9 forces a digit and a # does not, so 0.5 gives "0.50" in one picture and ".50" in another.
  // In "9.999.999" the repeated point separates thousands, which leaves no decimals and rounds
  // 1234.6 to "1.235". Digits beyond the picture are kept: "9.99" still writes 12345.68.
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"#,##9.99", 1234567.891, "1,234,567.89"}, {"#,##9.99", 0.5, "0.50"}, {"#,##9.99", -42, "-42.00"},
      {"###.###,##", 1234.5, "1.234,50"},        {"##.##", 0.5, ".50"},     {"9.999.999", 1234.6, "1.235"},
      {"9", 0.4, "0"},                           {"#", 0.4, ""},           {"9.99", 12345.678, "12345.68"},
  };
  for (const Case& c : cases) {
    TFPPicture p(c.picture);
    EXPECT_EQ(Format(p, c.value), c.text) << c.picture << " " << c.value;
  }
  TFPPicture thousands("#,##9.99");
  // Parentheses mark a negative amount, and a text without a number reads as 0.
  EXPECT_DOUBLE_EQ(thousands.ParseNumberText("(1,234.50)"), -1234.5);
  EXPECT_DOUBLE_EQ(thousands.ParseNumberText("abc"), 0);
  TFPPicture comma("#.##9,99");
  EXPECT_DOUBLE_EQ(comma.ParseNumberText("1.234,5"), 1234.5);
  // Converting between pictures reads through the source and writes through the target.
  TFPPicture source("9.99");
  TKadroContents out;
  comma.Convert(TKadroContents("1234.5"), out, &source);
  EXPECT_EQ(out.Narrow(), "1.234,50");
}

TEST_F(PictureTest, NumberPictureChecks) {
  TFPPicture p("9.99");
  // A separator may repeat when it is the only kind, as in "9.999.999", but not after the other
  // kind has appeared, as in "9,999.9.9".
  struct Case {
    const char* picture;
    bool valid;
  } pictures[] = {{"9,999.99", true}, {"9.999,99", true}, {"9,999.9.9", false}, {"9.999.999", true},
                  {"####", true},     {"9a9", false},     {"", true}};
  for (const Case& c : pictures) EXPECT_EQ(p.IsValidPicture(c.picture, true), c.valid) << c.picture;

  TFPPicture english("#,##9.99");
  EXPECT_TRUE(english.IsValid(TKadroContents("1,234.50")));
  EXPECT_FALSE(english.IsValid(TKadroContents("1.234,50")));  // decimal before thousands
  EXPECT_FALSE(english.IsValid(TKadroContents("12a")));
  TMoneyPicture money("9.99");
  money.Symbol = "$";
  // Placement 2 expects the symbol in front with a blank between, which is why "$ 5.00" passes; a
  // different symbol is refused.
  money.Placement = 2;
  EXPECT_TRUE(money.IsValid(TKadroContents("$ 5.00")));
  EXPECT_FALSE(money.IsValid(TKadroContents("EUR 5.00")));
}

TEST_F(PictureTest, NumberPicturesCountAndCompare) {
  TFPPicture p("9.99");
  TVarIncrement inc;
  // The last argument of AddStep gives the direction: 1 adds, 2 subtracts and 0 leaves the value.
  // With a step of 5, 1.50 becomes 6.50, and two steps down end at -3.50.
  inc.StepInt = 5;
  TKadroContents value("1.50");
  EXPECT_EQ(p.AddStep(value, inc, 1), 0);
  EXPECT_EQ(value.Narrow(), "6.50");
  p.AddStep(value, inc, 2);
  p.AddStep(value, inc, 2);
  EXPECT_EQ(value.Narrow(), "-3.50");
  p.AddStep(value, inc, 0);
  EXPECT_EQ(value.Narrow(), "-3.50");
  EXPECT_EQ(p.CompareValues(TKadroContents("10"), TKadroContents("9.5")), 1);
  EXPECT_EQ(p.CompareValues(TKadroContents("1.0"), TKadroContents("1")), 0);
  TKadroContents out;
  p.Normalize(TKadroContents("3"), out);
  EXPECT_EQ(out.Narrow(), "3.00");
  // This flag is global, so it must be cleared right after the call, or it would still be set for
  // the next sample, which is expected to be the picture text itself.
  LabelPreviewRendering = true;
  p.GetSampleValue(out, false);
  LabelPreviewRendering = false;
  EXPECT_EQ(out.Narrow(), "12345.67");
  p.GetSampleValue(out, false);
  EXPECT_EQ(out.Narrow(), "9.99");
}

TEST_F(PictureTest, MoneyPicturesPlaceTheirSymbol) {
  struct Case {
    int placement;
    const char* text;
  } cases[] = {{0, "$5.00"}, {1, "5.00$"}, {2, "$ 5.00"}, {3, "5.00 $"}, {7, "5.00"}};
  for (const Case& c : cases) {
    TMoneyPicture m("9.99");
    m.Symbol = "$";
    m.Placement = c.placement;
    EXPECT_EQ(Format(m, 5), c.text) << c.placement;
    // Stripping must undo every placement, including 7, where no symbol was written.
    EXPECT_DOUBLE_EQ(m.StripMoney(c.text), 5) << c.placement;
  }
  TMoneyPicture m("9.99");
  m.Symbol = "EUR";
  m.Placement = 3;
  TKadroContents out;
  m.GetSampleValue(out, false);
  EXPECT_EQ(out.Narrow(), "9.99 EUR");
  // With true the sample is a fixed number written through the picture; with false it is the
  // picture text, and the symbol is placed in both.
  m.GetSampleValue(out, true);
  EXPECT_EQ(out.Narrow(), "12345.50 EUR");
  m.Current = 7;
  EXPECT_EQ(m.CompareValues(TKadroContents("1.00 EUR"), TKadroContents("2.00 EUR")), -1);
  EXPECT_EQ(m.Current, 7);  // a comparison leaves the current value alone
}

TEST_F(PictureTest, ListPictures) {
  TListPicture list;
  EXPECT_FALSE(list.IsValid(TKadroContents("A")));  // an empty list accepts nothing
  // Without the C++ escapes the list reads ABC,"D,E",F,"say ""hi""". Quotes keep a comma inside an
  // item, and a doubled quote stands for one quote character.
  list.Text = "ABC,\"D,E\",F,\"say \"\"hi\"\"\"";
  struct Case {
    const char* value;
    bool valid;
  } cases[] = {{"ABC", true}, {"D,E", true}, {"F", true}, {"say \"hi\"", true}, {"D", false}, {"E", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(list.IsValid(TKadroContents(c.value)), c.valid) << c.value;
  list.Text = "A,,B";
  EXPECT_TRUE(list.IsValid(TKadroContents("A")));
  EXPECT_FALSE(list.IsValid(TKadroContents("B")));  // the empty item ends the list
  // A line break separates items just as a comma does.
  list.Text = "X\r\nY";
  EXPECT_TRUE(list.IsValid(TKadroContents("Y")));
  // The second argument decides whether an empty list text is refused.
  EXPECT_FALSE(list.IsValidPicture("", true));
  EXPECT_TRUE(list.IsValidPicture("", false));
}

TEST_F(PictureTest, BinaryPictures) {
  TBinaryPicture b;
  // Codes wrap at 256, so 321 prints as 321 - 256 = 65, the letter A.
  struct Case {
    const char* value;
    bool valid;
    const char* printed;
  } cases[] = {{"65,66,67", true, "ABC"}, {"72", true, "H"}, {"65,x", false, "A\0"}, {"321", true, "A"}};
  for (const Case& c : cases) {
    EXPECT_EQ(b.IsValid(TKadroContents(c.value)), c.valid) << c.value;
    // The printed text is compared for valid values only; "65,x" is checked for its refusal alone.
    if (c.valid) {
      EXPECT_EQ(Convert(b, c.value), c.printed) << c.value;
    }
  }
  EXPECT_EQ(Convert(b, "200"), "\xC3\x88");  // code 200 is the Latin-1 letter È
  // The first codes already differ, 66 against 65, so the longer list does not win.
  EXPECT_EQ(b.CompareValues(TKadroContents("66"), TKadroContents("65,90")), 1);
  EXPECT_EQ(b.CompareValues(TKadroContents("65"), TKadroContents("65")), 0);
  TKadroContents value("65");
  TVarIncrement inc;
  // Counting reports 0, yet the value stays at 65.
  EXPECT_EQ(b.AddStep(value, inc, 1), 0);
  EXPECT_EQ(value.Narrow(), "65");
}

TEST_F(PictureTest, DatePicturesWriteTheirTokens) {
  // JJJ is the day of the year in three digits: 31 + 28 + 5 = 64 gives "064".
  struct Case {
    const char* picture;
    const char* text;
  } cases[] = {{"DD.MM.YYYY", "05.03.2021"}, {"D/M/YY", "5/3/21"}, {"JJJ", "064"}, {"N", "5"},
               {"WW", "09"},                 {"DDDD, D. MMMM", "Friday, 5. March"}};
  for (const Case& c : cases) {
    TDatePicture d(c.picture);
    TKadroContents out;
    d.FormatValue(out, TPictureValue::FromDate(5, 3, 2021));
    EXPECT_EQ(out.Narrow(), c.text) << c.picture;
  }
  // Weeks start on Monday. 1 January 2021 was a Friday, and the days before Monday the 4th count
  // as week 0 rather than as the last week of 2020. 1 January 2018 was itself a Monday, so it
  // opens week 1.
  EXPECT_EQ(WeekNumber(1, 1, 2021), 0);
  EXPECT_EQ(WeekNumber(4, 1, 2021), 1);
  EXPECT_EQ(WeekNumber(1, 1, 2018), 1);
  TDatePicture d("DD.MM.YYYY");
  TVarIncrement month;
  // The day step is cleared so that only the month moves. February has no day 31, so the result
  // falls back to its last day, the 28th.
  month.StepDay = 0;
  month.StepMon = 1;
  TKadroContents value("31.01.2021");
  d.AddStep(value, month, 1);
  EXPECT_EQ(value.Narrow(), "28.02.2021");
}

// The picture part of a variable record: type, text and auto-fill, then the money fields.
TEST_F(PictureTest, StorageRoundTripAndBytes) {
  std::stringstream bytes;
  TIO out;
  out.AttachOutStream(0, &bytes);
  TMoneyPicture money("9.99");
  money.Symbol = "EUR";
  money.Placement = 3;
  money.AutoFill = true;
  money.Save(out, false);
  // Each field is a tag byte followed by its data: 06 with a four-byte integer, lowest byte first,
  // 0A with a four-byte length and the characters, 08 with one byte for a flag. The explicit
  // lengths keep the zero bytes, at which a plain literal would end. "9.99" is a separate literal
  // because its first digit would otherwise be taken into the hex escape before it.
  const std::string expected = std::string("\x06\x04\x00\x00\x00", 5) +            // type 4
                               std::string("\x0A\x04\x00\x00\x00" "9.99", 9) +     // text
                               std::string("\x08\x01", 2) +                          // auto-fill
                               std::string("\x0A\x03\x00\x00\x00" "EUR", 8) +      // symbol
                               std::string("\x06\x03\x00\x00\x00", 5);             // placement
  EXPECT_EQ(bytes.str(), expected);

  TIO in;
  in.AttachInStream(0, &bytes);
  int type = 0;
  // The type has to be read first: it picks the class to build, and Load then continues with the
  // text that follows it.
  in.ReadInt(type);
  auto back = MakePicture(type);
  ASSERT_TRUE(back->Load(in));
  auto* m = dynamic_cast<TMoneyPicture*>(back.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Text, "9.99");
  EXPECT_TRUE(m->AutoFill);
  EXPECT_EQ(m->Symbol, "EUR");
  EXPECT_EQ(m->Placement, 3);
}

TEST_F(PictureTest, PredefinedPicturesFillTheCombos) {
  WriteFile(InHome("PICTURES.DEF"),
            "[Default pictures]\nNumber of pictures=4\n"
            "PictureType1=1\nPicture1=DD.MM.YY\nJustOutput1=0\n"
            "PictureType2=1\nPicture2=DDDD\nJustOutput2=1\n"
            "PictureType3=2\nPicture3=HH:mm\n"
            "PictureType4=1\nPicture4=YYYYMMDD\n");
  ASSERT_EQ(ReadDefaultPictures(Home()), 4);
  TDatePicture date("DD.MM.YY");
  TPictureCombo combo;
  // The last argument admits output-only pictures. With false, "DDDD" is left out because of
  // JustOutput2=1, and "HH:mm" never shows up here because it is a time picture.
  date.FillPictureCombo(combo, false, nullptr, false);
  EXPECT_EQ(combo, (TPictureCombo{"DD.MM.YY", "YYYYMMDD"}));
  date.FillPictureCombo(combo, false, nullptr, true);
  EXPECT_EQ(combo, (TPictureCombo{"DD.MM.YY", "DDDD", "YYYYMMDD"}));
  TTimePicture time("hh:mm{AM,PM}");
  time.FillPictureCombo(combo, false, nullptr, false);
  EXPECT_EQ(combo, (TPictureCombo{"HH:mm", "hh:mm{AM,PM}"}));  // its own text joins the list

  // Only pictures whose sample the format takes, and of the required length.
  vartest::TestLabel label;
  TLabelCore* l = vartest::AsLabel(label);
  // The two numbers are the format ID and the required length, where 0 accepts any length.
  EXPECT_TRUE(date.FillPictureComboForFormat(combo, false, l, false, 6, 0));
  EXPECT_EQ(combo, (TPictureCombo{"DD.MM.YY", "YYYYMMDD"}));
  EXPECT_TRUE(date.FillPictureComboForFormat(combo, false, l, false, 1, 0));
  EXPECT_EQ(combo, (TPictureCombo{"YYYYMMDD"}));  // "DD.MM.YY" samples hold points
  // Samples of both pictures are 8 characters long; no sample has 10, so the call after this one
  // returns false.
  EXPECT_TRUE(date.FillPictureComboForFormat(combo, false, l, false, 6, 8));
  EXPECT_EQ(combo, (TPictureCombo{"DD.MM.YY", "YYYYMMDD"}));
  EXPECT_FALSE(date.FillPictureComboForFormat(combo, false, l, false, 6, 10));
  // Trying out the predefined pictures must leave the picture's own text as it was.
  EXPECT_EQ(date.Text, "DD.MM.YY");
  // An unknown format ID gives false, and so does a missing label.
  EXPECT_FALSE(date.FillPictureComboForFormat(combo, false, l, false, 555, 0));
  EXPECT_FALSE(date.FillPictureComboForFormat(combo, false, nullptr, false, 1, 0));
  EXPECT_TRUE(date.HasPicturesForFormat(1, 0, l, false));
  EXPECT_FALSE(date.HasPicturesForFormat(1, 0, l, true));  // the printer offers no clock pictures

  // The shipped file offers pictures of every kind.
  ASSERT_GT(ReadDefaultPictures(kadro::platform::ProgramDataDir()), 0);
  for (int type : {1, 2, 3, 4}) {
    auto picture = MakePicture(type);
    picture->FillPictureCombo(combo, false, nullptr, true);
    EXPECT_FALSE(combo.empty()) << type;
  }
}

}  // namespace
