// The variable validator: characters, lines and the breaking of overlong lines.
#include <gtest/gtest.h>

#include "platform/framework/TControl.h"
#include "variables/TVarValidator.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// Every code from 1 to 255, as the variables of free text allow.
std::u32string AllCodes() {
  std::u32string set;
  // The counter is 32 bits wide, so it can step past 255 and end the loop; code 0 is left out of
  // the set.
  for (char32_t c = 1; c <= 255; ++c) set += c;
  set += U'\u0436';  // a Cyrillic letter, so UTF-8 text of more than one byte is typed too
  return set;
}

// A row of input and outcome for BreakLines. An empty expected means the text is refused, which an
// optional keeps apart from an empty result.
struct BreakCase {
  const char* name;
  const char* text;
  bool wordWrap;
  std::optional<std::string> expected;
};

// Each row runs with the same limits, so only the text and the wrap flag decide. "hello world" has
// eleven characters: with wrap the cut falls behind the blank and leaves "hello ", without it the
// cut falls after ten. In the overflow row "world" moves in front of "xyz", and the eight
// characters still fit the second line.
TEST(TVarValidator, BreaksOverlongLinesOfTwoLinesOfTen) {
  const BreakCase cases[] = {
      {"fits", "hello worl", true, "hello worl"},
      {"wrap keeps the blank at the line's end", "hello world", true, "hello \r\nworld"},
      {"hard cut without wrap", "hello world", false, "hello worl\r\nd"},
      {"hard cut when no blank", "helloworldx", true, "helloworld\r\nx"},
      {"overflow flows into the next line", "hello world\r\nxyz", true, "hello \r\nworldxyz"},
      {"a third line is refused", "aaaaaaaaaa\r\nbbbbbbbbbbX", true, std::nullopt},
      {"overflow of the last line refused", "aaaaaaaaaa\r\nbbbbbbbbbbb", false, std::nullopt},
      {"three lines typed refused", "a\r\nb\r\nc", true, std::nullopt},
      {"a tag counts as one character", "abc<GS>defghi", false, "abc<GS>defghi"},
      {"the character after a tag moves", "abc<GS>defghij", false, "abc<GS>defghi\r\nj"},
      {"a tag at the limit stays whole", "abcdefghij<GS>", false, "abcdefghij\r\n<GS>"},
      {"a tag crossing the limit stays whole", "abcdefghi<FNC1>x", false, "abcdefghi<FNC1>\r\nx"},
      {"unknown names are plain characters", "abcdefgh<XY>", false, "abcdefgh<X\r\nY>"},
      {"UTF-8 characters are never split",
       "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4z", false,
       "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\r\nz"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed.
  for (const BreakCase& c : cases)
    EXPECT_EQ(TVarValidator::BreakLines(c.text, 2, 10, c.wordWrap), c.expected) << c.name;
}

TEST(TVarValidator, RefusesCharactersOutsideItsSetAndRewritesTheTypedText) {
  TVarValidator digits(nullptr, 1, 4, false, U"0123456789", false);
  // The string is handed over to be rewritten, so each check sets it anew.
  std::string text = "12a";
  EXPECT_FALSE(digits.IsValidInput(text, false));
  text = "12345";
  EXPECT_FALSE(digits.IsValidInput(text, false)) << "one line only: the break would make a second";
  text = "1234";
  EXPECT_TRUE(digits.IsValidInput(text, false));
  EXPECT_TRUE(digits.IsValid("1234"));
  // Four characters would fit, so it is the blank, missing from the set, that fails here.
  EXPECT_FALSE(digits.IsValid("12 4"));

  TVarValidator lines(nullptr, 2, 10, true, AllCodes(), false);
  text = "hello world";
  EXPECT_TRUE(lines.IsValidInput(text, false));
  EXPECT_EQ(text, "hello \r\nworld");
  EXPECT_TRUE(lines.HasOption(TValidator::voFill));
  EXPECT_FALSE(lines.HasOption(TValidator::voOnAppend));
}

TEST(TVarValidator, WideModeWritesTheBrokenTextBackIntoTheEdit) {
  TWindow parent(nullptr);
  auto* edit = new TEdit(&parent, 115);
  TVarValidator validator(edit, 2, 10, false, AllCodes(), true);
  std::string text = "abcdefghijk";
  ASSERT_TRUE(validator.IsValidInput(text, false));
  // The outcome is read from the edit's caption, not from the string: ten letters, the break, then
  // the k.
  EXPECT_EQ(edit->GetCaption(), "abcdefghij\r\nk");
}

TEST(TVarValidator, ABufferIsNeverWrittenPastItsSizeNorCutInsideACharacter) {
  TVarValidator validator(nullptr, 2, 10, false, AllCodes(), false);
  // 12 bytes given; the guard bytes behind them must stay.
  char buffer[20];
  // The whole array is filled first, so a byte written past the given size would show.
  std::memset(buffer, '#', sizeof buffer);
  std::memcpy(buffer, "hello world", 12);
  ASSERT_TRUE(validator.IsValidInput(buffer, 12, false));
  // The full result, "hello worl\r\nd", needs 13 bytes and a terminator. Twelve bytes hold eleven
  // and the terminator, so the text ends between the two break characters.
  EXPECT_STREQ(buffer, "hello worl\r");
  for (size_t i = 12; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;

  // Room for the break but not for the whole last character: it goes whole.
  char wide[16];
  std::memset(wide, '#', sizeof wide);
  const char* text = "abcdefghij\xd0\xb6";  // ten letters and a two-byte Cyrillic letter
  std::memcpy(wide, text, std::strlen(text) + 1);
  // Ten letters, the break and the two-byte letter make 14 bytes, 15 with the terminator. In 14
  // only half of the letter would fit, so it is dropped.
  ASSERT_TRUE(validator.IsValidInput(wide, 14, false));
  EXPECT_STREQ(wide, "abcdefghij\r\n");

  char roomy[32] = "abcdefghij\xd0\xb6";
  ASSERT_TRUE(validator.IsValidInput(roomy, sizeof roomy, false));
  EXPECT_STREQ(roomy, "abcdefghij\r\n\xd0\xb6");
}

}  // namespace
