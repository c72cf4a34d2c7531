// The transfer record of the barcode wizard: the shared source pages' fields and the name of
// the barcode type. The prompt page's currency input is the text wizard's alone: the barcode
// record has no field for it.
#pragma once

#include <string>

#include "wizards/TSourcePagesXfer.h"

struct TBarcodeWizardXfer : TSourcePagesXfer {
  std::string TypeName;                      // 112
};
