/*
 * Checks text conversions for label contents: control and function characters to names in angle
 * brackets and back, wide text to the bytes of a character set, and small helpers that quote,
 * replace and copy. A TKadroContents holds its text either wide, as UTF-16, or narrow, as UTF-8.
 * Encoding and decoding keep the form they are given, so the tests look at the form of a result as
 * well as its text.
 */
#include "services/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string EncodeNarrow(const std::string& s, bool lineBreaks) {
  return EncodeSpecialChars(TKadroContents(s), lineBreaks, true).Narrow();
}
std::string DecodeNarrow(const std::string& s) { return DecodeSpecialChars(TKadroContents(s), true).Narrow(); }

TEST(SpecialChars, RoundTripOfEveryControlAndFunctionCharacterInBothForms) {
  std::u16string all;
  // Starts at 1 because zero has no escape: the table below keeps the hex form of 00 as plain
  // text.
  for (char16_t c = 1; c < 32; ++c) {
    all += u'x';
    all += c;
  }
  all += u"\u00BC\u00BD\u00BE\u00BF";
  for (bool narrowScan : {true, false}) {
    for (bool wide : {true, false}) {
      // The form of the text and the way it is scanned are independent, which makes four runs, and
      // the decoded text must be the same in each.
      const TKadroContents in = wide ? TKadroContents(all) : TKadroContents(std::u16string(all)).Narrow();
      const TKadroContents encoded = EncodeSpecialChars(in, true, narrowScan);
      EXPECT_EQ(encoded.IsWide(), wide);
      // Nothing but printable ASCII is left after encoding.
      for (char c : encoded.Narrow()) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
      const TKadroContents decoded = DecodeSpecialChars(encoded, narrowScan);
      EXPECT_EQ(decoded.IsWide(), wide);
      EXPECT_EQ(decoded.Wide(), all) << "narrowScan " << narrowScan << " wide " << wide;
    }
  }
}

TEST(SpecialChars, EncodingNamesEveryCharacterOfTheTable) {
  EXPECT_EQ(EncodeNarrow(std::string("\x01\x05\x17\x19\x1B\x1F"), true), "<SOH><ENQ><ETB><EM><ESC><US>");
  EXPECT_EQ(EncodeNarrow("\x0E\x0F", true), "<SO><SI>");
  EXPECT_EQ(EncodeSpecialChars(TKadroContents(u"a\u00BDb"), false, false).Wide(), u"a<FNC2>b");
}

TEST(SpecialChars, LineBreakPairsStayUnlessAsked) {
  EXPECT_EQ(EncodeNarrow("a\r\nb\nc", false), "a\r\nb<LF>c");
  EXPECT_EQ(EncodeNarrow("a\r\nb", true), "a<CR><LF>b");
  // Traced from the left: the first CR has no LF after it and is named, the next CR and LF form a
  // pair and stay, and the last LF and CR are in the wrong order for a pair, so both are named.
  EXPECT_EQ(EncodeNarrow("\r\r\n\n\r", false), "<CR>\r\n<LF><CR>");
}

TEST(SpecialChars, NarrowTextKeepsOtherCharactersWhole) {
  // "ü" is C3 BC and "¼" is C2 BC in UTF-8: only the second is the function character FNC1.
  EXPECT_EQ(EncodeNarrow("\xC3\xBC\xC2\xBC", true), "\xC3\xBC<FNC1>");
  EXPECT_EQ(DecodeNarrow("<FNC1>\xC3\xBC"), "\xC2\xBC\xC3\xBC");
  EXPECT_EQ(EncodeNarrow("\xE2\x82\xAC", true), "\xE2\x82\xAC");
}

struct DecodeCase {
  const char* in;
  const char* out;
};

class DecodeCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, DecodesNamesAndHexEscapesOnly) {
  EXPECT_EQ(DecodeNarrow(GetParam().in), GetParam().out);
  EXPECT_EQ(DecodeSpecialChars(TKadroContents(std::string(GetParam().in)), false).Narrow(), GetParam().out);
}

// Text that is no complete escape is copied unchanged, and the scan goes on with the next
// character: in the row with doubled brackets the first bracket stays, CR is decoded, and the last
// bracket stays.
INSTANTIATE_TEST_SUITE_P(Table, DecodeCases,
                         ::testing::Values(DecodeCase{"<ESC>", "\x1B"},            //
                                           DecodeCase{"<esc>", "<esc>"},           // exact case
                                           DecodeCase{"<#1B>", "\x1B"},            //
                                           DecodeCase{"<#1b>", "\x1B"},            //
                                           DecodeCase{"<#00>", "<#00>"},           // 0 is no escape
                                           DecodeCase{"<#1G>", "<#1G>"},           // not hex
                                           DecodeCase{"<#1B", "<#1B"},             // too short
                                           DecodeCase{"<#BC>", "\xC2\xBC"},        // FNC1
                                           DecodeCase{"<SO><SOH>", "\x0E\x01"},    // prefix names
                                           DecodeCase{"<SOH", "<SOH"},             // no ">"
                                           DecodeCase{"<<CR>>", "<\r>"},           //
                                           DecodeCase{"a<b>c", "a<b>c"},           //
                                           DecodeCase{"<FNC4>", "\xC2\xBF"},       //
                                           DecodeCase{"<", "<"}));

