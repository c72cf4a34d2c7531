/*
 * Builds the list of printers the program can use and remembers across program starts which ones
 * failed their tests. VerifyPrinters drives the work: it loads the failure records, enumerates the
 * system's printers, runs the tests that the DeskTop switches allow, adds the printers that pass
 * to KadroPrinters and marks one entry as default. The lookup and fill functions further down
 * answer from that shared list, so it has to be filled before they are of use. Two files in
 * DeskTop.SystemDir carry state from one start to the next: xprint.inf holds the failed printers,
 * chkprint.inf the one printer under test. An entry with Status 3 stays in the list but is not
 * offered for selection.
 */
#include "printer/TKadroPrinters.h"

#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TextConversions.h"
#include "services/TDeskTop.h"
#include "services/TStartupProgress.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TXOwl.h"
#include "printer/PrinterDialogHooks.h"
#include "printer/TEpsonWrapper.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinter.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <strings.h>

TKadroPrinters KadroPrinters;
// Counts the entries VerifyPrinters added in its last run. It can be above 0 although
// VerifyPrinters returned 0, because a listed printer may still be unfit as default.
int KadroPrinterCount = 0;
// The printers that failed, by name, driver and DEVMODE size text. VerifyPrinters keeps a parallel
// vector of flags, so an addition during its run needs a matching addition there.
std::vector<TPrinterCheckRecord> PrinterCheckRecords;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string SystemFile(const char* name) { return kadro::platform::JoinPath(DeskTop.SystemDir, name); }

bool CheckEnabled() { return DeskTop.PrinterCheckEnabled; }

// Records of a check file: three lines each, cut at 255 characters; an empty first line ends them.
std::vector<TPrinterCheckRecord> ReadRecords(const std::string& path, bool* opened = nullptr) {
  // A missing file gives an empty result, the same as an empty file. A file that breaks off inside
  // a record still yields that record, with the fields that were not read left empty.
  std::vector<TPrinterCheckRecord> records;
  std::ifstream in(path, std::ios::binary);
  if (opened) *opened = static_cast<bool>(in);
  if (!in) return records;
  auto line = [&](std::string& out) {
    if (!std::getline(in, out)) return false;
    // The cut comes before the carriage return is removed: a line of 255 characters plus the
    // return has 256, and the cut alone already drops the return.
    if (out.size() > 255) out.resize(255);
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
  };
  for (;;) {
    TPrinterCheckRecord r;
    if (!line(r.Name) || r.Name.empty()) break;
    line(r.Driver);
    line(r.Size);
    records.push_back(r);
  }
  return records;
}

// Writes the three-line layout ReadRecords expects and replaces the whole file, so an empty vector
// leaves an empty file.
bool WriteRecords(const std::string& path, const std::vector<TPrinterCheckRecord>& records) {
  kadro::platform::EnsureDir(DeskTop.SystemDir);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& r : records) out << r.Name << "\r\n" << r.Driver << "\r\n" << r.Size << "\r\n";
  return static_cast<bool>(out);
}

std::string FormatWith(const std::string& pattern, const std::string& a, const std::string& b = "") {
  std::string out = pattern;
  size_t at = out.find("%s");
  if (at != std::string::npos) {
    out.replace(at, 2, a);
    // The search goes on behind the inserted text, so a "%s" inside a printer name is not taken
    // for the second placeholder. With the pattern "%s in %s", "A" and "B" give "A in B"; a
    // pattern with one placeholder ignores b.
    at = out.find("%s", at + a.size());
    if (at != std::string::npos) out.replace(at, 2, b);
  }
  return out;
}

std::string MessageOr(unsigned id, const std::string& fallback) {
  std::string text;
  return LoadResString(nullptr, id, text) == 0 || text.empty() ? fallback : text;
}

void Box(const std::string& text, const std::string& caption, UINT type) {
  kadro::platform::MessageBox(MainWindowHandle(), text, caption, type);
}

// This text is part of a printer's failure record. When a driver update changes the DEVMODE size,
// the old record no longer matches and the printer is tested again.
std::string DevModeSizeText(const std::optional<DEVMODE>& dm) {
  return dm && dm->IsValid() ? std::to_string(dm->PrivateEnd()) : "0";
}

