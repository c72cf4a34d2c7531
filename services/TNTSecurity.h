// What the current user may do with a file or printer path.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

class TNTSecurity {
 public:
  static constexpr DWORD ReadRight = 0x80000000;   // GENERIC_READ
  static constexpr DWORD WriteRight = 0x40000000;  // GENERIC_WRITE
  TNTSecurity() = default;
  // The effective rights on a path; false when the path cannot be asked about.
  bool GetEffectiveRights(const std::string& path, DWORD& rights) const;
};
