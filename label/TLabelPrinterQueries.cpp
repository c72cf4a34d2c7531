// What automation clients ask of the label's printer: names, ports, the printers installed, the
// print parameters of our label-printer driver with their value lists, page colours and storage
// locations, synchronized printing, store/recall availability and the shared DEVMODE.
//
// Every reply of the driver is read as untrusted: a length, count or position it gives is used
// only inside the block that was allocated for it.
#include "label/TLabelPrinterBinding.h"

#include "label/TLabel.h"

#include "label/TLabelDocument.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/DevMode.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/StringResources.h"
#include "services/TextConversions.h"
#include "services/MessageIds.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using kadro::platform::GetI16;
using kadro::platform::GetU32;
using kadro::platform::PutI16;
using kadro::platform::PutU16;

bool QueryKeyIs(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == '\0';
}

std::string Quoted(std::string text) {
  QuoteValue(text);
  return text;
}

std::string NotAvailable() { return LoadResString(Msg::NotAvailable); }

// The largest number of page colours a reply may name; larger or negative counts read as none.
constexpr int kMaxPageColours = 256;

using TQueryReply = TSVisor::QueryReply;

// The printer a query goes to: the label's own or a named one, with its device context while it
// runs our driver.
struct TQueryPrinter {
  std::unique_ptr<TKadroPrinter> Printer;
  std::unique_ptr<TKadroPrintDC> DC;
  bool Usable = false;
  PrinterEscapeChannel* Channel() const { return DC ? DC->Channel() : nullptr; }
};

}  // namespace

// --- the queries, on a device context of a printer --------------------------------------------

namespace {

// Sends the colour count request of one side; the count read, or 0 when it is out of range.
int AskPageColourCount(TSVisor& visor, PrinterEscapeChannel* dc, const TKadroPrinter& printer, int side) {
  if (!dc) return 0;
  std::vector<uint8_t> request(10, 0);
  PutU16(request, 0, 10);
  PutU16(request, 2, static_cast<uint16_t>(side));
  int16_t reply = 0;
  if (visor.SendEscapeForDevMode(dc, &printer, DF_Colours, request.size(), request.data(), &reply) < 0) return 0;
  const int count = GetI16(request, 4);
  return count < 0 || count > kMaxPageColours ? 0 : count;
}

std::string AskPageColourList(TSVisor& visor, PrinterEscapeChannel* dc, const TKadroPrinter& printer, int side) {
  const int count = AskPageColourCount(visor, dc, printer, side);
  if (count == 0) return std::string();
  std::vector<uint8_t> request(6 + 4 * static_cast<size_t>(count), 0);
  PutU16(request, 0, 10);
  PutU16(request, 2, static_cast<uint16_t>(side));
  PutI16(request, 4, static_cast<int16_t>(count));
  int16_t reply = 0;
  visor.SendEscapeForDevMode(dc, &printer, DF_Colours, request.size(), request.data(), &reply);
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    out += Quoted(std::to_string(GetU32(request, 6 + 4 * static_cast<size_t>(i))));
  }
  return out;
}

int AskDriverQuery(TSVisor& visor, PrinterEscapeChannel* dc, const TKadroPrinter& printer, int code, TQueryReply& out) {
  return visor.AskQuery(dc, &printer, static_cast<int16_t>(code), out);
}

// The value text of one parameter (the answer starts as text 7891).
std::string ReadParameter(TSVisor& visor, PrinterEscapeChannel* dc, const TKadroPrinter& printer, const std::string& key) {
  if (!dc) return NotAvailable();
  const int code = TLabelPrinterBinding::GetPrintParamQueryId(key);
  if (code < 0) {
    if (QueryKeyIs(key, "NUMBER_OF_FRONT_PAGE_COLORS")) return std::to_string(AskPageColourCount(visor, dc, printer, 0));
    if (QueryKeyIs(key, "NUMBER_OF_BACK_PAGE_COLORS")) return std::to_string(AskPageColourCount(visor, dc, printer, 1));
    return LoadResString(Msg::PrintParameterNotKnown);
  }
  TQueryReply r;
  if (AskDriverQuery(visor, dc, printer, code, r) != 0) return NotAvailable();
  if ((code == 309 || code == 308) && r.Text.empty()) return NotAvailable();
  return std::to_string(r.Value);
}

