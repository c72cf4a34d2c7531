// A colour of the class framework: a COLORREF (0x00BBGGRR, red in the low byte) with helpers.
#pragma once

#include "platform/core/WinTypes.h"

class TColor {
 public:
  constexpr TColor() = default;
  constexpr TColor(COLORREF value) : value_(value) {}  // NOLINT
  constexpr TColor(int r, int g, int b)
      : value_(RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b))) {}

  constexpr COLORREF GetValue() const { return value_; }
  constexpr operator COLORREF() const { return value_; }  // NOLINT
  constexpr BYTE Red() const { return GetRValue(value_); }
  constexpr BYTE Green() const { return GetGValue(value_); }
  constexpr BYTE Blue() const { return GetBValue(value_); }

  friend constexpr bool operator==(const TColor& a, const TColor& b) { return a.value_ == b.value_; }

 private:
  COLORREF value_ = 0;
};
