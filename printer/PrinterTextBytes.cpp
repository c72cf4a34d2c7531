#include "printer/PrinterTextBytes.h"

#include <string>

#include "platform/utility/TKadroContents.h"
#include "services/TextHelpers.h"

int PrinterTextCharset(int charset) {
  // The screen takes UTF-8 for a set without a code page of its own; the printer knows no
  // UTF-8 there and reads such text as 1252.
  if (charset == 1) return charset;
  return CharsetToCodePage(charset) == 65001 ? 0 : charset;
}

std::vector<uint8_t> PrinterTextBytes(std::u16string_view text, int charset, bool utf16Font, int driverVersion) {
  std::vector<uint8_t> bytes;
  // The short layout of drivers below version 5 has no flag that could announce UTF-16.
  if (utf16Font && driverVersion >= 5) {
    bytes.reserve(2 * text.size());
    for (char16_t ch : text) {
      bytes.push_back(static_cast<uint8_t>(ch & 0xFF));
      bytes.push_back(static_cast<uint8_t>(ch >> 8));
    }
    return bytes;
  }
  const std::string narrow = ContentsToCharset(TKadroContents(std::u16string(text)), PrinterTextCharset(charset));
  bytes.assign(narrow.begin(), narrow.end());
  return bytes;
}
