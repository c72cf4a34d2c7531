// File names as the program shows and stores them: lower case, label file names and the paths
// of a file dialog's multiple selection.
#pragma once

#include <string>
#include <string_view>

// Lower-cases name in place; out is the name with ".lbl" appended unless it holds ".lbl" or ".lbt".
void NormalizeLabelFileName(std::string& name, std::string& out);

// One path of a file dialog's selection buffer: "folder\0name\0name\0\0", or a single
// "path\0\0". index 0 is the first name; an index past the last gives the folder alone.
void GetSelectedFilePath(std::string& out, std::string_view selection, int index);

// Lower case of UTF-8 text for file names: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
std::string LowerFileText(std::string_view text);
