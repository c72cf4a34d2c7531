#include "automation/TAutomationPrintRoad.h"

#include "designwin/kadroClient.h"
#include "labelfile/kadroDocument.h"

void TAutomationPrintRoad::PrintWithOptions(kadroClient& client, int quantity, int skip, int copies, int sets,
                                            const char* outputFile, int mode, kadroDocument& doc,
                                            const std::string& jobLines) {
  // A quantity below 1 that is no keyword value returns at once without error.
  if (quantity < 1 && quantity != -1 && quantity != -2) return;
  client.PrintWithOptions(quantity, skip, copies, sets, outputFile, mode, &doc, jobLines);
}

void TAutomationPrintRoad::BeginPrintSession(kadroClient& client, const char* outputFile, int mode,
                                             kadroDocument& doc) {
  client.BeginPrintSession(outputFile, mode, &doc);
}

void TAutomationPrintRoad::SessionPrint(kadroClient& client, int quantity, int skip) {
  if (quantity < 1 && quantity != -1 && quantity != -2) return;
  client.SessionPrint(quantity, skip);
}

void TAutomationPrintRoad::EndPrintSession(kadroClient& client, int mode) { client.EndPrintSession(mode); }
