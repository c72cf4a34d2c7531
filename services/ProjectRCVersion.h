// The program's own version information.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

// The product's name as every window shows it: the main window's title, the splash and the
// About box. One text, so the name a user reads is the same everywhere.
inline constexpr const char* KadroProductName = "kadro";

class ProjectRCVersion {
 public:
  explicit ProjectRCVersion(HINSTANCE module = 0);
  ~ProjectRCVersion() = default;
  bool GetProductName(const char*& text) const;
  bool GetProductVersion(const char*& text) const;
  bool GetLegalCopyright(const char*& text) const;
  bool GetBuildNumber(long& number) const;

 private:
  std::string name_, version_, copyright_;
  long build_ = 0;
};