// The list of a query in a mode: 0 the values, 1 the names, other every item.
std::string ReadParameterList(TSVisor& visor, PrinterEscapeChannel* dc, const TKadroPrinter& printer, int code, int mode) {
  TQueryReply r;
  const int failed = AskDriverQuery(visor, dc, printer, code, r);
  if (failed == 1) return Quoted(NotAvailable());
  if (failed == 2) return std::string();
  if (r.TextRoom == 0) return Quoted(NotAvailable());
  if (r.Kind != 1) return std::string();
  std::string out;
  size_t index = 0, start = 0;
  while (start < r.Text.size()) {
    size_t end = r.Text.find('|', start);
    if (end == std::string::npos) end = r.Text.size();
    const bool take = mode == 0 ? index % 2 == 0 : mode == 1 ? index % 2 == 1 : true;
    if (take) {
      if (!out.empty()) out += ',';
      out += Quoted(r.Text.substr(start, end - start));
    }
    ++index;
    start = end + 1;
  }
  return out;
}

std::string ReadStorageLocations(TSVisor& visor, PrinterEscapeChannel* dc, const TKadroPrinter& printer) {
  if (!dc) return std::string();
  std::vector<uint8_t> record(644, 0);
  PutU16(record, 0, 644);
  int16_t reply = 0;
  if (visor.SendEscapeForDevMode(dc, &printer, DF_StoreLocations, record.size(), record.data(), &reply) < 0 || reply != 1)
    return std::string();
  // Eight names of 64 bytes fit between byte 68 and the flags at 582; a larger count reads eight.
  const int count = std::clamp<int>(GetI16(record, 66), 0, TSVisor::MaxStoreLocations);
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (!(record[582 + static_cast<size_t>(i)] & 1)) continue;
    if (!out.empty()) out += ',';
    out += Quoted(kadro::platform::GetText(record, 68 + 64 * static_cast<size_t>(i), 64));
  }
  return out;
}

}  // namespace

int TLabelPrinterBinding::GetPrintParamQueryId(const std::string& key) {
  static const std::pair<const char*, int> keys[] = {
      {"PRINTSPEED", 309},     {"PRINTDARKNESS", 308},  {"PRINTDARKNESS1", 370}, {"PRINTDARKNESS2", 371},
      {"PRINTDARKNESS3", 372}, {"PRINTDARKNESS4", 373}, {"PRINTDARKNESS5", 383}, {"PRINTROTATION", 304}};
  for (const auto& [name, code] : keys)
    if (QueryKeyIs(key, name)) return code;
  return -1;
}

namespace {

// The printer of a query: a named printer other than the label's is selected from the installed
// list (TXOwl 1012 when it is not listed); otherwise a copy of the label's printer.
TQueryPrinter MakeQueryPrinter(TLabel& label, const std::string& name) {
  TQueryPrinter q;
  TKadroPrinter& own = label.GetPrinter();
  if (!name.empty() && name != own.GetDevice()) {
    q.Printer = std::make_unique<TKadroPrinter>();
    try {
      q.Printer->SetPrinterByName(name);
    } catch (const TXOwl& e) {
      // The client gets this text as the call's exception: the message, not its bare number,
      // and the name that was asked for.
      if (e.ResId() == 0) throw;
      throw TXOwl(LoadResString(e.ResId()) + "\nPrinterName=" + name, e.ResId());
    }
  } else {
    q.Printer = std::make_unique<TKadroPrinter>(own.GetInfo(), own.GetDevMode());
  }
  q.Usable = HasKadroDriverData(q.Printer->GetDevMode());
  q.Printer->SetKadroDriver(q.Usable);
  if (q.Usable) {
    // The companion reads the way of sending from the query's printer and goes back to its own.
    label.GetVisor().SetPrinter(q.Printer.get());
    label.GetVisor().SetPrinter(&own);
    q.DC = std::make_unique<TKadroPrintDC>(q.Printer->GetInfo(), q.Printer->GetDevMode());
    if (!q.DC->IsValid()) q.DC.reset();
  }
  return q;
}

}  // namespace

