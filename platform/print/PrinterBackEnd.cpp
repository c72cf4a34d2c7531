/*
 * Maps a driver name to the back end that answers for its printers, with the plain one as
 * fallback. One mutex guards lookup and registration.
 */
#include "platform/print/PrinterBackEnd.h"

#include "platform/print/PlainPrinterBackEnd.h"
#include "platform/print/labeldriver/LabelPrinterBackEnd.h"

#include <map>
#include <mutex>

namespace kadro::platform {

namespace {

struct BackEndRegistry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<PrinterBackEnd>, std::less<>> byDriver;
  PlainPrinterBackEnd plain;

  BackEndRegistry() { byDriver.emplace(LabelDriverName, std::make_unique<LabelPrinterBackEnd>()); }
};

BackEndRegistry& Registry() {
  // Built on first use, so registration works even during static initialisation.
  static BackEndRegistry registry;
  return registry;
}

}  // namespace

const PrinterBackEnd& PrinterBackEndFor(const PrinterInfo& printer) {
  BackEndRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.lock);
  const auto found = r.byDriver.find(printer.Driver);
  // The reference outlives the lock: replacing or erasing that entry destroys the back end it
  // points to.
  return found != r.byDriver.end() ? *found->second : r.plain;
}

void RegisterPrinterBackEnd(const std::string& driverName, std::unique_ptr<PrinterBackEnd> backEnd) {
  BackEndRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.lock);
  // A null back end removes the entry, and its printers then get the plain one.
  if (backEnd) r.byDriver[driverName] = std::move(backEnd);
  else r.byDriver.erase(driverName);
}

}  // namespace kadro::platform
