/*
 * Implements the registry calls on top of RegHive by turning each handle into a root, a path below
 * it and the access asked for. A call resolves its handle, picks the hive object of that root's
 * file, then reads from it or passes an edit to RegHive::Change. Handles, hives and enumeration
 * lists live in one process-wide State, which has no locking here. Edits capture copies of their
 * path and value, because inside a RegistryBatch they are kept and may be applied again when the
 * hive is flushed.
 */
#include "platform/registry/Registry.h"

#include "platform/core/ChildProcess.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/registry/RegHive.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

namespace kadro::platform {

namespace {

// What a handle stands for. It holds a path rather than a pointer into the hive, so it outlives a
// reload of the hive; if the key has gone by then, lookups through the handle find nothing.
struct OpenKey {
  HKEY root = 0;     // HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
  std::string path;  // below the root
  REGSAM access = 0;
};

struct State {
  std::map<std::string, std::unique_ptr<RegHive>> hives;  // by file path
  std::map<HKEY, OpenKey> open;
  // The subkey names of the last enumeration of each handle (RegEnumKey).
  std::map<HKEY, std::vector<std::string>> enumerated;
  // Handles count up from here and a closed number is not handed out again, so a stale handle
  // fails to resolve instead of reaching another key. Zero stays free to mean "no key" in the
  // results of open and create.
  HKEY next = 0x1000;
  std::function<void(const std::string&, const std::string&)> damageReporter;
};

State& S() {
  static State s;
  return s;
}

// Hives are made on first use and held by pointer under their file path, so the returned reference
// stays valid as the map grows. The path is worked out on every call.
RegHive& HiveOf(HKEY root) {
  const std::string file = HivePath(root);
  auto& slot = S().hives[file];
  if (!slot)
    slot = std::make_unique<RegHive>(file, root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE"
                                                                      : "HKEY_CURRENT_USER");
  return *slot;
}

// Strips backslashes from both ends of b only, so "Software" and "\App\" give "Software\App".
// Either side may be empty; two empty sides give "", which is the root itself.
std::string Join(const std::string& a, const std::string& b) {
  std::string sub = b;
  while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
  while (!sub.empty() && sub.back() == '\\') sub.pop_back();
  if (a.empty()) return sub;
  if (sub.empty()) return a;
  return a + "\\" + sub;
}

// Resolves a handle (a root or an opened key) to its root and path.
bool Resolve(HKEY key, OpenKey& out) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    out = {key, "", KEY_ALL_ACCESS};
    return true;
  }
  if (key == HKEY_CLASSES_ROOT) {
    out = {HKEY_CURRENT_USER, "Software\\Classes", KEY_ALL_ACCESS};
    return true;
  }
  auto it = S().open.find(key);
  if (it == S().open.end()) return false;
  out = it->second;
  return true;
}

// Either write right is enough here: KEY_WRITE (0x20006) passes, KEY_READ (0x20019) does not.
// Setting or deleting a value therefore tests KEY_SET_VALUE as well.
bool Writable(const OpenKey& k) {
  if (!(k.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) return false;
  return k.root != HKEY_LOCAL_MACHINE || IsMachineHiveWritable();
}

HKEY NewHandle(OpenKey k) {
  const HKEY h = S().next++;
  S().open[h] = std::move(k);
  return h;
}

}  // namespace

std::string HivePath(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return JoinPath(MachineConfigDir(), "machine.reg");
  return JoinPath(UserConfigDir(), "user.reg");
}

namespace {
std::optional<bool> machineWritableOverride;
}

void SetMachineHiveWritableForTesting(std::optional<bool> writable) { machineWritableOverride = writable; }

bool IsMachineHiveWritable() {
  if (machineWritableOverride) return *machineWritableOverride;
  const std::string file = HivePath(HKEY_LOCAL_MACHINE);
  // The folder must be writable even when the file exists, since a save puts a temporary file
  // beside it and renames that over the old one.
  if (FileExists(file)) return ::access(file.c_str(), W_OK) == 0 &&
                               ::access(MachineConfigDir().c_str(), W_OK) == 0;
  return DirExists(MachineConfigDir()) && ::access(MachineConfigDir().c_str(), W_OK) == 0;
}

