#include "rfid/TRFIDTag.h"

#include "label/TLabel.h"
#include "labelfile/TIO.h"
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

namespace {
constexpr int kTagStream = 30;
}

void TRFIDTag::Save(TIO& io) {
  io.WriteSubStream(kTagStream, [&] { io.WriteInt(TagType); });
}

void TRFIDTag::Load(TIO& io) {
  // A file without the tag's stream has no tag; any other failure is the caller's.
  TagType = -1;
  if (!io.IsStreamPresent(kTagStream)) return;
  io.SetCurrentStream(kTagStream);
  try {
    int type = -1;
    io.ReadInt(type);
    TagType = type < -1 ? -1 : type;
  } catch (...) {
    io.ResetCurrentStream();
    throw;
  }
  io.ResetCurrentStream();
}