// The access test: a printer whose output can be written is fully usable; a declared printer
// whose port folder is missing or closed to this user is not; the scheduler decides for its
// queues.
int AccessStatus(const kadro::platform::PrinterInfo& p) {
  // Results: 1 is fully usable, 2 is a port that exists but cannot be written, 3 is a port that
  // does not exist and cannot be created in its folder. Queues and empty ports are not tested and
  // count as 1.
  if (p.IsCupsQueue || p.Port.empty() || p.Port.rfind("cups:", 0) == 0) return 1;
  if (kadro::platform::CanWrite(p.Port)) return 1;
  if (kadro::platform::PathExists(p.Port)) return 2;
  // A port without a folder part, such as "label.prn", has an empty parent path, so the current
  // folder is tested instead.
  const std::string folder = std::filesystem::path(p.Port).parent_path().string();
  return kadro::platform::CanWrite(folder.empty() ? "." : folder) ? 1 : 3;
}

}  // namespace

const DEVMODE* TCXPrinterInfo::DevMode() {
  if (!devModeRead_) {
    // Set before the read, so that a failed or invalid result is remembered too and the driver is
    // not asked again on each call. The returned pointer points into this entry and must not
    // outlive it.
    devModeRead_ = true;
    devMode_ = kadro::platform::GetPrinterDevMode(Info);
    if (devMode_ && !devMode_->IsValid()) devMode_.reset();
  }
  return devMode_ ? &*devMode_ : nullptr;
}

