// The printers this system knows. Until the system's print queues are read, printers are
// declared in the registry under a key of our own, per user (HKEY_CURRENT_USER) or for the
// machine (HKEY_LOCAL_MACHINE), one sub-key per printer named after it:
//
//   "Driver"   the driver's name; LabelDriverName for printers of our label-printer driver, any
//              other for a plain printer (whose file port takes each job as a PDF)
//   "Model"    the model file of a label printer (a name in the program data's "printers"
//              folder, or a path)
//   "Port"     where the job goes: a file path, or "cups:<queue>" for a raw queue
//   "DevMode"  REG_BINARY: the printer's settings, when they were changed
//   "Pictures" REG_DWORD, label printers: 1 when each job also writes a PNG of every page beside
//              a file port, 0 when not; without it, on for a file port and off for a device
//   "Outline"  REG_DWORD: 1 for a printer that follows contours (a cutting plotter, an engraver):
//              texts and shapes print as their outlines instead of filled
//
// and the printers key itself may name the default printer in its value "Default". A user's
// printer hides a machine printer of the same name.
//
// Beside them stand the queues of the CUPS scheduler: plain printers whose pages go to the queue
// as PDF. A declared printer hides a queue of the same name; a queue's changed settings are kept
// under QueueSettingsKey, one sub-key per queue.
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/registry/Registry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kadro::platform {

inline constexpr const char* PrinterRegistryKey = "SOFTWARE\\Kadro\\Printers";
inline constexpr const char* QueueSettingsKey = "SOFTWARE\\Kadro\\QueueSettings";
inline constexpr const char* LabelDriverName = "Kadro Label Printer";
// The driver name kadro-printer-setup gives a printer that writes its jobs as PDF files; any
// driver but ours with a file as its port does the same.
inline constexpr const char* PdfFileDriverName = "kadro PDF";

struct PrinterInfo {
  std::string Name;
  std::string Driver;
  std::string Port;
  std::string Model;   // label printers only
  bool PerUser = true;
  bool IsCupsQueue = false;  // Port is then the queue's device
  bool Shared = false;
  std::optional<bool> Pictures = std::nullopt;  // as declared; see WritesPictures()
  bool Outline = false;

  bool IsLabelPrinter() const { return Driver == LabelDriverName; }
  // Whether a job writes the pictures of its pages: as declared, else only on a file port (a
  // device or a scheduler queue has no folder beside it to take them).
  bool WritesPictures() const;
  friend bool operator==(const PrinterInfo&, const PrinterInfo&) = default;
};

// All declared printers sorted by name, then the scheduler's queues that no declared printer hides.
std::vector<PrinterInfo> EnumPrinters();
std::optional<PrinterInfo> FindPrinter(const std::string& name);
// Declares (or replaces) a printer; ERROR_SUCCESS or the registry's error.
LONG AddPrinter(const PrinterInfo& printer);
LONG DeletePrinter(const std::string& name, bool perUser);
// The default printer: the user's choice, the machine's, the scheduler's default queue, else the
// first printer; "" without any.
std::string GetDefaultPrinter();
LONG SetDefaultPrinter(const std::string& name);

// The settings a printer starts with: for a label printer those of its model, for any other
// printer an A4 portrait page at 300 dpi without a private area. nullopt when the label
// printer's model cannot be read.
std::optional<DEVMODE> DefaultDevMode(const PrinterInfo& printer, std::string* error = nullptr);
// The printer's current settings: the stored ones when they are a valid DEVMODE of the same
// driver kind (a label printer's must carry the driver's signature), else the default ones.
std::optional<DEVMODE> GetPrinterDevMode(const PrinterInfo& printer, std::string* error = nullptr);
// Stores changed settings; refuses a DEVMODE that is not valid.
LONG SetPrinterDevMode(const PrinterInfo& printer, const DEVMODE& devMode);

// DeviceCapabilities.
inline constexpr int DC_MINEXTENT = 4;  // smallest paper: x in the low, y in the high 16 bits
inline constexpr int DC_MAXEXTENT = 5;  // largest paper, packed the same way
inline constexpr int DC_PAPERS = 2;
inline constexpr int DC_PAPERSIZE = 3;
inline constexpr int DC_COPIES = 18;
inline constexpr int DC_PAPERNAMES = 16;
long DeviceCapabilities(const PrinterInfo& printer, int capability);

// The papers a printer's driver offers (DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE): for a plain
// printer the office sizes, for a label printer the user-defined size (256) and its model's label
// as a paper of its own (id 300).
struct PaperEntry {
  int16_t Id = 0;
  std::string Name;
  int16_t Width = 0;   // 0.1 mm
  int16_t Length = 0;  // 0.1 mm
};
std::vector<PaperEntry> PaperList(const PrinterInfo& printer);
// The paper sources (DC_BINS, DC_BINNAMES): ids and names of at most 24 characters.
inline constexpr int DC_BINS = 6;
inline constexpr int DC_BINNAMES = 12;
std::vector<std::pair<int16_t, std::string>> BinList(const PrinterInfo& printer);

// The escape channel of a new printer DC made with these settings: our label driver for a label
// printer, a channel that knows no private records for any other. nullptr when a label
// printer's model cannot be read.
std::unique_ptr<PrinterEscapeChannel> CreatePrinterChannel(const PrinterInfo& printer, const DEVMODE& devMode,
                                                           std::string* error = nullptr);

}  // namespace kadro::platform
