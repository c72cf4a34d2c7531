#include <gtest/gtest.h>

#include <cstring>

#include "tests/variables/VarTestSupport.h"
#include "variables/TBinaryPicture.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TPicture.h"
#include "variables/VarText.h"

namespace {

using vartest::VariablesTest;

// The codes a format allows, written as a text of those characters (printable ones only).
std::string Allowed(const TFormat& f) {
  std::string s;
  for (uint32_t c = 0; c < 256; ++c)
    if (f.IsAllowed(c)) s += c >= 32 && c < 127 ? static_cast<char>(c) : '#';
  return s;
}


TFormat Digits() {
  TFormat f(1, "Numeric");
  f.AllowNone();
  for (uint32_t c = '0'; c <= '9'; ++c) f.SetAllowed(c, true);
  return f;
}

class FormatTest : public VariablesTest {
 protected:
  // A format read from a one-section file with the given "Codes" value.
  TFormat FormatWithCodes(const std::string& codes) {
    TFormat f(9, "test");
    f.AllowNone();
    // A new file each time: the INI reader keeps the last file it read.
    const std::string path =
        WriteFile(InHome("codes" + std::to_string(++files_) + ".def"), "[FORMAT0]\nID=9\nCodes=" + codes + "\n");
    EXPECT_TRUE(f.Load(path, 0));
    return f;
  }
  int files_ = 0;
};

TEST_F(FormatTest, CodesGrammar) {
  struct Case {
    const char* codes;
    const char* allowed;
  } cases[] = {
      {"48..57", "0123456789"},
      {"48..57,65..70", "0123456789ABCDEF"},
      {"65.67", "ABC"},              // one dot is a range too
      {"65...67", "ABC"},            // any number of dots
      {"65 , 66", "AB"},             // blanks after a code, and up to the next digit
      {"65,,66", "AB"},              // everything up to the next digit is skipped
      {"65,66x", "AB"},              // an odd character ends the list, keeping the code before it
      {"65 66,67", "A"},             // so does a second code after blanks
      {"65..67;70", "ABCF"},         // after a range everything up to the next digit is skipped
      {"0,65", ""},                  // a code 0 ends the list
      {"65,0,66", "A"},
      {"300,65", "A"},               // codes above 255 are ignored
      {"", ""},
      {"x65", ""},                   // the value must begin with a digit
      {"65,", "A"},
      {"65,120..", "A"},             // a range without an upper end stores nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Allowed(FormatWithCodes(c.codes)), c.allowed) << c.codes;
}

TEST_F(FormatTest, SectionKeysAndDefaults) {
  const std::string path = WriteFile(InHome("FORMATS.DEF"),
                                     "[FORMAT0]\nID=12\nName=Part numbers\nCan increment=TRUE\n"
                                     "Default pad character=0xyz\nCodes=48..57\n"
                                     "[FORMAT1]\nID=13\n"
                                     "[FORMAT2]\nName=no id\n"
                                     "[FORMAT3]\nID=-1\n"
                                     "[FORMAT4]\nID=15\n");
  TFormat a;
  ASSERT_TRUE(a.Load(path, 0));
  EXPECT_EQ(a.ID, 12);
  EXPECT_EQ(a.Name.Narrow(), "Part numbers");
  EXPECT_TRUE(a.CanIncrement);
  EXPECT_EQ(a.PadChar, '0');
  EXPECT_TRUE(a.IsNumericOnly());
  TFormat b;
  ASSERT_TRUE(b.Load(path, 1));
  EXPECT_FALSE(b.CanIncrement);
  EXPECT_EQ(b.PadChar, ' ');
  EXPECT_EQ(Allowed(b), "");  // no "Codes": nothing allowed
  TFormat c, d;
  EXPECT_FALSE(c.Load(path, 2));
  EXPECT_FALSE(d.Load(path, 3));

  // Reading stops at the first section without a format: the sections after a gap are lost.
  ClearFormatList();
  const std::string folder = Home();
  EXPECT_EQ(LoadGlobalFormats(folder), 2);
  EXPECT_EQ(FindFormatByID(FormatList(), 15), nullptr);
  ClearFormatList();
  EXPECT_EQ(LoadGlobalFormats(InHome("missing")), 0);
  EXPECT_EQ(FormatsFileErrorText("/x"),
            "Can not read the FORMATS.DEF file from the /x folder. Check the permissions for the folder or "
            "reinstall the application.");
}

TEST_F(FormatTest, DefinitionRecordIsReadFieldByField) {
  // 2 unused bytes, "DIGITS" in 16 bytes, ID -3 (0xFFFD), codes 48..57 and 32.
  uint8_t bytes[52] = {0x34, 0x12, 'D', 'I', 'G', 'I', 'T', 'S'};
  bytes[18] = 0xFD;
  bytes[19] = 0xFF;
  bytes[20 + 4] = 0x80;          // code 32: top bit of byte 4
  bytes[20 + 6] = 0xFF;          // codes 48..55
  bytes[20 + 7] = 0xC0;          // codes 56, 57
  const TFormatDef def = TFormatDef::FromBytes(bytes);
  EXPECT_EQ(def.Reserved, 0x1234);
  EXPECT_EQ(def.ID, -3);
  uint8_t back[52] = {};
  def.ToBytes(back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 52), std::string(reinterpret_cast<char*>(bytes), 52));

  const TFormat f(def);
  EXPECT_EQ(f.ID, -3);
  EXPECT_EQ(f.Name.Narrow(), "DIGITS");
  EXPECT_TRUE(f.CanIncrement);
  EXPECT_EQ(Allowed(f), " 0123456789");
  EXPECT_EQ(f.PadChar, ' ');

  // Without a blank, the pad is the second allowed character (the first may be code 0).
  bytes[20 + 4] = 0;
  bytes[20] = 0x80;  // code 0
  const TFormat g(TFormatDef::FromBytes(bytes));
  EXPECT_EQ(g.PadChar, '0');

  // A name that fills all 16 bytes has no terminator.
  std::memcpy(bytes + 2, "ABCDEFGHIJKLMNOP", 16);
  EXPECT_EQ(TFormat(TFormatDef::FromBytes(bytes)).Name.Narrow(), "ABCDEFGHIJKLMNOP");
}

TEST_F(FormatTest, ListsKeepUnsignedIdOrderAndTheNewestFirst) {
  TFormat a(5, "a"), b(1, "b"), c(-1, "c"), d(5, "d"), e(1000, "e");
  TFormats list;
  for (TFormat* f : {&a, &b, &c, &d, &e}) AddFormat(list, f);
  std::string order;
  for (TFormat* f : list) order += f->Name.Narrow();
  EXPECT_EQ(order, "bdaec");  // -1 is the largest unsigned ID
  EXPECT_EQ(FindFormatByID(list, 5), &d);
  EXPECT_EQ(FindFormatByID(list, 7), nullptr);
}

TEST_F(FormatTest, StepCharCarries) {
  const TFormat digits = Digits();
  TFormat ace(600, "own");
  ace.CharList = "ACE";
  TFormat empty(9, "none");
  empty.AllowNone();
  struct Case {
    const TFormat* format;
    char ch;
    int n;
    char result;
    int carry;
  } cases[] = {
      {&digits, '9', 1, '0', 1},  {&digits, '0', -1, '9', -1}, {&digits, '5', 3, '8', 0},
      {&digits, '8', 25, '3', 3}, {&digits, '3', -25, '8', -3}, {&digits, '7', 0, '7', 0},
      {&digits, 'x', 1, '0', 1},  // a character outside the set moves to the next allowed one
      {&ace, 'C', -2, 'E', -1},   {&ace, 'A', 3, 'A', 1},     {&ace, 'X', 1, 'A', 0},  // not found: before the first
      {&ace, 'X', -1, 'E', -1},   {&empty, 'A', 1, 0, 0},      // nothing reachable: 0, no endless loop
      // Steps of any size, worked out at once: the place and every turn over.
      {&digits, '0', 1000000000, '0', 100000000}, {&digits, '3', -1000000007, '6', -100000001},
      {&digits, '9', INT32_MIN, '1', -214748364},  {&ace, 'C', INT32_MAX, 'E', 715827882},
      {&ace, 'A', -2147483647, 'E', -715827883},
  };
  for (const Case& c : cases) {
    int carry = 99;
    EXPECT_EQ(c.format->StepChar(static_cast<unsigned char>(c.ch), c.n, &carry), static_cast<unsigned char>(c.result))
        << c.ch << " by " << c.n;
    EXPECT_EQ(carry, c.carry) << c.ch << " by " << c.n;
  }
}

TEST_F(FormatTest, FirstAndAllowedCharacters) {
  TFormat zero(0, "all");
  EXPECT_EQ(zero.GetFirstChar(false, false), '1');
  EXPECT_EQ(zero.GetFirstChar(true, false), '0');
  std::string s;
  zero.GetAllowedCharacters(s, false);
  EXPECT_EQ(s.front(), '1');
  EXPECT_EQ(s.back(), 'z');
  std::string all;
  zero.GetAllowedCharacters(all, true);  // every code 1 to 255, code 0 removed
  EXPECT_EQ(vartext::Length(all), 255);

  TFormat hex = FormatWithCodes("48..57,65..70");
  std::string h;
  hex.GetAllowedCharacters(h, false);
  EXPECT_EQ(h, "0123456789ABCDEF");
  EXPECT_EQ(hex.GetFirstChar(true, false), '1');

  TFormat own(700, "own");
  own.CharList = "XYZ";
  std::string o;
  own.GetAllowedCharacters(o, false);
  EXPECT_EQ(o, "XYZ");
  own.CharList = "XYX";  // a repeated character stops the list at its first character
  std::string r;
  own.GetAllowedCharacters(r, false);
  EXPECT_EQ(r, "X");
}

TEST_F(FormatTest, CompareValues) {
  const TFormat digits = Digits();
  TFormat letters = FormatWithCodes("32..255");
  struct Case {
    const TFormat* format;
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {&digits, "007", "7", 0},  {&digits, "10", "9", 1},   {&digits, "123", "124", -1},
      {&digits, "", "0", 0},     {&letters, "abc", "abd", -1}, {&letters, "ab", "b", 1},
      // Codes above 127 compare as unsigned: an accented letter sorts after z.
      {&letters, "\xC3\xA9", "z", 1}, {&letters, "z", "\xC3\xA9", -1},
  };
  for (const Case& c : cases) {
    const int r = c.format->CompareValues(TKadroContents(c.a), TKadroContents(c.b), nullptr);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  // A picture that compares decides.
  TDatePicture date("DD.MM.YYYY");
  EXPECT_LT(letters.CompareValues(TKadroContents("31.12.2020"), TKadroContents("01.01.2021"), &date), 0);
}

TEST_F(FormatTest, ValueTestsAndPictureTypes) {
  const TFormat digits = Digits();
  TPicture plain;
  EXPECT_TRUE(digits.IsValidValue(TKadroContents("0123"), &plain));
  EXPECT_FALSE(digits.IsValidValue(TKadroContents("12a"), &plain));
  EXPECT_FALSE(digits.IsValidValue(TKadroContents("\xC3\xA9"), &plain));
  TBinaryPicture binary;
  EXPECT_TRUE(digits.IsValidValue(TKadroContents("48,49"), &binary));   // tested as "01"
  EXPECT_FALSE(digits.IsValidValue(TKadroContents("65"), &binary));     // "A"
  TFormat zero(0, "all");
  EXPECT_TRUE(zero.IsValidValue(TKadroContents("anything \xC3\xA9"), &plain));
  // Format 0 takes characters past the first 256 codes too; the others only their own codes.
  EXPECT_TRUE(zero.IsValidValue(TKadroContents("\u05e9\u05dc\u05d5\u05dd"), &plain));
  EXPECT_TRUE(zero.Accepts(0x05E9));
  EXPECT_FALSE(digits.Accepts(0x05E9));
  EXPECT_FALSE(digits.Accepts('a'));

  EXPECT_TRUE(digits.IsSubsetOf(FormatWithCodes("48..70")));
  EXPECT_FALSE(FormatWithCodes("48..70").IsSubsetOf(digits));
  EXPECT_TRUE(digits.IsNumericOnly());
  EXPECT_FALSE(FormatWithCodes("48..57,65..70").IsNumericOnly());

  TFormat date(6, "date"), time(7, "time");
  EXPECT_TRUE(date.SuitsPictureType(PictureDate));
  EXPECT_FALSE(date.SuitsPictureType(PicturePlain));
  EXPECT_TRUE(time.SuitsPictureType(PictureTime));
  EXPECT_FALSE(time.SuitsPictureType(PictureDate));
  EXPECT_FALSE(digits.SuitsPictureType(PictureNumber));  // no separators or minus
  EXPECT_TRUE(FormatWithCodes("44..57").SuitsPictureType(PictureMoney));
  EXPECT_TRUE(digits.SuitsPictureType(PictureDate));
}

TEST_F(FormatTest, SampleTexts) {
  ASSERT_EQ(SamplePlaceholder(), "<Value>");  // 7 characters
  TFormat zero(0, "all");
  struct Case {
    int width;
    int lines;
    const char* text;
    int result;
  } cases[] = {
      {0, 1, "", 0},       {1, 1, "*", 1},           {2, 1, "<>", 1},
      {5, 1, "<   >", 1},  {7, 1, "<Value>", 1},     {11, 1, "<  Value  >", 1},
      {10, 1, "< Value  >", 1}, {7, 2, "<Value>\r\n<Value>", 1},
  };
  for (const Case& c : cases) {
    TKadroContents out("old");
    EXPECT_EQ(zero.MakeSampleText(out, c.width, c.lines, false), c.result) << c.width;
    EXPECT_EQ(out.Narrow(), c.text) << c.width;
  }
  // A format that refuses the placeholder shows its own characters in counting order.
  TKadroContents out;
  EXPECT_EQ(Digits().MakeSampleText(out, 12, 2, false), 1);
  EXPECT_EQ(out.Narrow(), "123456789012\r\n345678901234");
  EXPECT_EQ(zero.MakeSampleText(out, 3, 1, true), 1);
  EXPECT_EQ(out.Narrow(), "ABC");
  TFormat none(9, "none");
  none.AllowNone();
  EXPECT_EQ(none.MakeSampleText(out, 3, 1, false), 0);
  EXPECT_EQ(out.Narrow(), "");
}

TEST_F(FormatTest, ShippedFormatsCoverTheStandardSets) {
  const TFormats& list = FormatList();
  const auto name = [&](int id) {
    TFormat* f = FindFormatByID(list, id);
    return f ? f->Name.Narrow() : std::string("<missing>");
  };
  EXPECT_EQ(name(0), "All characters");
  EXPECT_EQ(name(1), "Numeric");
  EXPECT_EQ(name(2), "Alphanumeric");
  EXPECT_EQ(name(3), "Upper-case letters");
  EXPECT_EQ(name(4), "Hexadecimal");
  EXPECT_EQ(name(6), "Date");
  EXPECT_EQ(name(7), "Time");
  EXPECT_TRUE(FindFormatByID(list, 1)->IsNumericOnly());
  EXPECT_EQ(Allowed(*FindFormatByID(list, 4)), "0123456789ABCDEF");
  EXPECT_TRUE(FindFormatByID(list, 0)->IsValidValue(TKadroContents("any text"), nullptr));
  for (TFormat* f : list) EXPECT_TRUE(f->CanIncrement || f->ID == 9) << f->ID;
}

TEST_F(FormatTest, EngineFormatsJoinTheGlobalList) {
  uint8_t records[2 * 52] = {};
  std::memcpy(records + 2, "ENGINE", 6);
  records[18] = 20;
  std::memcpy(records + 52 + 2, "OTHER", 5);
  records[52 + 18] = 1;  // the same ID as a file format: the engine's goes first
  AddEngineFormats(records, 2);
  EXPECT_EQ(FindFormatByID(FormatList(), 20)->Name.Narrow(), "ENGINE");
  EXPECT_EQ(FindFormatByID(FormatList(), 1)->Name.Narrow(), "OTHER");
}

}  // namespace
