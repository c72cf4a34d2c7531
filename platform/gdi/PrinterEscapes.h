// The printer escape numbers, on their own so that the escape channel of a printer can name
// them without pulling in the whole drawing interface.
#pragma once

inline constexpr int NEXTBAND = 3;
inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int SETABORTPROC = 9;
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;
inline constexpr int PASSTHROUGH = 19;
