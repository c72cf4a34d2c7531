#include "printer/PrinterTextBytes.h"

#include <string>

#include "platform/core/TextConv.h"
#include "services/TextHelpers.h"

unsigned PrinterTextCodePage(int charset) {
  // 1 is the system's own set: UTF-8 here. Every set without a code page of its own is 1252 on
  // the printer, where the screen's text takes UTF-8.
  if (charset == 1) return 65001;
  const unsigned codePage = CharsetToCodePage(charset);
  return codePage == 65001 ? 1252 : codePage;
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
  if (text.empty()) return bytes;
  const std::string utf8 = kadro::platform::Utf16ToUtf8(std::u16string(text));
  const auto converted =
      kadro::platform::ConvertEncoding(utf8, "UTF-8", kadro::platform::CodePageName(PrinterTextCodePage(charset)));
  const std::string& narrow = converted ? *converted : utf8;
  bytes.assign(narrow.begin(), narrow.end());
  return bytes;
}