TEST(SpecialChars, WideFunctionCharacterRoundTrips) {
  const TKadroContents encoded = EncodeSpecialChars(TKadroContents(u"\u00BD"), true, false);
  EXPECT_EQ(encoded.Wide(), u"<FNC2>");
  EXPECT_EQ(DecodeSpecialChars(encoded, false).Wide(), u"\u00BD");
}

TEST(ContentsToCharset, ConvertsWideTextIntoTheCodePageOfTheSet) {
  // Set 204 gives one byte a letter here, so three letters become CF F0 E8, while set 128 gives
  // two bytes for a single character. A character the set lacks becomes a question mark, as U+00E9
  // does in set 161.
  EXPECT_EQ(ContentsToCharset(TKadroContents(u"\u041F\u0440\u0438"), 204), "\xCF\xF0\xE8");
  EXPECT_EQ(ContentsToCharset(TKadroContents(u"\u00E9\u20AC"), 0), "\xE9\x80");
  EXPECT_EQ(ContentsToCharset(TKadroContents(u"\u00E9"), 161), "?");
  EXPECT_EQ(ContentsToCharset(TKadroContents(u"\u65E5"), 128), "\x93\xFA");
  // Narrow text is copied as it is; an empty text gives nothing.
  EXPECT_EQ(ContentsToCharset(TKadroContents("\xC3\xA9"), 204), "\xC3\xA9");
  EXPECT_EQ(ContentsToCharset(TKadroContents(u""), 204), "");
  EXPECT_EQ(CharsetToCodePage(238), 1250u);
  EXPECT_EQ(CharsetToCodePage(222), 874u);
  EXPECT_EQ(CharsetToCodePage(2), 65001u);
}

TEST(TextHelpers, SmallConversionsKeepTheForm) {
  EXPECT_EQ(BoolToText(false), "FALSE");
  EXPECT_EQ(BoolToText(true), "TRUE");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(CharToText('x'), "x");
  EXPECT_EQ(StringToText("abc"), "abc");
  TKadroContents w(u"a\u00E9b");
  EXPECT_EQ(SingleQuote(w).Wide(), u"'a\u00E9b'");
  EXPECT_TRUE(SingleQuote(w).IsWide());
  TKadroContents n("a,b,c");
  ReplaceChar(n, u',', u';');
  EXPECT_FALSE(n.IsWide());
  EXPECT_EQ(n.Narrow(), "a;b;c");
  TKadroContents n2("x\xC3\xA9x");
  // The search goes by character, not by byte: the two bytes C3 A9 are replaced by a single e, and
  // the text shrinks from four bytes to three.
  ReplaceChar(n2, u'\u00E9', u'e');
  EXPECT_FALSE(n2.IsWide());
  EXPECT_EQ(n2.Narrow(), "xex");
  // SingleQuote returned a new text and left w alone, or its quotes would show up here.
  ReplaceChar(w, u'\u00E9', u'E');
  EXPECT_EQ(w.Wide(), u"aEb");
}

// Every field and every byte of the face name arrives, the bytes after a shorter face's end too,
// so that the copy compares equal to its source byte for byte.
TEST(TextHelpers, CopyLogFontCopiesTheWholeDescription) {
  // The numeric fields get values that differ from each other, so that two fields copied crosswise
  // would show in the comparison.
  LOGFONT source;
  source.lfHeight = -120;
  source.lfWidth = 7;
  source.lfEscapement = 900;
  source.lfOrientation = 450;
  source.lfWeight = 700;
  source.lfItalic = 1;
  source.lfUnderline = 2;
  source.lfStrikeOut = 3;
  source.lfCharSet = 204;
  source.lfOutPrecision = 4;
  source.lfClipPrecision = 5;
  source.lfQuality = 6;
  source.lfPitchAndFamily = 34;
  for (int i = 0; i < LF_FACESIZE; ++i) source.lfFaceName[i] = static_cast<char>('A' + i);
  // Ends the name after ABCDE while the bytes behind the null keep their values; a copy that stops
  // at the null would miss them.
  source.lfFaceName[5] = 0;
  LOGFONT destination;
  // The source's bytes go up to 'A' + 31, which is still below 'z', so a byte that is not copied
  // is sure to differ.
  std::memset(destination.lfFaceName, 'z', sizeof destination.lfFaceName);
  CopyLogFont(destination, source);
  EXPECT_EQ(std::memcmp(&destination, &source, sizeof source), 0);
  EXPECT_STREQ(destination.lfFaceName, "ABCDE");
}

}  // namespace
