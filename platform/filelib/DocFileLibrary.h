// The in-house file library: access to label files by path. This one serves local files only.
// A web address is refused with an error text (nothing is fetched or sent) and local files
// carry no versions. Windows paths are turned into local ones (platform/core/LocalPath.h).
//
// Every call answers 0 for success; any other value is a failure whose text KGetLastError gives.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace kadro::platform::filelib {

// The version value meaning "the library gave no version".
inline constexpr long NoVersion = 2147483647;

// Access modes of an open: for writing (a file this user may only read is opened all the same,
// and the mode answered becomes OpenReadOnly); read-only; the local path only (nothing is opened
// and the file need not exist).
inline constexpr long OpenForWriting = 0;
inline constexpr long OpenReadOnly = 1;
inline constexpr long LookUpOnly = 2;
// Access mode of KadroGetAccess: write access.
inline constexpr long AccessWrite = 1;

long Init(long applicationCode, long languageId, const std::u16string& helpFile);
void DOvidRelease();
void KSetParent(HWND parent);
void KSetSilentMode(long silent);

// Opens path and puts the local path of the opened file into localPath; flags in: the access
// mode (none: read-only), out: the mode granted.
long KadroFileOpen(const std::u16string& path, std::u16string& localPath, long* flags);
// As KadroFileOpen; version in: the version wanted, out: the version opened (NoVersion here).
long KadroFileOpenEx(const std::u16string& path, std::u16string& localPath, long* flags, long* version);
// Stores the local file at location (copied there when the two differ).
long KadroFileSave(const std::u16string& location, const std::u16string& localPath);
long KadroFileClose(const std::u16string& path, const std::u16string& unused);
// 0 when the file exists.
long KadroFileExists(const std::u16string& path);
// 0 when the access is granted (mode 1: the file, or its folder for a new file, is writable).
long KadroGetAccess(const std::u16string& path, long mode);
// With null: the length of the last error text; with a buffer of at least that length + 1:
// fills it and answers the length.
long KGetLastError(char16_t* buffer);

// What the last KSetParent / KSetSilentMode / Init calls passed (tests, diagnostics).
HWND CurrentParent();
long CurrentSilentMode();
bool IsInitialised();

}  // namespace kadro::platform::filelib
