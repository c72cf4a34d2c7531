/*
 * Converts text between forms for callers with plain buffers or list-like formats: it quotes
 * values, decodes hex into bytes, and copies contents as UTF-8 or UTF-16 into fixed-size arrays.
 * The size arguments differ: HexToBytes and the UTF-8 functions count without the terminator,
 * while Utf8ToWide includes it.
 */
#include "services/TextConversions.h"

#include "platform/core/TextConv.h"

#include <algorithm>
#include <cstring>

namespace {

bool NeedsQuotes(std::u16string_view v) {
  return v.find_first_of(u" ,\"") != std::u16string_view::npos;
}

}  // namespace

// Quotes inside are doubled, so a,"b" becomes "a,""b""". A value without blank, comma or quote
// stays as it is, and so does an empty one. The result is 0 in either case.
int QuoteValue(std::string& value) {
  if (value.find_first_of(" ,\"") == std::string::npos) return 0;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  value = std::move(quoted);
  return 0;
}

int QuoteValueW(TKadroContents& value) {
  const std::u16string w = value.Wide();
  if (!NeedsQuotes(w)) return 0;
  std::u16string quoted = u"\"";
  for (char16_t c : w) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  quoted += u'"';
  // The result keeps the width of the value it replaces.
  value = value.IsWide() ? TKadroContents(std::move(quoted)) : TKadroContents(kadro::platform::Utf16ToUtf8(quoted));
  return 0;
}

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool HexToBytes(std::string_view text, uint8_t* out, int maxBytes) {
  if (!out || maxBytes < 0) return false;
  int written = 0;
  size_t i = 0;
  // Stops when maxBytes are written and ignores the rest: "ABC" succeeds with maxBytes 1 but fails
  // with 2, where the lone "C" is reached.
  while (i < text.size() && written < maxBytes) {
    if (i + 1 >= text.size()) return false;
    const int hi = Hex(text[i]);
    const int lo = Hex(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[written++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  // The terminator comes after up to maxBytes bytes, so out needs room for maxBytes + 1.
  out[written] = 0;
  return true;
}

bool ContentsToUtf8(const TKadroContents& text, char* out, int size) {
  if (!out || size < 0) return false;
  const std::string utf8 = text.Narrow();
  // size leaves out the terminator, so out must hold size + 1 bytes. A text that is too long
  // leaves out unchanged.
  if (utf8.size() > static_cast<size_t>(size)) return false;
  std::memcpy(out, utf8.data(), utf8.size());
  out[utf8.size()] = 0;
  return true;
}

bool ContentsToUtf8Fit(const TKadroContents& text, char* out, int size) {
  if (!out || size < 0) return false;
  std::u16string w = text.Wide();
  // The loop below does not run for an empty text, which would then wrongly count as not fitting.
  if (w.empty()) return ContentsToUtf8(TKadroContents(std::u16string()), out, size);
  while (!w.empty()) {
    if (ContentsToUtf8(TKadroContents(w), out, size)) return true;
    // Drop one character: both halves of a surrogate pair go together.
    size_t cut = 1;
    if (w.size() >= 2 && w.back() >= 0xDC00 && w.back() <= 0xDFFF && w[w.size() - 2] >= 0xD800 &&
        w[w.size() - 2] <= 0xDBFF)
      cut = 2;
    // Shortening the UTF-16 form keeps UTF-8 sequences whole: "aé" takes 3 bytes, so with size 2
    // only "a" is stored.
    w.resize(w.size() - cut);
  }
  return false;
}

void Utf8ToWide(std::string_view utf8, char16_t* out, int maxChars) {
  if (!out || maxChars < 1) return;
  const std::u16string w = kadro::platform::Utf8ToUtf16(utf8);
  const size_t max = static_cast<size_t>(maxChars);
  if (w.size() < max) {
    std::copy(w.begin(), w.end(), out);
    std::fill(out + w.size(), out + max, u'\0');
  } else {
    // One place is kept for the terminator: with maxChars 4, "abcdef" becomes "abc".
    size_t n = max - 1;
    // Never leave half a surrogate pair at the cut.
    if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;
    std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), out);
    std::fill(out + n, out + max, u'\0');
  }
}
