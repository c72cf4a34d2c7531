// The toolbar library's part of the frame's menu bar: the recent files and the open label
// windows, kept in the menu as they change, and chosen from there.
#pragma once

#include "platform/core/WinTypes.h"

namespace kadro::platform::toolbars {

// Item KBarsMruItem of the frame's menu makes room for the recent files, item KBarsWindowItem
// for the label windows (the texts of the two items are what shows while a list is empty).
inline constexpr UINT KBarsMruItem = 32100;
inline constexpr UINT KBarsWindowItem = 32200;
inline constexpr UINT KBarsWindowItemRoom = 64;
// The messages the library posts to the frame for a chosen item.
inline constexpr UINT KBarsRecentFileMessage = 31990;   // the recent file's index first
inline constexpr UINT KBarsActivateChildMessage = 1530;  // the label window first

// The frame whose menu shows the two lists (0: none).
long KBarsAttachMenu(HWND frame);
// A command of those items becomes the library's message to the frame (KBarsRecentFileMessage or
// KBarsActivateChildMessage). Answers whether the id was one of them.
bool KBarsMenuCommand(UINT id);

}  // namespace kadro::platform::toolbars
