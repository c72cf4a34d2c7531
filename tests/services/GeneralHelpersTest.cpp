/*
 * Checks small helpers for scrambling, quoting, hex and Unicode conversion, decimal marks, label
 * file names and registry settings. Most cases are tables or direct calls that stand alone. Output
 * buffers are first filled with a marker such as 0xEE, z or #, so a check can tell written from
 * untouched places. Cases that need the registry run on the shared fixture, under the alias
 * GeneralHelpers.
 */
#include "services/BitFlags.h"
#include "services/DownloaderCheck.h"
#include "services/FileNames.h"
#include "services/NumberText.h"
#include "services/PasswordScramble.h"
#include "services/TextConversions.h"

#include "services/TRegProfile.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/TextConv.h"

namespace {

using GeneralHelpers = kadro::test::KadroTest;

TEST(Scramble, RoundTripsEveryPrintableAndNonAsciiTextAndHidesIt) {
  std::string text;
  for (int c = 0x20; c < 0x7F; ++c) text += static_cast<char>(c);
  text += "p\xC3\xA4ss w\xE2\x82\xAC" "rd";
  // The text is 107 bytes, 95 of printable ASCII and 12 more, so even the 34-character key runs
  // out before the text does.
  for (const std::string key : {"Kdr5", "ab", "a much longer key than the text is"}) {
    std::string scrambled, plain;
    // The result counts bytes, not characters, and scrambling keeps the length. An ASSERT, because
    // unscrambling below needs this output.
    ASSERT_EQ(ScrambleText(key, text, scrambled), static_cast<int>(text.size()));
    EXPECT_NE(scrambled, text);
    // Nothing that would break a stored text: no zero, no line break, no control character.
    for (char c : scrambled) EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
    ASSERT_EQ(UnscrambleText(key, scrambled, plain), static_cast<int>(text.size()));
    EXPECT_EQ(plain, text);
  }
}

TEST(Scramble, ShortKeyLeavesTheOutputAlone) {
  std::string out = "unchanged";
  EXPECT_EQ(ScrambleText("k", "secret", out), 0);
  EXPECT_EQ(UnscrambleText("", "secret", out), 0);
  EXPECT_EQ(out, "unchanged");
  // With a usable key an empty text also returns 0 but clears the output, so 0 alone does not say
  // whether the output was touched.
  EXPECT_EQ(ScrambleText("key", "", out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(GeneralHelpers, PasswordKeyComesFromTheSettingWithTheBuiltInDefault) {
  EXPECT_EQ(PasswordScrambleKey(), DefaultPasswordScrambleKey);
  WriteFile(kadro::platform::HivePath(HKEY_LOCAL_MACHINE),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + std::string(ProductRegistryKey) +
                "\\Special]\n\"PasswordScrambleKey\"=\"Other key\"\n");
  // The setting was written after the first call, so the default returned there must not have been
  // cached.
  EXPECT_EQ(PasswordScrambleKey(), "Other key");
}

TEST(QuoteValue, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"abc", "abc"}, {"a b", "\"a b\""},
               {"\"", "\"\"\"\""}, {"", ""}};
  for (const auto& c : cases) {
    std::string v = c.in;
    EXPECT_EQ(QuoteValue(v), 0);
    EXPECT_EQ(v, c.out);
    TKadroContents w(kadro::platform::Utf8ToUtf16(c.in));
    EXPECT_EQ(QuoteValueW(w), 0);
    EXPECT_TRUE(w.IsWide());
    EXPECT_EQ(w.Narrow(), c.out);
  }
}

TEST(HexToBytes, ConvertsPairsUpToTheMaximum) {
  uint8_t out[8];
  std::memset(out, 0xEE, sizeof out);
  EXPECT_TRUE(HexToBytes("0A1b", out, 4));
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0x1B);
  // A zero byte follows the converted ones, and nothing beyond it is written.
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0xEE);
  EXPECT_FALSE(HexToBytes("0A1", out, 4));
  EXPECT_FALSE(HexToBytes("0G", out, 4));
  std::memset(out, 0xEE, sizeof out);
  // Four pairs with a maximum of 2 still succeed: two bytes are converted and the zero lands in
  // out[2], so the buffer needs one byte more than the maximum.
  EXPECT_TRUE(HexToBytes("00112233", out, 2));
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x11);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0xEE);
  EXPECT_TRUE(HexToBytes("", out, 2));
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(HasFlags(0x0F, 0x05));
  EXPECT_FALSE(HasFlags(0x0A, 0x05));
}

TEST(Utf8, ContentsFitExactlyOrNotAtAll) {
  char out[8];
  std::memset(out, 'z', sizeof out);
  // "é" is two bytes: "aé" has 3.
  EXPECT_TRUE(ContentsToUtf8(TKadroContents(u"a\u00E9"), out, 3));
  // The size of 3 leaves out the closing zero, which goes to out[3]; reading the z-filled buffer
  // as a string relies on it.
  EXPECT_EQ(std::string(out), "a\xC3\xA9");
  std::memset(out, 'z', sizeof out);
  EXPECT_FALSE(ContentsToUtf8(TKadroContents(u"a\u00E9"), out, 2));
  EXPECT_EQ(out[0], 'z');
  // Fitting drops whole characters, never half of one.
  EXPECT_TRUE(ContentsToUtf8Fit(TKadroContents(u"ab\u00E9"), out, 3));
  EXPECT_EQ(std::string(out), "ab");
  // The emoji takes four bytes, so with the letter before it five would be needed and only the
  // letter stays.
  EXPECT_TRUE(ContentsToUtf8Fit(TKadroContents(u"a\U0001F600"), out, 3));
  EXPECT_EQ(std::string(out), "a");
  std::memset(out, 'z', sizeof out);
  // Fitting fails when not even the first character has room, and then leaves the buffer alone.
  EXPECT_FALSE(ContentsToUtf8Fit(TKadroContents(u"\u00E9"), out, 1));
  EXPECT_EQ(out[0], 'z');
  EXPECT_TRUE(ContentsToUtf8Fit(TKadroContents(""), out, 0));
  EXPECT_EQ(out[0], 0);
}

