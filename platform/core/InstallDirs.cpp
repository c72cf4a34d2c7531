/*
 * Answers the data folder fixed at compile time, with a default for plain builds.
 */
#include "platform/core/InstallDirs.h"

#ifndef KADRO_INSTALL_DATADIR
#define KADRO_INSTALL_DATADIR "/usr/local/share/kadro"
#endif

namespace kadro::platform {

std::string InstalledDataDir() { return KADRO_INSTALL_DATADIR; }

}  // namespace kadro::platform
