/*
 * Turns text with code-set tags into Code 128 symbol values, and single values into bar widths.
 * EncodeCode128Sets reads the text once from left to right, keeping the set in use, and appends
 * the check character and stop at the end; each resulting value can then go through
 * Code128Pattern. HasCode128SetTags recognises tags through the same helper as the encoder, so the
 * two agree on what a tag is.
 */
#include "platform/barcode/Code128Sets.h"

#include <array>
#include <cstdio>

namespace kadro::platform::barcode {

namespace {

// The position in the table is the symbol value, so the order must not change.
constexpr std::array<std::string_view, 107> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// The start characters of sets B and C follow that of A, so kStartA plus the set number gives 103,
// 104 or 105.
constexpr int kStartA = 103, kStop = 106, kFnc1 = 102, kFnc2 = 97, kFnc3 = 96;
// The function codes as the program's texts carry them (the special characters FNC1 to FNC4).
constexpr char16_t kFnc1Char = 0xBC, kFnc2Char = 0xBD, kFnc3Char = 0xBE, kFnc4Char = 0xBF;
// The order gives the set numbers 0, 1 and 2 that kChangeTo and the start character rely on.
constexpr std::u16string_view kTags[] = {u"<MODEA>", u"<MODEB>", u"<MODEC>"};
// The symbol character that changes to set 0, 1, 2 (A, B, C) from the set in use.
constexpr int kChangeTo[3] = {101, 100, 99};

// The set a tag at `at` names (0 A, 1 B, 2 C), or -1.
int TagAt(const std::u16string& text, size_t at) {
  // Near the end of the text compare takes just the characters left, so a cut-off tag simply does
  // not match.
  for (int set = 0; set < 3; ++set)
    if (text.compare(at, kTags[set].size(), kTags[set]) == 0) return set;
  return -1;
}

// Returns false in every case so that the encoder can report and leave in one statement; error may
// be null.
bool Refuse(std::string* error, char16_t c, int set) {
  if (error) {
    char text[96];
    std::snprintf(text, sizeof text, "The character U+%04X is not in Code 128 code set %c", static_cast<unsigned>(c),
                  "ABC"[set]);
    *error = text;
  }
  return false;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool HasCode128SetTags(const std::u16string& text) {
  for (size_t at = text.find(u'<'); at != std::u16string::npos; at = text.find(u'<', at + 1))
    if (TagAt(text, at) >= 0) return true;
  return false;
}

// When this returns false, out may already hold the values gathered so far, so callers must go by
// the result.
bool EncodeCode128Sets(const std::u16string& text, Code128Symbols& out, std::string* error) {
  out = Code128Symbols{};
  // Data before the first tag is in set B, the set of plain text.
  int set = TagAt(text, 0);
  size_t i = 0;
  if (set < 0) set = 1;
  else i = kTags[set].size();
  out.values.push_back(kStartA + set);
  while (i < text.size()) {
    // A "<" that opens no tag gives -1 here and is handled as ordinary data.
    if (const int next = text[i] == u'<' ? TagAt(text, i) : -1; next >= 0) {
      // A tag naming the set already in use adds no symbol character.
      if (next != set) out.values.push_back(kChangeTo[next]);
      set = next;
      i += kTags[next].size();
      continue;
    }
    const char16_t c = text[i];
    // Tested before the set C branch because FNC1 has the same value in all three sets. It may
    // stand between digit pairs but not inside one.
    if (c == kFnc1Char) {
      out.values.push_back(kFnc1);
      ++i;
      continue;
    }
    if (set == 2) {
      if (!IsDigit(c)) return Refuse(error, c, set);
      if (i + 1 >= text.size() || !IsDigit(text[i + 1])) {
        if (error) *error = "Code 128 code set C takes digits in pairs";
        return false;
      }
      // One symbol character carries two digits: "42" becomes the value 42.
      out.values.push_back((c - u'0') * 10 + (text[i + 1] - u'0'));
      out.readable.append(text, i, 2);
      i += 2;
      continue;
    }
    // Set C never gets this far, so these three codes are refused there.
    if (c == kFnc2Char || c == kFnc3Char || c == kFnc4Char) {
      // FNC4 is the set's own change code: 101 in set A, 100 in set B.
      out.values.push_back(c == kFnc2Char ? kFnc2 : c == kFnc3Char ? kFnc3 : kChangeTo[set == 0 ? 0 : 1]);
      ++i;
      continue;
    }
    if (set == 0) {
      if (c > 0x5F) return Refuse(error, c, set);
      // Set A puts the control characters after the printable ones: "A" (0x41) gives 33, a tab
      // (0x09) gives 73.
      out.values.push_back(c >= 0x20 ? c - 0x20 : c + 0x40);
    } else {
      if (c < 0x20 || c > 0x7F) return Refuse(error, c, set);
      out.values.push_back(c - 0x20);
    }
    // Control characters are encoded but kept out of the readable line.
    if (c >= 0x20) out.readable.push_back(c);
    ++i;
  }
  // Only the start character is present, as with an empty text or a single tag alone.
  if (out.values.size() == 1) {
    if (error) *error = "There is no data to encode";
    return false;
  }
  // The start character counts once and each later value is multiplied by its position. For "A" in
  // set B the sum is 104 + 1 * 33 = 137, and 137 % 103 gives the check character 34.
  long sum = out.values[0];
  for (size_t n = 1; n < out.values.size(); ++n) sum += static_cast<long>(n) * out.values[n];
  out.values.push_back(static_cast<int>(sum % 103));
  out.values.push_back(kStop);
  return true;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view Code128Pattern(int value) {
  if (value < 0 || value >= static_cast<int>(kPatterns.size())) return {};
  return kPatterns[static_cast<size_t>(value)];
}

}  // namespace kadro::platform::barcode