// --- printer and port --------------------------------------------------------------------------

std::string TLabelPrinterBinding::GetPrinterName() const { return label_.Printer.GetDevice(); }

void TLabelPrinterBinding::SetPrinterName(const std::string& name) {
  if (label_.Printer.IsPrinting()) {
    if (name != label_.Printer.GetDevice()) ReportError(label_.Window, Msg::PrinterCannotChangedWhilePrints);
    return;
  }
  SilentError.ErrorID = 0;
  SetPrinterByName(name);
}

std::string TLabelPrinterBinding::GetPrinterPort() const {
  const TLabelDocument* doc = AsLabelDocument(label_.Document);
  if (!doc) return std::string();
  if (const std::string text = doc->GetPortText(); !text.empty()) return text;
  const std::string listed = GetInstalledPrinterPort(label_.Printer.GetDevice());
  return listed.empty() ? label_.Printer.GetPort() : listed;
}

void TLabelPrinterBinding::SetPrinterPort(const std::string& port) {
  TLabelDocument* doc = AsLabelDocument(label_.Document);
  if (doc && !port.empty()) doc->SetPortText(port);
}

std::string TLabelPrinterBinding::GetPrintersList() const {
  std::string list;
  GetInstalledPrinterList(list);
  return list;
}

// --- print parameters --------------------------------------------------------------------------

std::string TLabelPrinterBinding::GetPrintParam(const std::string& name) {
  if (!label_.Visor.HasDriverData()) return std::string();
  TKadroPrintDC dc(label_.Printer.GetInfo(), label_.Printer.GetDevMode());
  return ReadParameter(label_.Visor, dc.Channel(), label_.Printer, name);
}

std::string TLabelPrinterBinding::GetPrintParamEx(const std::string& printerName, const std::string& name) {
  TQueryPrinter q = MakeQueryPrinter(label_, printerName);
  if (!q.Usable) return std::string();
  return ReadParameter(label_.Visor, q.Channel(), *q.Printer, name);
}

std::string TLabelPrinterBinding::GetPrintParamList(const std::string& printerName, const std::string& name, int mode) {
  TQueryPrinter q = MakeQueryPrinter(label_, printerName);
  if (!q.Usable) return Quoted(NotAvailable());
  const int code = GetPrintParamQueryId(name);
  if (code >= 0) return ReadParameterList(label_.Visor, q.Channel(), *q.Printer, code, mode);
  const bool front = QueryKeyIs(name, "FRONT_PAGE_COLOR_LIST");
  if (front || QueryKeyIs(name, "BACK_PAGE_COLOR_LIST")) {
    // The colours are asked only while the label has its own printer context.
    if (!label_.PrintDC) return std::string();
    return AskPageColourList(label_.Visor, q.Channel(), *q.Printer, front ? 0 : 1);
  }
  return Quoted(NotAvailable());
}

std::string TLabelPrinterBinding::QueryDriverListOf(const std::string& printerName, int query, int mode) {
  TQueryPrinter q = MakeQueryPrinter(label_, printerName);
  if (!q.Usable) return Quoted(NotAvailable());
  return ReadParameterList(label_.Visor, q.Channel(), *q.Printer, query, mode);
}

std::string TLabelPrinterBinding::GetPrinterSpeedUnit(const std::string& printerName) {
  TQueryPrinter q = MakeQueryPrinter(label_, printerName);
  if (!q.Usable) return std::string();
  TQueryReply r;
  if (AskDriverQuery(label_.Visor, q.Channel(), *q.Printer, 309, r) != 0) return std::string();
  return r.Unit;
}

