/*
 * Merges the printers declared in the registry with the scheduler's queues into one list and keeps
 * their settings and the default choice. Lookups go by name: the user's declaration first, then
 * the machine's, then a queue. Whatever depends on the kind of printer (papers, bins, default
 * settings, the escape channel) is passed to the back end chosen for that PrinterInfo. Nothing is
 * cached here: the registry is read again at each call, and the registry is the only state the
 * functions share.
 */
#include "platform/print/Printers.h"

#include "platform/print/CupsQueues.h"
#include "platform/print/PrinterBackEnd.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace kadro::platform {

namespace {

// Gives nullopt only when the sub-key cannot be opened; a declaration with missing values still
// counts as a printer.
std::optional<PrinterInfo> ReadPrinter(HKEY root, const std::string& name) {
  HKEY key = 0;
  if (RegOpenKeyEx(root, std::string(PrinterRegistryKey) + "\\" + name, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  PrinterInfo p;
  p.Name = name;
  p.PerUser = root == HKEY_CURRENT_USER;
  RegGetString(key, "Driver", &p.Driver);
  RegGetString(key, "Port", &p.Port);
  RegGetString(key, "Model", &p.Model);
  // Pictures is set only when the value can be read, so "not declared" stays distinct from a
  // declared 0 and WritesPictures can apply its own default.
  if (DWORD pictures = 0; RegGetDword(key, "Pictures", &pictures)) p.Pictures = pictures != 0;
  if (DWORD outline = 0; RegGetDword(key, "Outline", &outline)) p.Outline = outline != 0;
  RegCloseKey(key);
  return p;
}

// A printers key that cannot be opened reads as no printers, and the listing ends at the first
// index the registry refuses.
std::vector<std::string> PrinterNames(HKEY root) {
  std::vector<std::string> names;
  HKEY key = 0;
  if (RegOpenKeyEx(root, PrinterRegistryKey, KEY_READ, &key) != ERROR_SUCCESS) return names;
  std::string name;
  for (DWORD i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
  RegCloseKey(key);
  return names;
}

std::string DefaultOf(HKEY root) {
  HKEY key = 0;
  std::string name;
  if (RegOpenKeyEx(root, PrinterRegistryKey, KEY_READ, &key) == ERROR_SUCCESS) {
    RegGetString(key, "Default", &name);
    RegCloseKey(key);
  }
  return name;
}

PrinterInfo FromQueue(const CupsQueue& q) {
  PrinterInfo p;
  p.Name = q.Name;
  p.Driver = q.MakeAndModel.empty() ? "CUPS" : q.MakeAndModel;
  p.Port = q.DeviceUri;
  p.IsCupsQueue = true;
  p.Shared = q.Shared;
  return p;
}

// Where a printer's changed settings are kept.
std::pair<HKEY, std::string> SettingsKey(const PrinterInfo& printer) {
  // A queue's settings need a key apart from the declared printers: a sub-key under
  // PrinterRegistryKey would itself be read as a declared printer and hide the queue.
  if (printer.IsCupsQueue) return {HKEY_CURRENT_USER, std::string(QueueSettingsKey) + "\\" + printer.Name};
  return {printer.PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, std::string(PrinterRegistryKey) + "\\" + printer.Name};
}

// A name becomes one registry sub-key, so a backslash in it would lead to a deeper key instead.
bool UsableName(const std::string& name) { return !name.empty() && name.find('\\') == std::string::npos; }

}  // namespace

bool PrinterInfo::WritesPictures() const {
  // The port decides before the declaration does: "/dev/usb/lp0" or "cups:office" gives false even
  // with Pictures declared 1, while "/home/out/job.prn" gives true unless Pictures is declared 0.
  if (Port.empty() || Port.front() != '/' || Port.rfind("/dev/", 0) == 0) return false;
  return Pictures.value_or(true);
}

std::vector<PrinterInfo> EnumPrinters() {
  // The user's hive is read last, so its entry overwrites a machine printer of the same name, the
  // same precedence FindPrinter has. The map also supplies the order by name.
  std::map<std::string, PrinterInfo> byName;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const std::string& name : PrinterNames(root))
      if (auto p = ReadPrinter(root, name)) byName[name] = *p;
  std::vector<PrinterInfo> out;
  // Only the values are moved out; the keys stay in the map and are still needed below to find the
  // queues a declared printer hides.
  for (auto& [name, p] : byName) out.push_back(std::move(p));
  for (const CupsQueue& q : EnumCupsQueues())
    if (UsableName(q.Name) && !byName.count(q.Name)) out.push_back(FromQueue(q));
  return out;
}

std::optional<PrinterInfo> FindPrinter(const std::string& name) {
  if (!UsableName(name)) return std::nullopt;
  if (auto p = ReadPrinter(HKEY_CURRENT_USER, name)) return p;
  if (auto p = ReadPrinter(HKEY_LOCAL_MACHINE, name)) return p;
  for (const CupsQueue& q : EnumCupsQueues())
    if (q.Name == name) return FromQueue(q);
  return std::nullopt;
}

LONG AddPrinter(const PrinterInfo& printer) {
  if (printer.Name.empty() || printer.Name.find('\\') != std::string::npos) return ERROR_INVALID_PARAMETER;
  HKEY key = 0;
  const HKEY root = printer.PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  // Declaring a printer again writes into its existing sub-key. A stored "DevMode" is not touched
  // here; GetPrinterDevMode decides later whether it still suits the driver.
  LONG rc = RegCreateKeyEx(root, std::string(PrinterRegistryKey) + "\\" + printer.Name, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetString(key, "Driver", printer.Driver);
  if (rc == ERROR_SUCCESS) rc = RegSetString(key, "Port", printer.Port);
  if (rc == ERROR_SUCCESS) rc = RegSetString(key, "Model", printer.Model);
  if (rc == ERROR_SUCCESS) {
    // An undeclared setting must remove the old value, or a replaced printer would keep its former
    // choice. The value is often absent, so the result of the removal is not looked at.
    if (printer.Pictures) rc = RegSetDword(key, "Pictures", *printer.Pictures ? 1 : 0);
    else RegDeleteValue(key, "Pictures");
  }
  if (rc == ERROR_SUCCESS) {
    if (printer.Outline) rc = RegSetDword(key, "Outline", 1);
    else RegDeleteValue(key, "Outline");
  }
  RegCloseKey(key);
  return rc;
}

LONG DeletePrinter(const std::string& name, bool perUser) {
  if (name.empty() || name.find('\\') != std::string::npos) return ERROR_INVALID_PARAMETER;
  HKEY key = 0;
  const HKEY root = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  LONG rc = RegOpenKeyEx(root, PrinterRegistryKey, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegDeleteTree(key, name);
  RegCloseKey(key);
  // If the name still finds a printer, in the other hive or as a queue, a default naming it
  // remains valid and is left alone.
  if (rc != ERROR_SUCCESS || FindPrinter(name)) return rc;
  // The default goes with the printer: a later printer of the same name must not become the
  // default unasked. The default moves to a remaining printer, as the system's list does.
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    if (DefaultOf(hive) != name || RegOpenKeyEx(hive, PrinterRegistryKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      continue;
    RegDeleteValue(key, "Default");
    // The deleted name can no longer be found, so this yields another printer or "". With "" the
    // value stays removed. Failures in moving the default do not change the returned code.
    const std::string next = GetDefaultPrinter();
    if (!next.empty()) RegSetString(key, "Default", next);
    RegCloseKey(key);
  }
  return rc;
}

std::string GetDefaultPrinter() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::string name = DefaultOf(root);
    // A stored default whose printer has gone is passed over, so the search goes on to the
    // machine's default, then the scheduler's, then the first printer listed.
    if (!name.empty() && FindPrinter(name)) return name;
  }
  const std::string queue = CupsDefaultQueue();
  if (!queue.empty() && FindPrinter(queue)) return queue;
  const auto all = EnumPrinters();
  return all.empty() ? std::string() : all.front().Name;
}

LONG SetDefaultPrinter(const std::string& name) {
  // This also refuses empty names and names with a backslash. The choice is written to the user's
  // hive only, where it takes precedence over the machine's default.
  if (!FindPrinter(name)) return ERROR_FILE_NOT_FOUND;
  HKEY key = 0;
  LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, PrinterRegistryKey, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetString(key, "Default", name);
  RegCloseKey(key);
  return rc;
}

std::optional<DEVMODE> DefaultDevMode(const PrinterInfo& printer, std::string* error) {
  return PrinterBackEndFor(printer).DefaultDevMode(printer, error);
}

std::optional<DEVMODE> GetPrinterDevMode(const PrinterInfo& printer, std::string* error) {
  HKEY key = 0;
  const auto [root, path] = SettingsKey(printer);
  if (UsableName(printer.Name) && RegOpenKeyEx(root, path, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = 0;
    std::vector<uint8_t> bytes;
    // The first query asks only for the size, the second fetches the bytes. If the value changes
    // in between, a failed second read drops the bytes and a shorter value is cut to its new size.
    if (RegQueryValueEx(key, "DevMode", &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY && size > 0) {
      bytes.resize(size);
      if (RegQueryValueEx(key, "DevMode", &type, bytes.data(), &size) != ERROR_SUCCESS) bytes.clear();
      bytes.resize(std::min<size_t>(bytes.size(), size));
    }
    RegCloseKey(key);
    if (!bytes.empty()) {
      DEVMODE stored = DEVMODE::FromBytes(std::move(bytes));
      // Settings stored under another driver can outlive a new declaration of the printer; the
      // back end must recognise them, otherwise the defaults are used.
      if (stored.IsValid() && PrinterBackEndFor(printer).OwnsDevMode(stored)) return stored;
    }
  }
  return DefaultDevMode(printer, error);
}

LONG SetPrinterDevMode(const PrinterInfo& printer, const DEVMODE& devMode) {
  if (!devMode.IsValid() || !UsableName(printer.Name)) return ERROR_INVALID_PARAMETER;
  HKEY key = 0;
  const auto [root, path] = SettingsKey(printer);
  // A queue's settings key may not exist yet and is created. A declared printer's key is only
  // opened, because creating it would declare a printer that has been removed.
  LONG rc = printer.IsCupsQueue ? RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key) : RegOpenKeyEx(root, path, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  // Only the first PrivateEnd() bytes are stored; whatever the buffer holds after them is not
  // kept.
  const size_t n = devMode.PrivateEnd();
  rc = RegSetValueEx(key, "DevMode", REG_BINARY, devMode.Bytes().data(), static_cast<DWORD>(n));
  RegCloseKey(key);
  return rc;
}

std::vector<PaperEntry> PaperList(const PrinterInfo& printer) { return PrinterBackEndFor(printer).Papers(printer); }

std::vector<std::pair<int16_t, std::string>> BinList(const PrinterInfo& printer) {
  return PrinterBackEndFor(printer).Bins(printer);
}

long DeviceCapabilities(const PrinterInfo& printer, int capability) {
  // The list capabilities answer with the number of entries only; the entries themselves come from
  // BinList and PaperList. A capability not handled here gives -1.
  if (capability == DC_BINS || capability == DC_BINNAMES) return static_cast<long>(BinList(printer).size());
  if (capability == DC_PAPERS || capability == DC_PAPERNAMES || capability == DC_PAPERSIZE)
    return static_cast<long>(PaperList(printer).size());
  if (capability == DC_MINEXTENT || capability == DC_MAXEXTENT)
    return PrinterBackEndFor(printer).PaperExtent(printer, capability == DC_MAXEXTENT);
  if (capability == DC_COPIES) return PrinterBackEndFor(printer).MaxCopies(printer);
  return -1;
}

std::unique_ptr<PrinterEscapeChannel> CreatePrinterChannel(const PrinterInfo& printer, const DEVMODE& devMode,
                                                           std::string* error) {
  return PrinterBackEndFor(printer).CreateChannel(printer, devMode, error);
}

}  // namespace kadro::platform
