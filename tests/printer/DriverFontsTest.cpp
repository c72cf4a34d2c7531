#include "printer/DriverFonts.h"

#include <gtest/gtest.h>

// A stand-in font writes in the script of the user's keyboard: the low byte of the locale's
// default code-page bits picks the character set, and anything but one known bit is the
// system's own set.
TEST(DriverFonts, TheKeyboardCodePageBitsPickTheStandInCharacterSet) {
  const struct {
    DWORD bits;
    BYTE charSet;
  } cases[] = {
      {0x1, 0},    {0x2, 238},  {0x4, 204},   {0x8, 161},     {0x10, 162},  {0x20, 177},
      {0x40, 178}, {0x80, 186}, {0x0, 1},     {0x3, 1},       {0x100, 1},   {0x20000, 1},
      {0x104, 204}, {0xFF, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharSetOfCodePageBits(c.bits), c.charSet) << std::hex << c.bits;
}
