/*
 * Looks system colours up in a constant table and resolves stored colours that refer to it.
 */
#include "platform/framework/SysColors.h"

#include <array>
#include <cstddef>

COLORREF GetSysColor(int index) {
  // The position is the COLOR_ index, five entries to a row, so the order must match the header's
  // constants.
  static constexpr std::array<COLORREF, 25> kTable = {
      RGB(200, 200, 200), RGB(0, 128, 128),   RGB(0, 84, 227),    RGB(122, 150, 223), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(49, 106, 197),  RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(216, 228, 248),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225)};
  return index >= 0 && index < static_cast<int>(kTable.size()) ? kTable[static_cast<size_t>(index)] : RGB(0, 0, 0);
}

COLORREF ResolveStoredColor(COLORREF stored) {
  // 0x8000000F gives entry 15, RGB(240, 240, 240); the two middle bytes are ignored.
  return (stored & 0xFF000000u) == 0x80000000u ? GetSysColor(static_cast<int>(stored & 0xFFu)) : stored;
}
