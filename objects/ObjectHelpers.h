// Small helpers shared by the label objects and the code around them.
#pragma once

#include <string>

#include "platform/core/WinTypes.h"
#include "platform/utility/TKadroContents.h"

inline int AbsInt(int n) { return n < 0 ? -n : n; }
inline long long RectArea(const RECT& r) {
  return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// The mask with each mask character replaced by the next character of the value; other mask
// characters stay; value characters left after the last mask character are appended; mask
// characters left when the value ends are dropped. Wide when the value is wide.
TKadroContents MergeMask(const TKadroContents& value, const TKadroContents& mask, char16_t maskChar);
std::string MergeMask(const std::string& value, const std::string& mask, char maskChar);
std::u16string MergeMask(const std::u16string& value, const std::u16string& mask, char16_t maskChar);