bool FlushRegistry() {
  bool ok = true;
  // Flush() stands before "&& ok" so that a failure in one hive does not short-circuit the flush
  // of those after it.
  for (auto& [file, hive] : S().hives) ok = hive->Flush() && ok;
  return ok;
}

namespace {

void FlushAtExit() { FlushRegistry(); }

}  // namespace

RegistryBatch::RegistryBatch() {
  // A static initialiser runs once per process, so later batches do not register the handlers
  // again.
  static const bool installed = [] {
    // A program that ends inside a batch (exit() from deep in a start step) still keeps its
    // settings, and a child process sees what its parent set before it was started. The hives
    // are made first, so that they are destroyed only after this handler ran.
    S();
    std::atexit(FlushAtExit);
    SetBeforeChildProcessHook(FlushAtExit);
    return true;
  }();
  (void)installed;
  RegHive::BeginBatch();
}

// Inner batches only lower the nesting count. A destructor cannot return the outcome, so code that
// must know whether the write succeeded calls FlushRegistry() itself before the batch ends.
RegistryBatch::~RegistryBatch() {
  if (RegHive::EndBatch()) FlushRegistry();
}

HiveFileCounts HiveFileActivity(HKEY root) {
  const RegHive& hive = HiveOf(root);
  return {hive.Reads(), hive.Writes()};
}

void SetHiveDamageReporter(std::function<void(const std::string&, const std::string&)> f) {
  S().damageReporter = std::move(f);
}

void ReportDamagedHive(const std::string& hive, const std::string& keptAs) {
  if (S().damageReporter) {
    S().damageReporter(hive, keptAs);
    return;
  }
  std::cerr << "kadro: the settings file " << hive << " is damaged";
  if (!keptAs.empty()) std::cerr << "; it was kept as " << keptAs;
  std::cerr << ". Settings start from their defaults.\n";
}

