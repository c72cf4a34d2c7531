// Where the data files of the system folder are found. Their names are written in upper case
// in some places and lower case in others ("PICTURES.DEF", "pictures.def"); on a file system
// that tells case apart, the file that is there is taken whatever its case.
#pragma once

#include <string>

// The path of name in folder: the exact name when such a file exists, else the first entry whose
// name differs only in letter case, else the exact name (for creating it).
std::string FindDataFile(const std::string& folder, const std::string& name);

// Puts into folder a copy of each file at the top of shipped (the program's read-only data) that
// folder does not hold in any letter case, so that a fresh system folder starts with the shipped
// data files and changes to them stay the user's. A file that is there is never replaced. Each
// copy is written beside its final name and renamed into place, so an interrupted copy leaves no
// half file. Answers the number of files copied.
int SeedDataFolder(const std::string& folder, const std::string& shipped);
