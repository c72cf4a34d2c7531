/*
 * Holds the program's single set of printer dialog hooks, empty until installed; installing
 * replaces the whole set.
 */
#include "printer/PrinterDialogHooks.h"

namespace {

TPrinterDialogHooks& Installed() {
  static TPrinterDialogHooks hooks;
  return hooks;
}

}  // namespace

void SetPrinterDialogHooks(TPrinterDialogHooks hooks) { Installed() = std::move(hooks); }
const TPrinterDialogHooks& PrinterDialogHooks() { return Installed(); }
