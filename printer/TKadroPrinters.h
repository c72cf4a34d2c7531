// The installed-printer list of the program and the start-up printer check. The list is made of
// the printers the print layer knows (our label printers declared in the registry and the print
// scheduler's queues); the check tests each printer's driver before the program trusts it and
// remembers the printers whose driver failed, or ended the program, in "xprint.inf" of the system
// folder, so that they are left out at later starts.
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/Printers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TStartupProgress;
class TWindow;
struct TComboBoxData;
struct TListBoxData;

// One installed printer.
struct TCXPrinterInfo {
  int Index = 0;
  std::string Name;
  std::string DriverForDC;
  std::string Port;
  std::string DriverName;
  // 0 new; 1 full access or not tested; 2 use only; 3 unusable (skipped by every lookup that
  // offers printers).
  int Status = 0;
  bool IsDefault = false;
  std::string ServerName;
  std::string ShareName;
  // The printer follows contours: the label paints its objects' outlines (PaintOutline).
  bool ModelFlag = false;
  bool IsEpson = false;
  // The print layer's declaration, from which device contexts are made.
  kadro::platform::PrinterInfo Info;

  // The cached DEVMODE: read on first request, kept until released.
  const DEVMODE* DevMode();
  void ReleaseDevMode() { devMode_.reset(); devModeRead_ = false; }

 private:
  std::optional<DEVMODE> devMode_;
  bool devModeRead_ = false;
};

class TKadroPrinters {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  TCXPrinterInfo& operator[](int i) { return *entries_[static_cast<size_t>(i)]; }
  const std::vector<std::unique_ptr<TCXPrinterInfo>>& Entries() const { return entries_; }
  TCXPrinterInfo& Add(std::unique_ptr<TCXPrinterInfo> entry);
  void Flush() { entries_.clear(); }
  // The first entry whose name equals the name ignoring case.
  TCXPrinterInfo* Find(const std::string& name) const;

 private:
  std::vector<std::unique_ptr<TCXPrinterInfo>> entries_;
};

// The global list, and the number of printers the last check added.
extern TKadroPrinters KadroPrinters;
extern int KadroPrinterCount;

// One printer that failed a check: name, driver and DEVMODE size as the check files keep them.
struct TPrinterCheckRecord {
  std::string Name;
  std::string Driver;
  std::string Size;
  friend bool operator==(const TPrinterCheckRecord&, const TPrinterCheckRecord&) = default;
};
extern std::vector<TPrinterCheckRecord> PrinterCheckRecords;

// Lists the installed printers and tests them (see the file's head); answers the number of listed
// printers, 0 when none is usable.
int VerifyPrinters(TStartupProgress* splash, bool watchdogRunning);
int GetInstalledPrinterCount();
bool FindPrinterByNameOrPort(const std::string& name, std::string& found);
void GetDefaultLabelPrinter(std::string& name);
int SetDefaultInList(const std::string& name);
void FillPrinterCombo(TComboBoxData& data, const std::string& selected);
void FillPrinterListBox(TListBoxData& data, const std::string& selected);
std::string GetInstalledPrinterList(std::string& out);
std::string GetInstalledPrinterPort(const std::string& name);
bool GetPrinterDriverAndPort(const std::string& name, std::string& driver, std::string& port);
// The printer's DEVMODE, owned by the list; null when the name is not listed or has none.
const DEVMODE* GetPrinterDevMode(const std::string& name);
void ReleasePrinterDevMode(const std::string& name);
// Lets the user change a DEVMODE of the printer; true when confirmed. Our printers have no
// settings dialog of their driver: the DEVMODE is checked to belong to the printer's driver kind
// and taken as it is.
bool GetPrinterDevModeCopy(TWindow* parent, DEVMODE& devMode, const std::string& name);
bool PrinterHasDevMode(const std::string& name);
bool IsPrinterFlagged(const std::string& name);
TCXPrinterInfo* FindPrinterInfo(const std::string& name);
// The printers "epson.ini" of the system folder names as served by the maker's library.
bool HasSupportedEpsonPrinters();
bool IsSupportedEpsonPrinter(const std::string& driverName);
void WriteXPrintInf();
void ReadPrinterCheckRecords();

// The names of the printers the print layer knows, in its order.
std::vector<std::string> EnumInstalledPrinterNames();
