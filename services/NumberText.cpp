/*
 * Tells the decimal separator by position: of "." and ",", the one that comes last counts as
 * decimal and the other as grouping.
 */
#include "services/NumberText.h"

#include "platform/core/TextConv.h"
#include "platform/registry/International.h"

std::string GetDecimalSeparator(const std::string& def) {
  const std::string sep = kadro::platform::UserDecimalSeparator();
  if (sep.empty()) return def;
  // The first character, whole: a separator may be a multi-byte UTF-8 character.
  const std::u16string w = kadro::platform::Utf8ToUtf16(sep);
  return kadro::platform::Utf16ToUtf8(w.substr(0, 1));
}

std::string DetectDecimalSeparator(const std::string& number) {
  const size_t dot = number.rfind('.');
  const size_t comma = number.rfind(',');
  if (comma == std::string::npos) return ".";
  if (dot != std::string::npos && dot > comma) return ".";
  return ",";
}

// "1.234,56" has its comma last, so the point is dropped and the comma becomes a point: "1234.56".
// A lone separator counts as decimal, so "1,234" becomes "1.234". Calling it twice therefore
// switches the decimal sign back but does not restore the grouping.
std::string NormalizeNumberText(const std::string& number) {
  const size_t dot = number.rfind('.');
  const size_t comma = number.rfind(',');
  if (dot == std::string::npos && comma == std::string::npos) return number;
  const bool pointDecimal = comma == std::string::npos || (dot != std::string::npos && dot > comma);
  const char decimal = pointDecimal ? '.' : ',';
  const char thousands = pointDecimal ? ',' : '.';
  const char replacement = pointDecimal ? ',' : '.';
  std::string out;
  out.reserve(number.size());
  for (char c : number) {
    if (c == thousands) continue;
    out += c == decimal ? replacement : c;
  }
  return out;
}
