// The Windows registry, kept as two text files in the .reg syntax:
//   HKEY_CURRENT_USER   <user config>/user.reg
//   HKEY_LOCAL_MACHINE  <machine config>/machine.reg
// HKEY_CLASSES_ROOT is the per-user class store, HKEY_CURRENT_USER\Software\Classes.
//
// Each hive is kept parsed in memory and read again only when its file changed (size, time
// stamp, identity, or the change counter in its lock file). Every write is made under an
// exclusive file lock: the hive is brought up to date from disk, changed, written to a temporary
// file and renamed over the old one, so two processes never corrupt a hive and a crash never
// leaves half a file. A hive that cannot be parsed is moved aside
// ("<name>.damaged-<time>") and reported, never silently emptied. The machine hive can only be
// changed when its file (or folder) is writable for this user.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using HKEY = uintptr_t;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_WRITE_FAULT = 29;

// The calls, shaped like the Windows ones. Text is UTF-8; REG_SZ data carries its zero.
LONG RegOpenKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegQueryValueEx(HKEY key, const std::string& name, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, const std::string& name);
// Deletes a key with everything below it.
LONG RegDeleteTree(HKEY key, const std::string& subKey);
LONG RegEnumKey(HKEY key, DWORD index, std::string* name);
LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type);

namespace kadro::platform {

// Convenience reads and writes on an open key.
bool RegGetString(HKEY key, const std::string& name, std::string* value);
bool RegGetDword(HKEY key, const std::string& name, DWORD* value);
LONG RegSetString(HKEY key, const std::string& name, const std::string& value);
LONG RegSetDword(HKEY key, const std::string& name, DWORD value);

// Whether this user may change the machine hive (its file, or its folder when the file is new).
bool IsMachineHiveWritable();
// Forces the answer of IsMachineHiveWritable (tests run as any user); nullopt restores the check.
void SetMachineHiveWritableForTesting(std::optional<bool> writable);

// Called with the hive file and the place it was moved to when a damaged hive is found.
// The default writes a line to stderr.
void SetHiveDamageReporter(std::function<void(const std::string& hive, const std::string& keptAs)> f);

// Settings changed inside a batch are kept in memory and written once, when the outermost batch
// ends (or at exit, or before a child process starts), still atomically under the hive's lock and
// on top of whatever another process wrote meanwhile. A start step or a save of many settings
// opens one; everything else writes at once.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
};

// Writes every hive's kept changes now, batch or not: for when another process must see them.
// False when a hive could not be written.
bool FlushRegistry();

// How often a root's hive file was read and written by this process.
struct HiveFileCounts {
  size_t reads = 0;
  size_t writes = 0;
};
HiveFileCounts HiveFileActivity(HKEY root);

// Path of a root's hive file.
std::string HivePath(HKEY root);

}  // namespace kadro::platform
