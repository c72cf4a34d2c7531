/*
 * Converts text between UTF-8 and UTF-16 by hand, and between other encodings through iconv.
 * Decoding and validation share one UTF-8 reader, which turns bad input into U+FFFD and still
 * moves on, so their loops end on any bytes. Encoding goes through one appender that writes a code
 * point as one to four bytes. The iconv route carries on past bad input by writing question marks,
 * and gives up only when the conversion cannot be opened. The case helpers change ASCII letters
 * alone.
 */
#include "platform/core/TextConv.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace kadro::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i]; advances i. Returns kReplacement for a bad sequence.
char32_t DecodeOne(std::string_view text, size_t& i) {
  // The callers' loops guarantee i < text.size(); this read does not check it.
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + len > text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: E2 82
      // 41 gives U+FFFD, U+FFFD, then 'A'.
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C1 81 decode to 0x41, below the two-byte minimum 0x80, and are refused.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = DecodeOne(text, i);
    // Above the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose top
    // ten bits give D83D and low ten DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate counts only with a low one right after it; D83D DE00 joins to U+1F600, and
    // the extra ++i consumes the second unit.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t cp = DecodeOne(text, i);
    // U+FFFD may also stand in the text as a real character. A bad sequence advances one byte, the
    // real character three (EF BF BD), which tells them apart.
    if (cp == kReplacement && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD"))
      return false;
  }
  return true;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] exists because the text is longer than maxBytes. With bytes 61 C3 A9 and a limit of
  // 2, A9 is a continuation byte, so end falls to 1 and only 61 remains.
  size_t end = maxBytes;
  // Step back over continuation bytes so that the cut falls before a lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::optional<std::string> ConvertEncoding(std::string_view bytes, const std::string& from,
                                           const std::string& to) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> buf(4096);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  // Each round appends what fitted into the 4096-byte buffer, while iconv itself advances in and
  // inLeft.
  while (inLeft > 0) {
    char* o = buf.data();
    size_t oLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf.data(), buf.size() - oLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An unconvertible or broken input character: put a '?' in the target encoding and go on.
      std::optional<std::string> q;
      {
        // The mark goes through a descriptor of its own, as a plain '?' byte would be half a unit
        // in a UTF-16 target.
        iconv_t qd = iconv_open(to.c_str(), "UTF-8");
        char qs[] = "?";
        char* qi = qs;
        size_t qiLeft = 1;
        char qb[8];
        char* qo = qb;
        size_t qoLeft = sizeof qb;
        if (qd != reinterpret_cast<iconv_t>(-1)) {
          if (iconv(qd, &qi, &qiLeft, &qo, &qoLeft) != static_cast<size_t>(-1))
            q = std::string(qb, sizeof qb - qoLeft);
          iconv_close(qd);
        }
      }
      out += q.value_or("?");
      // Skip one input unit: for wide sources a whole code unit.
      size_t step = 1;
      if (from.find("16") != std::string::npos) step = 2;
      if (from.find("32") != std::string::npos) step = 4;
      if (EqualsNoCase(from, "UTF-8") || EqualsNoCase(from, "UTF8")) {
        // Skip the whole character: its lead byte and its continuation bytes.
        while (step < inLeft && (static_cast<unsigned char>(in[step]) & 0xC0) == 0x80) ++step;
      }
      if (errno == EINVAL) step = inLeft;  // a cut sequence at the end
      step = std::min(step, inLeft);
      in += step;
      inLeft -= step;
    }
  }
  // A null input makes iconv write the bytes that return a stateful encoding to its initial shift
  // state.
  char* o = buf.data();
  size_t oLeft = buf.size();
  iconv(cd, nullptr, nullptr, &o, &oLeft);
  out.append(buf.data(), buf.size() - oLeft);
  iconv_close(cd);
  return out;
}

std::string CodePageName(unsigned codePage) {
  switch (codePage) {
    case 65001:
      return "UTF-8";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    // The number is not checked here: 99999 yields "CP99999", and ConvertEncoding answers nullopt
    // if iconv_open refuses the name.
    default:
      return "CP" + std::to_string(codePage);
  }
}

std::string ToUpperAscii(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string ToLowerAscii(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ToUpperAscii(a) == ToUpperAscii(b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace kadro::platform
