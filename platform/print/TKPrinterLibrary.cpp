/*
 * Records the resource module and marks the library as initialized.
 */
#include "platform/print/TKPrinterLibrary.h"

TKPrinterLibrary KPrinterLibrary;

void InitKPrinter(TModule* resourceModule) { KPrinterLibrary = {true, resourceModule}; }
