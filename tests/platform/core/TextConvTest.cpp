/*
 * Checks the text conversions: between UTF-8 and UTF-16, between code pages, cutting at a byte
 * limit, and comparing without case. Broken input is replaced and not refused, while an unknown
 * code page gives no value at all.
 */
#include "platform/core/TextConv.h"

#include <gtest/gtest.h>

using namespace kadro::platform;

TEST(TextConv, Utf8AndUtf16RoundTrip) {
  // Holds UTF-8 sequences of one, two, three and four bytes; the last becomes a surrogate pair in
  // UTF-16.
  const std::string text = "Ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A b é € 😀
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Ab\u00E9\u20AC\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(TextConv, BrokenSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
  // Each byte of the overlong form gets its own replacement character.
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong slash
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_FALSE(IsValidUtf8("a\xC3"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD ok"));
}

TEST(TextConv, CutNeverSplitsACharacter) {
  const std::string text = "ab\xE2\x82\xAC";  // a b €
  struct Case {
    size_t max;
    std::string expected;
  } cases[] = {{10, text}, {5, text}, {4, "ab"}, {3, "ab"}, {2, "ab"}, {1, "a"}, {0, ""}};
  // The euro sign fills bytes 2 to 4, so a limit of 3 or 4 falls back to "ab" and 5 keeps it.
  for (const auto& c : cases) EXPECT_EQ(CutUtf8(text, c.max), c.expected) << c.max;
}

TEST(TextConv, CodePages) {
  EXPECT_EQ(ConvertEncoding("\xE9", "CP1252", "UTF-8").value(), "\xC3\xA9");
  EXPECT_EQ(ConvertEncoding("\xE2\x82\xAC", "UTF-8", "CP1252").value(), "\x80");
  // A character the target cannot hold becomes a question mark; the rest goes on.
  EXPECT_EQ(ConvertEncoding("a\xE4\xB8\xADz", "UTF-8", "CP1252").value(), "a?z");
  EXPECT_FALSE(ConvertEncoding("x", "UTF-8", "NO-SUCH-CODEPAGE").has_value());
  EXPECT_EQ(CodePageName(1252), "CP1252");
  EXPECT_EQ(CodePageName(65001), "UTF-8");
}

TEST(TextConv, CaseHelpersAreAsciiOnly) {
  EXPECT_TRUE(EqualsNoCase("RegServer", "REGSERVER"));
  EXPECT_TRUE(StartsWithNoCase("RegServerX", "regserver"));
  EXPECT_FALSE(StartsWithNoCase("Reg", "regserver"));
  // The bytes of é pass through unchanged, so the text stays valid UTF-8.
  EXPECT_EQ(ToUpperAscii("a\xC3\xA9z"), "A\xC3\xA9Z");
}
