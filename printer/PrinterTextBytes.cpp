#include "printer/PrinterTextBytes.h"

#include <string>

#include "platform/core/TextConv.h"

unsigned PrinterTextCodePage(int charset) {
  switch (charset) {
    case 1: return 65001;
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
    case 238: return 1250;
    default: return 1252;
  }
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
