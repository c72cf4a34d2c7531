#include "platform/toolbars/ToolbarLibrary.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kadro::platform::toolbars {

namespace {
TToolbarLibraryState& State() {
  static TToolbarLibraryState state;
  return state;
}
constexpr long kMruMaxRoom = 16;
constexpr long kMruDefaultRoom = 4;

// The list's key, or 0 when it cannot be made. The caller closes it.
HKEY OpenMruKey() {
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, State().productKey + "\\MRU", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  return key;
}

long MruRoom(HKEY key) {
  DWORD room = kMruDefaultRoom;
  if (!RegGetDword(key, "Count", &room)) return kMruDefaultRoom;
  return std::clamp<long>(static_cast<long>(room), 0, kMruMaxRoom);
}

std::vector<std::string> ReadMru(HKEY key) {
  std::vector<std::string> items;
  const long room = MruRoom(key);
  for (long i = 0; i < room; ++i) {
    std::string value;
    if (RegGetString(key, "MRU" + std::to_string(i), &value) && !value.empty()) items.push_back(value);
  }
  return items;
}

void WriteMru(HKEY key, std::vector<std::string> items) {
  const long room = MruRoom(key);
  if (static_cast<long>(items.size()) > room) items.resize(static_cast<size_t>(room));
  for (long i = 0; i < kMruMaxRoom; ++i) {
    const std::string name = "MRU" + std::to_string(i);
    if (i < static_cast<long>(items.size()))
      RegSetString(key, name, items[static_cast<size_t>(i)]);
    else
      RegDeleteValue(key, name);
  }
}

}  // namespace

long KBarsGetMRUText(long index, char* buffer, long size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!State().initialised) return 1;
  HKEY key = OpenMruKey();
  if (!key) return 0;
  const std::vector<std::string> items = ReadMru(key);
  RegCloseKey(key);
  if (index < 0 || index >= static_cast<long>(items.size()) || !buffer || size <= 0) return 0;
  const std::string& item = items[static_cast<size_t>(index)];
  const size_t n = std::min(item.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, item.data(), n);
  buffer[n] = '\0';
  return static_cast<long>(n);
}

long KBarsRemoveMRUItem(const std::string& path) {
  if (!State().initialised) return 1;
  HKEY key = OpenMruKey();
  if (!key) return 0;
  std::vector<std::string> items = ReadMru(key);
  const auto gone = std::remove(items.begin(), items.end(), path);
  if (gone != items.end()) {
    items.erase(gone, items.end());
    WriteMru(key, items);
  }
  RegCloseKey(key);
  return 0;
}

long KBarsAddMRUItem(const std::string& path) {
  if (!State().initialised) return 1;
  if (path.empty()) return 0;
  HKEY key = OpenMruKey();
  if (!key) return 0;
  std::vector<std::string> items = ReadMru(key);
  items.erase(std::remove(items.begin(), items.end(), path), items.end());
  items.insert(items.begin(), path);
  WriteMru(key, items);
  RegCloseKey(key);
  return 0;
}

long KBarsCheckToolbox(long toolId) {
  if (!State().initialised) return 1;
  State().checkedTool = toolId;
  ++State().checkCalls;
  return 0;
}

long KBarsCloseBars() {
  if (!State().initialised) return 1;
  State().initialised = false;
  return 0;
}

long KBarsInit(long productCode, long languageId, const std::string& helpFile, long flags,
               const std::string& productKey, const std::string& productTitle) {
  TToolbarLibraryState& s = State();
  s.initialised = true;
  s.productCode = productCode;
  s.languageId = languageId;
  s.helpFile = helpFile;
  s.flags = flags;
  s.productKey = productKey;
  s.productTitle = productTitle;
  return 0;
}

long KBarsSetProductID(long productId) {
  if (!State().initialised) return 1;
  State().productId = productId;
  return 0;
}

long KBarsSetPrinterSafe(const std::string& printerName, long language) {
  if (!State().initialised) return 1;
  State().printerName = printerName;
  State().printerLanguage = language;
  return 0;
}

const TToolbarLibraryState& KBarsState() { return State(); }

void KBarsReset() { State() = TToolbarLibraryState{}; }

}  // namespace kadro::platform::toolbars
