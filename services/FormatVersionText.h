// The version text of a module for the crash report: pieces of the product version and the
// build number.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

// part 1, 2, 3: that piece of the product version (cut at dots and blanks); 4: the build number;
// any other: the first three pieces and the build number joined by dots, then a blank and the
// fourth piece when there is one ("5.2.2.17", "5.2.2.3 beta"). The first three pieces keep at
// most 9 characters, the fourth at most 127: a longer piece is cut, never written past its room.
std::string FormatVersionText(HINSTANCE module, int part);
// The same from a version text and a build number.
std::string FormatVersionText(const std::string& version, long build, int part);
