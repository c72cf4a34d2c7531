#include "rfid/TRFIDTag.h"

#include "label/TLabel.h"
#include "objects/TObject.h"

bool TRFIDTag::UpdateObjectsForPrinter(TKadroPrinter* printer) {
  bool changed = false;
  const bool capable = printer != nullptr && PrinterSupportsRfid;
  if (!capable && Owner != nullptr) {
    for (TObject* o : Owner->GetObjects()) {
      if (o->RfidRole == 450) {
        o->RfidRole = 100;
        changed = true;
      }
    }
  }
  RfidEnabled = capable;
  return changed;
}

uint32_t TRFIDTag::CheckExportSupport(int) const { return 0; }
