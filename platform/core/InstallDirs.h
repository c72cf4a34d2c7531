// Where the program was built to be installed. A program that finds no share/kadro beside its
// bin/ folder (copied or linked away from its installation) reads the data of that prefix;
// /usr/share/kadro for the package.
#pragma once

#include <string>

namespace kadro::platform {

// The program data folder of the install prefix the program was built for.
std::string InstalledDataDir();

}  // namespace kadro::platform
