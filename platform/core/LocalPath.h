// Paths stored in label files may be Windows paths ("C:\labels\logo.bmp", "..\graphics\a.bmp",
// "\\server\share\a.bmp"). Where a file is opened they become local paths by these rules:
//
//  - A path that begins with "/" is already local and stays as it is.
//  - Otherwise every "\" becomes "/".
//  - A drive letter ("C:") maps to the folder named by the environment variable
//    KADRO_DRIVE_<letter> (KADRO_DRIVE_C), else to the root "/": "C:\labels\logo.bmp" is
//    "/labels/logo.bmp" unless KADRO_DRIVE_C moves drive C.
//  - A network path "\\server\share\rest" maps to "/server/share/rest", so that a share mounted
//    under its own name at the root is found.
//  - Windows ignores letter case in names; when the exact local path does not exist, each part
//    of it is looked up without regard to case in its folder (ResolveLocalPath).
#pragma once

#include <string>
#include <string_view>

namespace kadro::platform {

// Whether the text is a Windows path (drive letter, network path or backslash separators).
bool IsWindowsPath(std::string_view path);
// The local form of a path by the rules above, without looking at the disk.
std::string ToLocalPath(std::string_view path);
// The local form, with each missing part matched without regard to case when that finds an
// existing file or folder; otherwise the plain local form.
std::string ResolveLocalPath(std::string_view path);

}  // namespace kadro::platform