bool TLabelPrinterBinding::AutoSetPrintParam(const std::string& name, const std::string& value) {
  if (QueryKeyIs(name, "PRINTROTATION")) {
    const long rotation = std::strtol(value.c_str(), nullptr, 10);
    if (rotation != 0 && rotation != 1) return false;
    label_.Visor.SetPrintRotation(&label_.Printer, static_cast<int>(rotation));
    return true;
  }
  SilentError.ErrorID = 0;
  const int id = SetPrintParam(name, value);
  if (id == 0) return true;
  if (!JobIgnoreErrors) ReportError(label_.Window, id);
  return false;
}

// --- storage locations, synchronized printing, store/recall -----------------------------------

std::string TLabelPrinterBinding::GetDownloadLocationsList() const {
  if (!label_.Printer.IsKadroDriver()) return std::string();
  std::string out;
  const int count = std::min(label_.Visor.GetStoreLocationCount(), TSVisor::MaxStoreLocations);
  for (int i = 0; i < count; ++i) {
    if (!(label_.Visor.GetStoreLocationFlags(i) & 1)) continue;
    if (!out.empty()) out += ',';
    out += Quoted(label_.Visor.GetStoreLocationName(i));
  }
  return out;
}

std::string TLabelPrinterBinding::GetDownloadLocationsListForPrinter(const std::string& printerName) {
  TQueryPrinter q = MakeQueryPrinter(label_, printerName);
  if (!q.Usable) return std::string();
  return ReadStorageLocations(label_.Visor, q.Channel(), *q.Printer);
}

bool TLabelPrinterBinding::GetSynchronizedPrinting() const { return label_.SynchronizedPrinting; }

bool TLabelPrinterBinding::GetIsStoreRecallSupported() const { return label_.Visor.HasStoreLocation(); }

bool TLabelPrinterBinding::GetIsStoreRecallPrintingAvailable() const {
  return GetIsStoreRecallSupported() && label_.UsesNoAdvancedFeatures();
}

int TLabelPrinterBinding::GetPrintType() const { return label_.CurrentStoreMode; }

void TLabelPrinterBinding::SetSynchronizedPrinting(bool on) {
  if (label_.Visor.IsSynchPrintSupported()) {
    label_.SynchronizedPrinting = on;
    return;
  }
  label_.SynchronizedPrinting = false;
  ReportError(label_.Window, Msg::PrinterDoesNotSupportSynchronized);
}

std::string TLabelPrinterBinding::GetReasonForUnavailableStoreRecall() const {
  std::string features;
  label_.ListUnsupportedFeatures(features);
  // The format is a translatable text: its first two "%s" take the list, every other "%"
  // sequence stays as written (a language file never reaches printf).
  const std::string format = LoadResString(Msg::StoreRecallCannotPrintLabel);
  std::string out;
  int filled = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && filled < 2) {
      out += features;
      ++filled;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

// --- the shared DEVMODE --------------------------------------------------------------------------

long TLabelPrinterBinding::GetDEVMODESize() {
  TLabelDocument* doc = AsLabelDocument(label_.Document);
  return doc ? doc->GetDevModeSize() : 0;
}

std::string TLabelPrinterBinding::OpenDEVMODE() {
  TLabelDocument* doc = AsLabelDocument(label_.Document);
  return doc ? doc->OpenSharedDevMode() : std::string();
}

bool TLabelPrinterBinding::UpdateDEVMODE() {
  TLabelDocument* doc = AsLabelDocument(label_.Document);
  return doc && doc->UpdateSharedDevMode();
}

bool TLabelPrinterBinding::CloseDEVMODE() {
  TLabelDocument* doc = AsLabelDocument(label_.Document);
  return doc && doc->CloseSharedDevMode();
}
