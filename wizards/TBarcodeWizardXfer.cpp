/*
 * Allocates the record's three text buffers where they are still missing, and unchecks the eight
 * data-source flags together.
 */
#include "wizards/TBarcodeWizardXfer.h"

void TBarcodeWizardXfer::CreateContents() {
  if (!Contents) Contents = std::make_unique<TKadroContents>();
  if (!Prefix) Prefix = std::make_unique<TKadroContents>();
  if (!Suffix) Suffix = std::make_unique<TKadroContents>();
}

void TBarcodeWizardXfer::ClearSources() {
  Counter = Prompted = Date = Time = Database = Linked = Rfid = Script = BF_UNCHECKED;
}
