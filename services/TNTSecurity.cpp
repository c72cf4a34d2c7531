#include "services/TNTSecurity.h"

#include <unistd.h>

bool TNTSecurity::GetEffectiveRights(const std::string& path, DWORD& rights) const {
  if (::access(path.c_str(), F_OK) != 0) return false;
  rights = 0;
  if (::access(path.c_str(), R_OK) == 0) rights |= ReadRight;
  if (::access(path.c_str(), W_OK) == 0) rights |= WriteRight;
  return true;
}
