// The bytes of a line of printer-font text as our label-printer driver takes them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The font character set whose code page the printer's 8-bit text is written in: 1 (the
// system's own, UTF-8 here) and every set with a code page of its own stay; any other set is
// written as ANSI (0, code page 1252).
int PrinterTextCharset(int charset);
// The text bytes of a line: UTF-16LE for a font that takes it (driver value 0x1000) from driver
// version 5 on, else 8-bit in the code page of the font's character set (characters it lacks
// become '?').
std::vector<uint8_t> PrinterTextBytes(std::u16string_view text, int charset, bool utf16Font, int driverVersion);
