/*
 * Tests registration by opening the server's class key for reading, without starting it.
 */
#include "services/DownloaderCheck.h"

#include "platform/registry/Registry.h"

bool IsDownloaderRegistered() {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "QBDownloader2.App", KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}
