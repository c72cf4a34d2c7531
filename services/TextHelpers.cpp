/*
 * Rewrites texts between forms: special characters into bracketed names and back, wide text into a
 * code page, single characters into others, and small values into text. Encoding and decoding
 * share one path: Units cuts the input into characters with their positions, a template walks them
 * for either string type, and the AppendAscii and AppendCode overloads write in that same type.
 * The public functions choose which form is scanned and afterwards bring the result back to the
 * form of the input. The functions keep no state of their own between calls.
 */
#include "services/TextHelpers.h"

#include "platform/core/TextConv.h"
#include "services/SpecialChars.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A linear search in which the first row with the code wins. A null result tells Encode that the
// character has no name and is to be copied.
const char* NameOf(char32_t c) {
  for (const SpecialCharRow& s : SpecialCharTable)
    if (s.code == c) return s.mnemonic;
  return nullptr;
}

// One character of the scanned text: its code and where its units are.
struct Unit {
  char32_t code;
  // Position and length count units of the source string, so that Encode and Decode can copy the
  // original units instead of building the character anew.
  size_t pos;
  size_t len;
};

// Cuts a text into characters: UTF-16 code units for wide text, and for UTF-8 text single
// bytes except the two-byte sequences of U+0080-U+00FF, which are the only multi-byte
// characters the codec names. Everything else passes through byte by byte, unchanged.
std::vector<Unit> Units(const std::u16string& s) {
  // A surrogate pair becomes two units in a row; copied one after the other they form the same
  // pair again.
  std::vector<Unit> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) out.push_back({s[i], i, 1});
  return out;
}

std::vector<Unit> Units(const std::string& s) {
  std::vector<Unit> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // 0xC2 and 0xC3 are the UTF-8 lead bytes of U+0080-U+00FF. The length test comes before the
    // read of the next byte, so a lead byte at the very end of the text is not paired.
    if ((b == 0xC2 || b == 0xC3) && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      // The lead byte gives the upper bits and the second byte the lower six: 0xC3 0xA9 is (3 <<
      // 6) | 0x29 = 0xE9.
      const char32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      out.push_back({c, i, 2});
      // Steps over the second byte; the loop's own increment passes the first.
      ++i;
    } else {
      out.push_back({b, i, 1});
    }
  }
  return out;
}

void AppendAscii(std::string& out, const char* text) { out += text; }
// Widening char by char is right for ASCII only, so the names in the table have to stay ASCII.
void AppendAscii(std::u16string& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<char16_t>(*text));
}

// A decoded character below U+0100 in the scanned form.
void AppendCode(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    // The reverse of what Units reads: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
void AppendCode(std::u16string& out, char32_t c) { out.push_back(static_cast<char16_t>(c)); }

// Copies each unit or replaces it by its name. The reserved size is a start only, as names make
// the text longer.
template <class Str>
Str Encode(const Str& in, bool encodeLineBreaks) {
  const std::vector<Unit> units = Units(in);
  Str out;
  out.reserve(in.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t c = units[i].code;
    if (!encodeLineBreaks) {
      // Both halves of a pair are recognised on their own by looking at the neighbour. In CR CR LF
      // the first CR has no LF after it and goes on to the name search, while the second CR and
      // the LF are copied.
      const bool pairStart = c == 13 && i + 1 < units.size() && units[i + 1].code == 10;
      const bool pairEnd = c == 10 && i > 0 && units[i - 1].code == 13;
      if (pairStart || pairEnd) {
        out.append(in, units[i].pos, units[i].len);
        continue;
      }
    }
    if (const char* name = NameOf(c)) {
      AppendAscii(out, "<");
      AppendAscii(out, name);
      AppendAscii(out, ">");
    } else {
      out.append(in, units[i].pos, units[i].len);
    }
  }
  return out;
}

// The digit's value 0 to 15, or -1. The full character code is compared, so a wide character
// cannot pass for a digit through its low byte.
int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// One pass from left to right that does not look again at what it has written: "<#3C>ESC>" gives
// the plain text "<ESC>", not the escape character.
template <class Str>
Str Decode(const Str& in) {
  const std::vector<Unit> units = Units(in);
  Str out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < units.size()) {
    if (units[i].code != '<') {
      out.append(in, units[i].pos, units[i].len);
      ++i;
      continue;
    }
    // Units from the "<" to the end, itself included; the look-ahead reads below are bounded by
    // it.
    const size_t left = units.size() - i;
    if (left >= 2 && units[i + 1].code == '#') {
      // The form takes exactly five units: "<#1B>" has hi = 1 and lo = 11, which makes 1 * 16 + 11
      // = 27.
      if (left >= 5 && units[i + 4].code == '>') {
        const int hi = HexDigit(units[i + 2].code);
        const int lo = HexDigit(units[i + 3].code);
        // Two non-hex characters, or 00, is not an escape: the "<" stays as typed.
        const int value = (hi >= 0 && lo >= 0) ? hi * 16 + lo : 0;
        if (value != 0) {
          AppendCode(out, static_cast<char32_t>(value));
          i += 5;
          continue;
        }
      }
      // Just the "<" is copied, and the scan goes on at the "#", so a name that begins a little
      // later, as in "<#<ESC>", is still found.
      out.append(in, units[i].pos, units[i].len);
      ++i;
      continue;
    }
    bool matched = false;
    for (const SpecialCharRow& s : SpecialCharTable) {
      const size_t n = std::strlen(s.mnemonic);
      // The name needs its n units and two brackets; without this test the comparison could read
      // past the last unit.
      if (left < n + 2) continue;
      bool same = true;
      for (size_t k = 0; k < n && same; ++k) same = units[i + 1 + k].code == static_cast<char32_t>(s.mnemonic[k]);
      // The closing bracket must follow at once, so a name that is the beginning of a longer one
      // does not match in its place.
      if (same && units[i + 1 + n].code == '>') {
        AppendCode(out, s.code);
        i += n + 2;
        matched = true;
        break;
      }
    }
    if (!matched) {
      out.append(in, units[i].pos, units[i].len);
      ++i;
    }
  }
  return out;
}

}  // namespace

