/*
 * Hands the print requests of an automation document to the program's one print runner; a single
 * print and a session share the same test for quantities that ask for nothing.
 */
#include "automation/TAutomationPrintRoad.h"

#include "labelfile/kadroDocument.h"
#include "printrun/TPrintRunner.h"

namespace {

// A quantity below 1 that is no keyword value asks for nothing: the request returns at once
// without error.
bool AsksForLabels(int quantity) { return quantity >= 1 || quantity == -1 || quantity == -2; }

}  // namespace

void TAutomationPrintRoad::PrintWithOptions(int quantity, int skip, int copies, int sets, const char* outputFile,
                                            int mode, kadroDocument& doc, const std::string& jobLines) {
  // With quantity 0 or -3 the runner is never reached, and mode and outputFile go unread.
  if (!AsksForLabels(quantity)) return;
  TPrintRunner::Program().PrintWithOptions(quantity, skip, copies, sets, outputFile, mode, &doc, jobLines);
}

// The document is named only here, so this call comes before SessionPrint and EndPrintSession.
void TAutomationPrintRoad::BeginPrintSession(const char* outputFile, int mode, kadroDocument& doc) {
  TPrintRunner::Program().BeginSession(outputFile, mode, &doc);
}

void TAutomationPrintRoad::SessionPrint(int quantity, int skip) {
  if (!AsksForLabels(quantity)) return;
  TPrintRunner::Program().SessionPrint(quantity, skip);
}

void TAutomationPrintRoad::EndPrintSession() { TPrintRunner::Program().EndSession(); }