TCXPrinterInfo& TKadroPrinters::Add(std::unique_ptr<TCXPrinterInfo> entry) {
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

// The first match in list order wins, ignoring case. The entry still belongs to the list, so the
// pointer is void once the list is flushed.
TCXPrinterInfo* TKadroPrinters::Find(const std::string& name) const {
  for (const auto& e : entries_)
    if (SameIgnoringCase(e->Name, name)) return e.get();
  return nullptr;
}

// Asks the system directly instead of KadroPrinters, so printers that failed the tests are among
// the names.
std::vector<std::string> EnumInstalledPrinterNames() {
  std::vector<std::string> names;
  for (const auto& printer : kadro::platform::EnumPrinters()) names.push_back(printer.Name);
  return names;
}

void WriteXPrintInf() { WriteRecords(SystemFile("xprint.inf"), PrinterCheckRecords); }

void ReadPrinterCheckRecords() {
  PrinterCheckRecords.clear();
  // With the check switched off, the stored records are not loaded, yet a marker left by an
  // earlier start is still handled below.
  if (CheckEnabled()) PrinterCheckRecords = ReadRecords(SystemFile("xprint.inf"));
  const std::string marker = SystemFile("chkprint.inf");
  if (!kadro::platform::FileExists(marker)) return;
  bool opened = false;
  const auto crashed = ReadRecords(marker, &opened);
  // A marker without a readable record names no printer, so it is just removed.
  if (crashed.empty()) {
    std::remove(marker.c_str());
    return;
  }
  // The marker is deleted after each printer's tests, so finding one means the program ended
  // during the tests of the printer it names. That printer is recorded, and saved if the check is
  // on, before the marker goes; an interruption in between does not lose it.
  PrinterCheckRecords.push_back(crashed.front());
  if (CheckEnabled()) WriteXPrintInf();
  std::remove(marker.c_str());
  const std::string base =
      "In process of verifying the installed printer drivers, it is determined that the printer driver %s is not "
      "Windows compliant driver or is unaccessible. It can cause the system to become unstable and will not be used "
      "in the application.";
  const std::string text =
      CheckEnabled()
          ? FormatWith(base + "\r\n\r\nNote for administrators: If you will update the printer driver and it will still "
                              "not be accessible, you can safely delete the file %s/xprint.inf. This will cause all "
                              "printer drivers on the system will be verified again at next program startup.",
                       crashed.front().Name, DeskTop.SystemDir)
          : FormatWith(base, crashed.front().Name);
  Box(text, "Printer Driver Problem", MB_OK | MB_ICONEXCLAMATION);
}

// Returns the number of listed printers, or 0 when none of them can serve as default. A printer
// passes through the record lookup, the DC test, the DEVMODE test and the access test in this
// order, and a failure in the DC or DEVMODE test keeps it out of the list.
int VerifyPrinters(TStartupProgress* splash, bool watchdogRunning) {
  const std::string defaultName = kadro::platform::GetDefaultPrinter().substr(0, 255);
  KadroPrinters.Flush();
  KadroPrinterCount = 0;
  ReadPrinterCheckRecords();
  // One flag for each record, telling whether its printer was met in this run. It is sized after
  // ReadPrinterCheckRecords because that call may add a record from the marker.
  std::vector<bool> seen(PrinterCheckRecords.size(), false);
  const bool enabled = CheckEnabled();

  WriteRunLog(".....GetCXPrinterInfo BEGIN\r\n");
  const auto printers = kadro::platform::EnumPrinters();
  WriteRunLog("......Need %ld space for printers\r\n", static_cast<long>(printers.size() * sizeof(kadro::platform::PrinterInfo)));
  WriteRunLog("......Got info for %d printers\r\n", static_cast<int>(printers.size()));

  // Numbers every enumerated printer for the log. The entry's Index counts accepted printers
  // instead, so it equals the position the entry gets in the list.
  int number = 0;
  for (const auto& p : printers) {
    ++number;
    auto entry = std::make_unique<TCXPrinterInfo>();
    entry->Index = KadroPrinters.Count();
    entry->Info = p;
    // A printer declared as following contours makes the label draw its objects as outlines.
    entry->ModelFlag = p.Outline;
    const std::optional<DEVMODE> dm = kadro::platform::GetPrinterDevMode(p);
    const TPrinterCheckRecord record{p.Name, p.Driver, DevModeSizeText(dm)};
    // The system's default may read "Labels,driver,port". A printer named "Labels" matches because
    // a comma follows its six characters; "Label" does not, because an "s" follows.
    const bool isDefault = !defaultName.empty() && defaultName.compare(0, p.Name.size(), p.Name) == 0 &&
                           (defaultName.size() == p.Name.size() || defaultName[p.Name.size()] == ',');

    // The maker's custom-paper library serves a printer whose driver and DEVMODE both say so.
    if (dm && p.Driver.rfind("EPSON", 0) == 0 && dm->DeviceName().rfind("EPSON", 0) == 0 && HasSupportedEpsonPrinters() &&
        IsSupportedEpsonPrinter(p.Driver)) {
      entry->IsEpson = true;
      TEpsonWrapper wrapper;
      // A failure here costs the printer its IsEpson mark but not its place: it goes on to the
      // ordinary tests. The DC is deleted in both cases, and the layout is registered only after
      // success.
      try {
        TEpsonLibrary::Instance().Load(p.Name);
        wrapper.CreateDC(*dm, p.Name);
      } catch (const xmsg&) {
        entry->IsEpson = false;
      }
      wrapper.DeleteDC();
      if (entry->IsEpson) wrapper.RegisterLayout(p.Name);
    }

    // A printer recorded as bad stays out.
    if (enabled || isDefault) {
      bool known = false;
      for (size_t i = 0; i < PrinterCheckRecords.size(); ++i) {
        if (PrinterCheckRecords[i] == record) {
          // Marking the record keeps it from being dropped after the loop. The search stops at the
          // first match, so a second copy of the same record stays unmarked and is dropped there.
          seen[i] = true;
          known = true;
          break;
        }
      }
      if (known) {
        if (isDefault) {
          Box(FormatWith(MessageOr(Msg::DefaultPrinterNotUsable, "The default printer set on your operating system (%s) can not be used by the "
                                         "application, because it is not a proper Windows driver. Please set another "
                                         "printer as default and restart the application. If you continue using this "
                                         "driver as default, the results may be unpredictable!"),
                         p.Name),
              LoadResString(Msg::ProgramCaption), MB_OK | MB_ICONEXCLAMATION);
        }
        // Leaves before the marker is written, so a recorded printer is neither tested nor listed,
        // even if it is the default one.
        continue;
      }
    }

    // The crash marker: should the test end the program, the next start knows which printer.
    if (enabled) {
      if (splash) splash->ShowStatus("Checking printer: ", p.Name);
      WriteRecords(SystemFile("chkprint.inf"), {record});
    }

    WriteRunLog(".......Testing for printer %d (%s):\r\n", number, p.Name.c_str());
    bool good = true;
    // The DC test.
    if (enabled) {
      try {
        WriteRunLog("........ Going to create DC\r\n");
        WriteRunLog("........   [%s] [%s] [%s] - DevMode: %s\r\n", p.Driver.c_str(), p.Name.c_str(), p.Port.c_str(),
                    dm ? dm->DeviceName().c_str() : "NULL");
        // Missing settings, an invalid DC and an empty page all leave by an exception, so that one
        // handler records each kind of failure.
        if (!dm) throw TXOwl("the printer has no settings");
        TKadroPrintDC dc(p, *dm);
        if (!dc.IsValid()) throw TXOwl(dc.LoadError().empty() ? "the driver cannot be loaded" : dc.LoadError());
        WriteRunLog("........ DC Created\r\n");
        const int w = dc.GetDeviceCaps(PHYSICALWIDTH), h = dc.GetDeviceCaps(PHYSICALHEIGHT);
        // A page with no width or no height counts as a failure even though the DC itself was
        // created.
        if (w == 0 || h == 0) {
          WriteRunLog(".......Printer %d PhysPageSize is 0! (%s)\r\n", number, p.Name.c_str());
          throw TXOwl("the physical page is empty");
        }
      } catch (const xmsg& e) {
        good = false;
        WriteRunLog(".......Printer %d DC test failed (%s); %s\r\n", number, p.Name.c_str(), e.what());
        PrinterCheckRecords.push_back(record);
        seen.push_back(true);
        // Saved at once, because the program may end on the next statement and the write after the
        // loop would then not be reached.
        WriteXPrintInf();
        // The watchdog starts the program again; that start finds the printer recorded.
        if (watchdogRunning) std::_Exit(0);
        WriteRunLog(".......WARNING: printer has failed, it is possible that subsequent printers of the same driver "
                    "might fail because of this!\n");
      }
      WriteRunLog(".......DC test result: %s\r\n", good ? "PASS" : "FAILED");
    }

    // The DEVMODE test.
    if (good && !DeskTop.DisablePrinterDevModeCheck) {
      WriteRunLog(".......DevMode checking for printer %d:\r\n", number);
      // Only the default printer gets this test, and only with the check on. Its record reaches
      // the disk with the write after the loop.
      if (enabled && isDefault) {
        TKadroPrinter probe;
        if (!probe.IsPrinterGood(p.Driver, p.Name, p.Port)) {
          WriteRunLog(".......Printer %d IsPrinterGood = FALSE (%s)\r\n", number, p.Name.c_str());
          good = false;
          WriteRunLog(".......Printer %d IsPrinterGood failed (%s)\r\n", number, p.Name.c_str());
          PrinterCheckRecords.push_back(record);
          seen.push_back(true);
        }
      }
    }

    // The access test.
    entry->Status = 1;
    if (good && enabled && !DeskTop.PrinterSecurityCheckDisabled) {
      WriteRunLog(".......Printer %d Security test started (%s)\r\n", number, p.Name.c_str());
      WriteRunLog(".......Printer %d Security stage 1 completed (%s)\r\n", number, p.Name.c_str());
      entry->Status = AccessStatus(p);
      WriteRunLog(".......Printer %d Security stage 2 completed (%s)\r\n", number, p.Name.c_str());
      if (entry->Status == 1) WriteRunLog(".......Printer %s has ALL ACCESS\r\n", p.Name.c_str());
      WriteRunLog(".......Printer %d Security test completed (%s)\r\n", number, p.Name.c_str());
    }

    // A good printer is listed.
    if (good) {
      WriteRunLog(".......Printer %d good: %s\r\n", number, p.Name.c_str());
      entry->Name = p.Name;
      entry->DriverForDC = p.Driver;
      entry->Port = p.Port;
      entry->DriverName = p.Driver;
      entry->ShareName = p.Shared ? p.Name : "";
      entry->ServerName = "";
      KadroPrinters.Add(std::move(entry));
      ++KadroPrinterCount;
    }
    // Removed after failed tests as well as passed ones, since the marker stands for tests that
    // did not come to an end.
    if (enabled) std::remove(SystemFile("chkprint.inf").c_str());
  }

  // Records of printers no longer installed are dropped.
  if (enabled && !PrinterCheckRecords.empty()) {
    // Runs backwards because an erase shifts the later records. With A, B, C flagged true, false,
    // true, B goes from position 1, and position 0 still belongs to A's flag.
    for (size_t i = PrinterCheckRecords.size(); i-- > 0;)
      if (!seen[i]) PrinterCheckRecords.erase(PrinterCheckRecords.begin() + static_cast<long>(i));
    WriteXPrintInf();
  }

  // The default printer.
  TCXPrinterInfo* chosen = nullptr;
  for (const auto& e : KadroPrinters.Entries()) {
    e->IsDefault = false;
    // The DEVMODE is asked for last, so it is read just for an entry that passed the other
    // conditions.
    if (!chosen && e->Status != 3 && defaultName.compare(0, e->Name.size(), e->Name) == 0 && e->DevMode()) {
      chosen = e.get();
      WriteRunLog(".......Printer %s is now default!\r\n", defaultName.c_str());
    }
  }
  if (!chosen) {
    // Second choice: the first listed printer that has access and a valid DEVMODE. In silent mode
    // the replacement is made without a message.
    for (const auto& e : KadroPrinters.Entries())
      if (e->Status != 3 && e->DevMode()) {
        chosen = e.get();
        break;
      }
    if (chosen && !SilentMode)
      Box(FormatWith(MessageOr(Msg::DefaultPrinterReplaced, "The default printer is not usable; %s is used instead."), chosen->Name),
          LoadResString(Msg::ProgramCaption), MB_OK | MB_ICONEXCLAMATION);
  }
  if (!chosen) {
    ReportError(nullptr, Msg::NoUsablePrinter);
    WriteRunLog(".....GetCXPrinterInfo END\r\n");
    return 0;
  }
  chosen->IsDefault = true;
  WriteRunLog(".....GetCXPrinterInfo END\r\n");
  return KadroPrinters.Count();
}

int GetInstalledPrinterCount() { return KadroPrinters.Count(); }

// Matches the printer's name or its \\server\share form, ignoring case. The name found is also
// filled in for a match with Status 3, so only the return value tells whether the printer may be
// used.
bool FindPrinterByNameOrPort(const std::string& name, std::string& found) {
  for (const auto& e : KadroPrinters.Entries()) {
    const std::string shared = "\\\\" + e->ServerName + "\\" + e->ShareName;
    if (SameIgnoringCase(e->Name, name) || SameIgnoringCase(shared, name)) {
      found = e->Name;
      if (e->Status != 3) return true;
    }
  }
  return false;
}

// Gives an empty name while the list is empty. Without a marked entry it falls back to the
// system's default, cut at the first comma: "Labels,driver,port" becomes "Labels".
void GetDefaultLabelPrinter(std::string& name) {
  name.clear();
  if (KadroPrinters.Count() == 0) return;
  for (const auto& e : KadroPrinters.Entries())
    if (e->IsDefault) {
      name = e->Name;
      return;
    }
  name = kadro::platform::GetDefaultPrinter();
  name = name.substr(0, name.find(','));
}

int SetDefaultInList(const std::string& name) {
  TCXPrinterInfo* hit = nullptr;
  for (const auto& e : KadroPrinters.Entries())
    if (e->Name == name) {
      hit = e.get();
      break;
    }
  // The entry is looked up before any flag changes, so an unknown name leaves the present default
  // as it was. The name must match in case too.
  if (!hit) return -1;
  for (const auto& e : KadroPrinters.Entries()) e->IsDefault = e.get() == hit;
  return 0;
}

// Selects at most one line, the first whose name equals the given one exactly. If there is none,
// or it has Status 3, nothing is selected.
void FillPrinterCombo(TComboBoxData& data, const std::string& selected) {
  data.Clear();
  bool chosen = false;
  for (const auto& e : KadroPrinters.Entries()) {
    if (e->Status == 3) continue;
    const bool select = !chosen && e->Name == selected;
    data.AddString(e->Name, select);
    chosen = chosen || select;
  }
}

// Unlike the combo box, a beginning is enough here: "lab" selects the first of "Label A" and
// "Label B". An empty text would match every name, so it selects nothing.
void FillPrinterListBox(TListBoxData& data, const std::string& selected) {
  data.Clear();
  bool chosen = false;
  for (const auto& e : KadroPrinters.Entries()) {
    if (e->Status == 3) continue;
    // The list box's string search: the first name that begins with the text, ignoring case.
    const bool select = !chosen && !selected.empty() && e->Name.size() >= selected.size() &&
                        ::strncasecmp(e->Name.c_str(), selected.c_str(), selected.size()) == 0;
    data.AddString(e->Name, select);
    chosen = chosen || select;
  }
}

// Puts the same text into out and into the result. Each name goes through QuoteValue first, and
// the comma is added before every name but the first.
std::string GetInstalledPrinterList(std::string& out) {
  out.clear();
  for (const auto& e : KadroPrinters.Entries()) {
    if (e->Status == 3) continue;
    std::string quoted = e->Name;
    QuoteValue(quoted);
    if (!out.empty()) out += ",";
    out += quoted;
  }
  return out;
}

// An empty result means either an unknown printer or one without a port; GetPrinterDriverAndPort
// tells the two apart by its return value and leaves its outputs alone when the name is unknown.
std::string GetInstalledPrinterPort(const std::string& name) {
  const TCXPrinterInfo* e = KadroPrinters.Find(name);
  return e ? e->Port : std::string();
}

bool GetPrinterDriverAndPort(const std::string& name, std::string& driver, std::string& port) {
  const TCXPrinterInfo* e = KadroPrinters.Find(name);
  if (!e) return false;
  driver = e->DriverForDC;
  port = e->Port;
  return true;
}

// Null stands both for an unknown name and for a printer without valid settings. The DEVMODE
// belongs to the list entry, so callers must not free it.
const DEVMODE* GetPrinterDevMode(const std::string& name) {
  TCXPrinterInfo* e = KadroPrinters.Find(name);
  return e ? e->DevMode() : nullptr;
}

void ReleasePrinterDevMode(const std::string& name) {
  if (TCXPrinterInfo* e = KadroPrinters.Find(name)) e->ReleaseDevMode();
}

bool GetPrinterDevModeCopy(TWindow* parent, DEVMODE& devMode, const std::string& name) {
  // The caller brings devMode already filled. The listed printer's own settings serve just as the
  // measure it has to fit before the properties dialog may edit it in place.
  const DEVMODE* own = GetPrinterDevMode(name);
  if (!own || !devMode.IsValid()) return false;
  // A DEVMODE of another driver kind or size is not taken over.
  if (HasKadroDriverData(devMode) != HasKadroDriverData(*own) || devMode.PrivateEnd() != own->PrivateEnd()) return false;
  // Without windows nobody is asked: the copy stands as it is.
  const auto& properties = PrinterDialogHooks().Properties;
  if (!properties) return true;
  return properties(parent, name, devMode) == IDOK;
}

// The first question for a printer reads its DEVMODE and keeps it in the entry.
bool PrinterHasDevMode(const std::string& name) { return GetPrinterDevMode(name) != nullptr; }

// Tells whether the printer was declared as following contours; an unknown name gives false.
bool IsPrinterFlagged(const std::string& name) {
  const TCXPrinterInfo* e = KadroPrinters.Find(name);
  return e && e->ModelFlag;
}

TCXPrinterInfo* FindPrinterInfo(const std::string& name) { return KadroPrinters.Find(name); }

namespace {

// Reads the [SupportedPrinters] section of epson.ini: NumPrinters gives the count, Printer1,
// Printer2 and so on the names. A missing file or count gives an empty list.
std::vector<std::string> SupportedEpsonPrinters() {
  std::vector<std::string> names;
  std::ifstream in(SystemFile("epson.ini"));
  std::string line, section;
  int count = 0;
  std::vector<std::pair<int, std::string>> keyed;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[') {
      // For "[Name]" the bracket is found at 5, so four characters are taken from position 1.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    if (!SameIgnoringCase(section, "SupportedPrinters")) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (SameIgnoringCase(key, "NumPrinters")) count = std::atoi(value.c_str());
    else if (key.size() > 7 && ::strncasecmp(key.c_str(), "Printer", 7) == 0)
      keyed.emplace_back(std::atoi(key.c_str() + 7), value.substr(0, 255));
  }
  // Filtered after the whole file is read, so NumPrinters may stand behind the names. With
  // NumPrinters=2, a Printer3 line is left out, and so is a key without a number, which reads as
  // 0. The names keep the order of the file.
  for (const auto& [n, v] : keyed)
    if (n >= 1 && n <= count) names.push_back(v);
  return names;
}

}  // namespace

// The file is read again on each call, so a change to it counts from the next call on.
bool HasSupportedEpsonPrinters() { return !SupportedEpsonPrinters().empty(); }

bool IsSupportedEpsonPrinter(const std::string& driverName) {
  const auto names = SupportedEpsonPrinters();
  // The driver name must equal a listed one exactly, including case.
  return std::find(names.begin(), names.end(), driverName) != names.end();
}