// Scanned form and result form are independent. Of the four combinations, wide text scanned narrow
// and narrow text scanned wide need a conversion of the result.
TKadroContents EncodeSpecialChars(const TKadroContents& text, bool encodeLineBreaks, bool narrowScan) {
  if (narrowScan) {
    std::string r = Encode(text.Narrow(), encodeLineBreaks);
    return text.IsWide() ? TKadroContents(kadro::platform::Utf8ToUtf16(r)) : TKadroContents(std::move(r));
  }
  std::u16string r = Encode(text.Wide(), encodeLineBreaks);
  return text.IsWide() ? TKadroContents(std::move(r)) : TKadroContents(kadro::platform::Utf16ToUtf8(r));
}

TKadroContents DecodeSpecialChars(const TKadroContents& text, bool narrowScan) {
  if (narrowScan) {
    std::string r = Decode(text.Narrow());
    return text.IsWide() ? TKadroContents(kadro::platform::Utf8ToUtf16(r)) : TKadroContents(std::move(r));
  }
  std::u16string r = Decode(text.Wide());
  return text.IsWide() ? TKadroContents(std::move(r)) : TKadroContents(kadro::platform::Utf16ToUtf8(r));
}

unsigned CharsetToCodePage(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    // Sets without a case, such as DEFAULT_CHARSET (1), end here, and ContentsToCharset then
    // passes on 65001.
    default: return 65001;
  }
}

std::string ContentsToCharset(const TKadroContents& text, int charset) {
  if (!text.IsWide()) return text.Narrow();
  const std::u16string wide = text.Wide();
  if (wide.empty()) return std::string();
  // The conversion works on byte strings, so wide text goes through UTF-8 first.
  const std::string utf8 = kadro::platform::Utf16ToUtf8(wide);
  auto converted = kadro::platform::ConvertEncoding(utf8, "UTF-8",
                                                    kadro::platform::CodePageName(CharsetToCodePage(charset)));
  // A failed conversion gives an empty string, as empty input does.
  return converted ? *converted : std::string();
}

TKadroContents SingleQuote(const TKadroContents& text) {
  if (text.IsWide()) return TKadroContents(u"'" + text.Wide() + u"'");
  return TKadroContents("'" + text.Narrow() + "'");
}

void ReplaceChar(TKadroContents& text, char16_t ch, char16_t replacement) {
  if (ch == 0) return;
  // Bytes below 0x80 do not occur inside a longer UTF-8 sequence, so ASCII can be exchanged byte
  // by byte without a conversion.
  if (!text.IsWide() && ch < 0x80 && replacement < 0x80 && replacement != 0) {
    std::string s = text.Narrow();
    for (char& c : s)
      if (static_cast<unsigned char>(c) == ch) c = static_cast<char>(replacement);
    text = TKadroContents(std::move(s));
    return;
  }
  // Other characters can change the number of UTF-8 bytes, such as "é" (two) to "e" (one), so they
  // are exchanged as UTF-16 units.
  std::u16string w = text.Wide();
  for (char16_t& c : w)
    if (c == ch) c = replacement;
  text = text.IsWide() ? TKadroContents(std::move(w)) : TKadroContents(kadro::platform::Utf16ToUtf8(w));
}

void CopyLogFont(LOGFONT& destination, const LOGFONT& source) {
  destination.lfHeight = source.lfHeight;
  destination.lfWidth = source.lfWidth;
  destination.lfEscapement = source.lfEscapement;
  destination.lfOrientation = source.lfOrientation;
  destination.lfWeight = source.lfWeight;
  destination.lfItalic = source.lfItalic;
  destination.lfUnderline = source.lfUnderline;
  destination.lfStrikeOut = source.lfStrikeOut;
  destination.lfCharSet = source.lfCharSet;
  destination.lfOutPrecision = source.lfOutPrecision;
  destination.lfClipPrecision = source.lfClipPrecision;
  destination.lfQuality = source.lfQuality;
  destination.lfPitchAndFamily = source.lfPitchAndFamily;
  std::memcpy(destination.lfFaceName, source.lfFaceName, sizeof destination.lfFaceName);
}

std::string IntToText(int value) { return std::to_string(value); }

std::string StringToText(const std::string& value) { return value; }

// A zero character gives a text of length one, not an empty text.
std::string CharToText(char value) { return std::string(1, value); }

std::string BoolToText(bool value) { return value ? "TRUE" : "FALSE"; }

// Counts the bytes that do not continue a sequence (10xxxxxx): "aé€" has 1 + 2 + 3 bytes and gives
// 3.
int CountUtf8Characters(const std::string& text) {
  int n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string CutUtf8Characters(const std::string& text, int limit) {
  if (limit <= 0) return text;
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Cuts before the first byte of the character after the limit, so no sequence is split. For
    // "aéb" and limit 2 the characters begin at 0, 1 and 3; at 3 n is 2, and the three bytes of
    // "aé" are returned.
    if (n == limit) return text.substr(0, i);
    ++n;
  }
  return text;
}
