/*
 * Converts between UTF-8 bytes and code points so that lengths and cuts count characters. Length
 * and Left build on Decode, and Left writes a shortened text back through Encode. No function
 * keeps state between calls.
 */
#include "variables/VarText.h"

#include "platform/core/TextConv.h"

namespace vartext {

std::vector<uint32_t> Decode(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t cp = b;
    if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    } else if (b >= 0xE0) {
      extra = 2;
      // The lead byte gives the top bits and each following byte adds six: E2 82 AC goes from 2 to
      // 0x82 to 0x20AC.
      cp = b & 0x0F;
    } else if (b >= 0xC2 && b < 0xE0) {
      extra = 1;
      cp = b & 0x1F;
    }
    bool ok = extra > 0;
    if (ok) {
      for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size()) {
          ok = false;
          break;
        }
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    if (extra > 0 && ok) {
      out.push_back(cp);
      i += extra + 1;
    } else {
      // ASCII and broken sequences both end here. Only one byte is consumed, so the bytes after a
      // bad lead byte are examined afresh.
      out.push_back(b);
      ++i;
    }
  }
  return out;
}

std::string Encode(uint32_t cp) {
  std::string s;
  kadro::platform::AppendUtf8(s, cp);
  return s;
}

std::string Encode(const std::vector<uint32_t>& codes) {
  std::string s;
  for (uint32_t c : codes) s += Encode(c);
  return s;
}

int Length(std::string_view text) { return static_cast<int>(Decode(text).size()); }

std::string Left(std::string_view text, int n) {
  if (n <= 0) return {};
  auto codes = Decode(text);
  if (static_cast<int>(codes.size()) <= n) return std::string(text);
  codes.resize(static_cast<size_t>(n));
  return Encode(codes);
}

std::string TrimSpaces(std::string_view text) {
  // Comparing bytes is enough, because 0x20 never occurs inside a multi-byte UTF-8 character.
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string Repeat(uint32_t code, int n) {
  std::string one = Encode(code), s;
  for (int i = 0; i < n; ++i) s += one;
  return s;
}

}  // namespace vartext
