#include "printer/TKadroPrintDC.h"

TKadroPrintDC::TKadroPrintDC(const kadro::platform::PrinterInfo& printer, const DEVMODE& devMode)
    : channel_(kadro::platform::CreatePrinterChannel(printer, devMode, &error_)) {}
