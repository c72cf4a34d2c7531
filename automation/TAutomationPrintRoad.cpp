#include "automation/TAutomationPrintRoad.h"

#include "platform/framework/TXOwl.h"

namespace {

[[noreturn]] void NoPrintRun() { throw TXOwl(32742); }

}  // namespace

void TAutomationPrintRoad::PrintWithOptions(kadroClient&, int quantity, int, int, int, const char*, int, kadroDocument&,
                                            const std::string&) {
  // A quantity below 1 that is no keyword value returns at once without error.
  if (quantity < 1 && quantity != -1 && quantity != -2) return;
  NoPrintRun();
}

void TAutomationPrintRoad::BeginPrintSession(kadroClient&, const char*, int, kadroDocument&) { NoPrintRun(); }

void TAutomationPrintRoad::SessionPrint(kadroClient&, int quantity, int) {
  if (quantity < 1 && quantity != -1 && quantity != -2) return;
  NoPrintRun();
}

void TAutomationPrintRoad::EndPrintSession(kadroClient&, int) { NoPrintRun(); }