TEST(Utf8, WideBufferIsZeroFilledOrCut) {
  char16_t out[5];
  for (auto& c : out) c = u'#';
  // Here the size of 4 includes the closing zero, so at most three units of text fit; out[4]
  // guards the end.
  Utf8ToWide("ab", out, 4);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"ab\0\0", 4));
  EXPECT_EQ(out[4], u'#');
  Utf8ToWide("abcd", out, 4);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"abc\0", 4));
  Utf8ToWide("abcdef", out, 4);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"abc\0", 4));
  // The emoji needs two UTF-16 units, but only one is free before the closing zero. It is dropped
  // whole, since half a surrogate pair is invalid text.
  Utf8ToWide("ab\xF0\x9F\x98\x80", out, 4);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"ab\0\0", 4));
}

TEST(DecimalSeparators, DetectAndNormalize) {
  const struct {
    const char* in;
    const char* detected;
    const char* normalized;
  } cases[] = {{"1,234.5", ".", "1234,5"},   {"1.234,5", ",", "1234.5"},     {"12", ".", "12"},
               {"1,234.56", ".", "1234,56"}, {"1.234,56", ",", "1234.56"},   {"12,5", ",", "12.5"},
               {"125", ".", "125"},         {"-0.5", ".", "-0,5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DetectDecimalSeparator(c.in), c.detected) << c.in;
    EXPECT_EQ(NormalizeNumberText(c.in), c.normalized) << c.in;
  }
}

TEST_F(GeneralHelpers, DecimalSeparatorFollowsTheUserSettings) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kadro::platform::InternationalKey, KEY_WRITE, &key), ERROR_SUCCESS);
  // Only the first character of the setting counts, and a character may be several bytes long, as
  // the next value shows.
  kadro::platform::RegSetString(key, "sDecimal", ",x");
  EXPECT_EQ(GetDecimalSeparator("."), ",");
  kadro::platform::RegSetString(key, "sDecimal", "\xD9\xAB");  // Arabic decimal separator, two bytes
  EXPECT_EQ(GetDecimalSeparator("."), "\xD9\xAB");
  RegCloseKey(key);
}

TEST(NormalizeLabelFileName, LowerCasesAndAddsTheExtension) {
  const struct {
    const char* in;
    const char* name;
    const char* out;
  } cases[] = {{"Shelf.LBT", "shelf.lbt", "shelf.lbt"},
               {"Shelf", "shelf", "shelf.lbl"},
               {"A.LBL.bak", "a.lbl.bak", "a.lbl.bak"},
               {"\xC3\x84PFEL", "\xC3\xA4pfel", "\xC3\xA4pfel.lbl"},
               {"\xD0\x9F\xD0\x90", "\xD0\xBF\xD0\xB0", "\xD0\xBF\xD0\xB0.lbl"}};
  for (const auto& c : cases) {
    std::string name = c.in, out;
    NormalizeLabelFileName(name, out);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(out, c.out);
  }
}

TEST(GetSelectedFilePath, PicksFromSingleAndMultipleSelections) {
  using namespace std::string_literals;
  std::string out;
  GetSelectedFilePath(out, "C:\\labels\\a.lbl\0\0"s, 0);
  EXPECT_EQ(out, "C:\\labels\\a.lbl");
  // The folder comes first, then the names, each ended by a zero, with one more zero closing the
  // list. The s suffix keeps those embedded zeros in the string.
  const std::string multi = "C:\\labels\0a.lbl\0b.lbl\0\0"s;
  GetSelectedFilePath(out, multi, 1);
  EXPECT_EQ(out, "C:\\labels\\b.lbl");
  // Index 2 is past the two names, which count from 0, so the folder alone comes back.
  GetSelectedFilePath(out, multi, 2);
  EXPECT_EQ(out, "C:\\labels");
  // The root already ends in a backslash, so no second one is put in.
  GetSelectedFilePath(out, "C:\\\0a.lbl\0b.lbl\0\0"s, 0);
  EXPECT_EQ(out, "C:\\a.lbl");
  GetSelectedFilePath(out, "http://host/labels\0a.lbl\0b.lbl\0\0"s, 0);
  EXPECT_EQ(out, "http://host/labels/a.lbl");
  GetSelectedFilePath(out, "/home/ann/labels\0a.lbl\0b.lbl\0\0"s, 1);
  EXPECT_EQ(out, "/home/ann/labels/b.lbl");
}

TEST_F(GeneralHelpers, DownloaderRegisteredWhenItsClassKeyExists) {
  EXPECT_FALSE(IsDownloaderRegistered());
  HKEY key = 0;
  // The key alone is enough: no value is written under it.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "QBDownloader2.App", KEY_WRITE, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(IsDownloaderRegistered());
}

}  // namespace
