/*
 * Resets the record, then applies two preference bits: 2 means close only.
 */
#include "services/TPrintOptions.h"

#include "services/TDeskTop.h"

void InitPrintOptions(TPrintOptions& options) {
  options = TPrintOptions();
  options.PrintToFile = (DeskTop.QuickPrintBits & 1) != 0;
  options.CloseAfterPrint = (DeskTop.QuickPrintBits & 2) != 0;
}
