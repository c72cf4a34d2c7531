// The styles of an edit of several lines: its text shows from the top in as many lines as its
// box holds, and Enter breaks the line instead of pressing the dialog's default button.
#pragma once

#include "platform/core/WinTypes.h"

inline constexpr DWORD ES_MULTILINE = 0x00000004;
inline constexpr DWORD ES_WANTRETURN = 0x00001000;

// Extended styles of an edit that reads from the right: its text keeps to the right edge and
// runs right to left.
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
inline constexpr DWORD WS_EX_RTLREADING = 0x00002000;
