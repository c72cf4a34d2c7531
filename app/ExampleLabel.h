// The example label of a first run: a text, a frame around it and a counter, saved as a label
// file in the user's documents folder and opened again from there.
#pragma once

#include <string>

// Builds, saves and reopens the example label. Answers its path, or "" with the reason in *error.
std::string MakeExampleLabel(std::string* error);
