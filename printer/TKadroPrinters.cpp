#include "printer/TKadroPrinters.h"

#include "app/TRegProfile.h"
#include "app/TSplashDialog.h"
#include "platform/registry/Registry.h"

#include <algorithm>

TKadroPrinters KadroPrinters;

namespace {

void AddSubkeys(HKEY root, std::vector<std::string>& names) {
  HKEY key = 0;
  if (RegOpenKeyEx(root, std::string(ProductRegistryKey) + "\\Printers", KEY_READ, &key) != ERROR_SUCCESS) return;
  std::string name;
  for (DWORD i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  RegCloseKey(key);
}

}  // namespace

std::vector<std::string> EnumInstalledPrinterNames() {
  std::vector<std::string> names;
  AddSubkeys(HKEY_LOCAL_MACHINE, names);
  AddSubkeys(HKEY_CURRENT_USER, names);
  return names;
}

void TKadroPrinters::Refresh() {
  entries_.clear();
  for (const std::string& name : EnumInstalledPrinterNames()) entries_.push_back({name, false});
}

const TKadroPrinters::TEntry* TKadroPrinters::Find(const std::string& name) const {
  for (const auto& e : entries_)
    if (e.Name == name) return &e;
  return nullptr;
}

bool IsPrinterFlagged(const std::string& deviceName) {
  const auto* e = KadroPrinters.Find(deviceName);
  return e && e->Flagged;
}

int VerifyPrinters(TSplashDialog* splash, bool) {
  if (splash) splash->ShowStatus("Checking printers", "...");
  KadroPrinters.Refresh();
  for (const auto& e : KadroPrinters.Entries())
    if (splash) splash->ShowStatus("Printer: ", e.Name);
  return KadroPrinters.Count();
}
