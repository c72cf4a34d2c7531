// The bytes of a line of printer-font text as our label-printer driver takes them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The code page of a font's character set for the printer's 8-bit text: 0 and every set the
// printer does not know give 1252; 1 the system's own (UTF-8 here).
unsigned PrinterTextCodePage(int charset);
// The text bytes of a line: UTF-16LE for a font that takes it (driver value 0x1000) from driver
// version 5 on, else 8-bit in the code page of the font's character set (characters it lacks
// become '?').
std::vector<uint8_t> PrinterTextBytes(std::u16string_view text, int charset, bool utf16Font, int driverVersion);
