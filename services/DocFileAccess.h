// Access to label files through the in-house file library. Every open and save first hands the
// library the main window as parent and the current silent-mode flag; a version query after
// "?" ("labels/shelf.lbl?v=3") is split off the path; the library's last error becomes text.
#pragma once

#include "platform/utility/TKadroContents.h"

#include <cstdint>
#include <string>
#include <vector>

// "The library gave no version."
inline constexpr long NoDocFileVersion = 2147483647;

long InitDocFileLibrary();
void ReleaseDocFileLibrary();
long DocFileClose(const std::u16string& path);
// 0 when the file exists.
long DocFileExists(const std::u16string& path);

// Opens a label file: -1 for an empty path, otherwise the library's result (0 = opened, the
// local path in localPath). With a version pointer the wanted version goes in and the opened one
// comes out; when the library gives none, the caller's value stays.
long OpenDocFile(const std::u16string& path, std::u16string& localPath, long* flags, long* version);
// The local file the library opens for a path, its version query split off, without opening
// it; the path itself when the library cannot tell.
std::string LookUpDocFile(const std::string& path);
// The library's open and save dialogs on a dialog block (0: chosen; anything else: cancelled).
long DocFileOpenDialog(std::vector<uint8_t>& block);
long DocFileSaveDialog(std::vector<uint8_t>& block, const std::string& title = {});
long SaveDocFile(const std::u16string& location, const std::u16string& localPath);

// out = path up to the first "?"; with a version pointer, "v=" followed by digits in the query
// sets the version. Without "?" out is the path and the version stays.
void SplitVersionQuery(const std::u16string& path, std::u16string& out, long* version);

// Whether the text holds "http://" anywhere, in any letter case.
bool IsHttpPath(const std::string& text);
bool IsHttpPathW(const std::u16string& text);

// The library's last error text into out; 0 and out unchanged when there is none.
long GetDocFileError(TKadroContents& out);
// -1 for an empty path; otherwise the library's access answer (0 = granted).
long GetDocFileAccess(long mode, const TKadroContents& path);
