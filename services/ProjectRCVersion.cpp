/*
 * Builds the program's version texts once in the constructor and lends them out through getters
 * that always answer true.
 */
#include "services/ProjectRCVersion.h"

#include <string>

ProjectRCVersion::ProjectRCVersion(HINSTANCE) {
  // The version block of this build: the numbers the build system gives the program.
  name_ = KadroProductName;
  version_ = std::to_string(KADRO_VERSION_MAJOR) + "." + std::to_string(KADRO_VERSION_MINOR) + "." +
             std::to_string(KADRO_VERSION_PATCH) + "." + std::to_string(KADRO_BUILD_NUMBER);
  copyright_ = "Copyright (C) the Kadro developers";
  // Only the low 16 bits are kept, so build 65537 is reported as 1 while the version text shows it
  // in full.
  build_ = KADRO_BUILD_NUMBER & 0xFFFF;
}

// The pointer belongs to this object and is valid only while it lives.
bool ProjectRCVersion::GetProductName(const char*& text) const { text = name_.c_str(); return true; }
bool ProjectRCVersion::GetProductVersion(const char*& text) const { text = version_.c_str(); return true; }
bool ProjectRCVersion::GetLegalCopyright(const char*& text) const { text = copyright_.c_str(); return true; }
bool ProjectRCVersion::GetBuildNumber(long& number) const { number = build_; return true; }
