#include "automation/TAutomationPrintRoad.h"

#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/TXOwl.h"
#include "printrun/TPrintOptions.h"

#include <algorithm>

namespace {

[[noreturn]] void NoPrintRun() { throw TXOwl(32742); }

// Job options the print runs cannot take yet: a request that asks for one fails rather than
// printing without it.
bool AsksForJobOptions(const std::string& jobLines) {
  return jobLines.find("=YES") != std::string::npos || jobLines.find("WriteRFID=") != std::string::npos ||
         jobLines.find("StoreLocation=") != std::string::npos;
}

}  // namespace

void TAutomationPrintRoad::PrintWithOptions(kadroClient& client, int quantity, int skip, int copies, int sets,
                                            const char* outputFile, int mode, kadroDocument& doc,
                                            const std::string& jobLines) {
  // A quantity below 1 that is no keyword value returns at once without error.
  if (quantity < 1 && quantity != -1 && quantity != -2) return;
  TLabel* label = doc.GetLabel();
  // A fixed quantity prints in one job; unlimited and variable quantities, simulation and job
  // options wait for the print runs that take them.
  if (label == nullptr || quantity < 1 || mode != 1 || AsksForJobOptions(jobLines)) NoPrintRun();
  TPrintOptions options;
  InitPrintOptions(options);
  options.PrintToFile = false;
  options.nCopies = std::max(copies, 1);
  options.Quantity = quantity * options.nCopies;
  options.SkipLabels = std::max(skip, 0);
  options.NumberOfLabelSets = std::max(sets, 1);
  client.RunPrintJob(nullptr, label, &options, mode, outputFile, -1);
}

void TAutomationPrintRoad::BeginPrintSession(kadroClient&, const char*, int, kadroDocument&) { NoPrintRun(); }

void TAutomationPrintRoad::SessionPrint(kadroClient&, int quantity, int) {
  if (quantity < 1 && quantity != -1 && quantity != -2) return;
  NoPrintRun();
}

void TAutomationPrintRoad::EndPrintSession(kadroClient&, int) { NoPrintRun(); }