// Asks for type and size first, then reads into a buffer of that size. Trailing zeros are dropped,
// so the stored terminator is not part of the result. On failure *value is left as it was.
bool RegGetString(HKEY key, const std::string& name, std::string* value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueEx(key, name, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::string buf(size, '\0');
  if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
    return false;
  buf.resize(size);
  while (!buf.empty() && buf.back() == '\0') buf.pop_back();
  *value = buf;
  return true;
}

bool RegGetDword(HKEY key, const std::string& name, DWORD* value) {
  DWORD type = 0, size = 4;
  BYTE b[4];
  // A value longer than four bytes fails the query with ERROR_MORE_DATA; a shorter one is caught
  // by the size test.
  if (RegQueryValueEx(key, name, &type, b, &size) != ERROR_SUCCESS || type != REG_DWORD || size != 4)
    return false;
  *value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
  return true;
}

LONG RegSetString(HKEY key, const std::string& name, const std::string& value) {
  // The extra byte is the terminating zero that c_str() guarantees: "abc" is stored as four bytes.
  return RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
}

LONG RegSetDword(HKEY key, const std::string& name, DWORD value) {
  // Lowest byte first, whatever the machine's own order: 0x12345678 is stored as 78 56 34 12, and
  // RegGetDword puts it together the same way.
  const BYTE b[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                     static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return RegSetValueEx(key, name, REG_DWORD, b, 4);
}

}  // namespace kadro::platform

using namespace kadro::platform;

LONG RegOpenKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey base;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  OpenKey k{base.root, Join(base.path, subKey), access};
  if (!RegHive::IsValidKeyPath(k.path)) return ERROR_INVALID_PARAMETER;
  // A missing key is reported before the access check, so asking to write to an absent machine key
  // gives ERROR_FILE_NOT_FOUND, not ERROR_ACCESS_DENIED.
  if (!HiveOf(k.root).KeyExists(k.path)) return ERROR_FILE_NOT_FOUND;
  if ((access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) && !Writable(k)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(std::move(k));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const std::string& subKey, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey base;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  OpenKey k{base.root, Join(base.path, subKey), access};
  if (!RegHive::IsValidKeyPath(k.path)) return ERROR_INVALID_PARAMETER;
  RegHive& hive = HiveOf(k.root);
  if (!hive.KeyExists(k.path)) {
    if (k.root == HKEY_LOCAL_MACHINE && !IsMachineHiveWritable()) return ERROR_ACCESS_DENIED;
    // The edit answers by comparing key counts. When it is applied again over a file in which
    // another process has already made the key, the count stays the same and it reports no change.
    if (!hive.Change([path = k.path](RegHive& h) {
          const size_t before = h.KeyCount();
          h.CreateKey(path);
          return h.KeyCount() != before;
        }))
      return ERROR_WRITE_FAULT;
  }
  if ((access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) && !Writable(k)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(std::move(k));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // The predefined roots have no entry in the open map, so closing one succeeds and does nothing.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT)
    return ERROR_SUCCESS;
  S().enumerated.erase(key);
  return S().open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Passing null data with a size asks only for the length. A buffer that is too small receives
// nothing, but *size is set to the length needed: for a four-byte value and *size of 2, it becomes
// 4 with ERROR_MORE_DATA. The type is filled in even then.
LONG RegQueryValueEx(HKEY key, const std::string& name, DWORD* type, BYTE* data, DWORD* size) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  const RegKeyData* kd = HiveOf(k.root).FindKey(k.path);
  if (!kd) return ERROR_FILE_NOT_FOUND;
  if (const RegValue* found = kd->Find(name)) {
    const RegValue& v = *found;
    if (type) *type = v.type;
    const DWORD need = static_cast<DWORD>(v.data.size());
    if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
      *size = need;
      return ERROR_SUCCESS;
    }
    if (*size < need) {
      *size = need;
      return ERROR_MORE_DATA;
    }
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (need) std::memcpy(data, v.data.data(), need);
    *size = need;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueEx(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Writable(k) || !(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // Null data is accepted only with size 0, which stores an empty value.
  if (name.size() > RegHive::kMaxValueNameLength || (size && !data)) return ERROR_INVALID_PARAMETER;
  RegValue v{name, type, std::vector<BYTE>(data, data + size)};
  // Writing back a value unchanged (the preferences save writes every one of them) costs no
  // file write.
  return HiveOf(k.root).Change([path = k.path, v](RegHive& h) { return h.SetValue(path, v); })
             ? ERROR_SUCCESS
             : ERROR_WRITE_FAULT;
}

LONG RegDeleteValue(HKEY key, const std::string& name) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Writable(k) || !(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // Receives the edit's own answer, which keeps "there was no such value" apart from "the file
  // could not be written".
  bool found = false;
  if (!HiveOf(k.root).Change([path = k.path, name](RegHive& h) { return h.DeleteValue(path, name); }, &found))
    return ERROR_WRITE_FAULT;
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteTree(HKEY key, const std::string& subKey) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (k.root == HKEY_LOCAL_MACHINE && !IsMachineHiveWritable()) return ERROR_ACCESS_DENIED;
  bool found = false;
  const std::string path = Join(k.path, subKey);
  // An empty path would mean the whole hive, so it is refused. An empty subKey on an opened key
  // deletes that key itself.
  if (path.empty()) return ERROR_ACCESS_DENIED;
  if (!HiveOf(k.root).Change([path](RegHive& h) { return h.DeleteTree(path); }, &found))
    return ERROR_WRITE_FAULT;
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegEnumKey(HKEY key, DWORD index, std::string* name) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  // An enumeration asks index after index: the names are listed once, at index 0, and the later
  // indexes read that list, so a key of thousands of subkeys (the printers) costs one pass, not
  // one a subkey. Asking index 0 again (as a loop that deletes what it finds does) lists anew.
  auto& listed = S().enumerated[key];
  if (index == 0 || listed.empty()) listed = HiveOf(k.root).SubKeys(k.path);
  // With three subkeys, indexes 0 to 2 give names and 3 ends the loop. A key created midway shows
  // up only once index 0 is asked again.
  if (index >= listed.size()) return ERROR_NO_MORE_ITEMS;
  *name = listed[index];
  return ERROR_SUCCESS;
}

// Keeps no list, unlike RegEnumKey: each call looks the key up again, so the index counts the
// values as they stand at that moment.
LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  const RegKeyData* kd = HiveOf(k.root).FindKey(k.path);
  if (!kd) return ERROR_FILE_NOT_FOUND;
  if (index >= kd->values.size()) return ERROR_NO_MORE_ITEMS;
  *name = kd->values[index].name;
  if (type) *type = kd->values[index].type;
  return ERROR_SUCCESS;
}
