#include "objects/ObjectHelpers.h"

namespace {

template <class String, class Char>
String Merge(const String& value, const String& mask, Char maskChar) {
  String out;
  size_t v = 0;
  for (size_t m = 0; m < mask.size(); ++m) {
    if (mask[m] == maskChar) {
      if (v >= value.size()) break;  // the value ended: the rest of the mask goes
      out += value[v++];
    } else {
      // A fixed character stays even right after the value's last character ("12-").
      out += mask[m];
    }
  }
  if (v < value.size()) out += value.substr(v);
  return out;
}

}  // namespace

std::string MergeMask(const std::string& value, const std::string& mask, char maskChar) {
  return Merge(value, mask, maskChar);
}

std::u16string MergeMask(const std::u16string& value, const std::u16string& mask, char16_t maskChar) {
  return Merge(value, mask, maskChar);
}

TKadroContents MergeMask(const TKadroContents& value, const TKadroContents& mask, char16_t maskChar) {
  if (value.IsWide()) return TKadroContents(MergeMask(value.Wide(), mask.Wide(), maskChar));
  return TKadroContents(MergeMask(value.Narrow(), mask.Narrow(), static_cast<char>(maskChar)));
}
