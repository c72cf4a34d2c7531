/*
 * Turns two access probes into right bits; a path that does not exist leaves rights unchanged.
 */
#include "services/TNTSecurity.h"

#include "platform/core/FileAccess.h"

bool TNTSecurity::GetEffectiveRights(const std::string& path, DWORD& rights) const {
  using namespace kadro::platform;
  if (!PathExists(path)) return false;
  rights = 0;
  if (CanRead(path)) rights |= ReadRight;
  if (CanWrite(path)) rights |= WriteRight;
  return true;
}
