// File attributes as the document code asks for them.
#pragma once

#include <string>

#include "platform/core/WinTypes.h"

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The attributes of a file. A file counts as read-only when this user cannot write it, or cannot
// replace it in its folder (a save writes a new file and renames it over the old one).
// INVALID_FILE_ATTRIBUTES when the file cannot be looked at.
DWORD GetFileAttributes(const std::string& path);

// The file name of a path without its folder (GetFileTitle); empty for a path without a name.
std::string GetFileTitle(const std::string& path);
