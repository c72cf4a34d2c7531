// Changes a client makes to a barcode: each records the old object for undo, then lets the
// engine process the barcode again and repaints it.
#include "variables/TLabelCore.h"
#include "platform/barcode/TLabelBarServer.h"
#include "richobjects/TBarcode.h"

namespace {

// Sets one flag of the barcode. The undo record must come before the assignment, because it has to
// hold the old value. Invalidate runs on both sides of RecalcLayout, so that the area covered
// before and the area covered after are both repainted if the size changes.
void ChangeBarcodeFlag(TBarcode& b, bool& field, bool flag) {
  b.RecordUndo(false);
  b.Invalidate();
  field = flag;
  b.RecalcLayout();
  b.Invalidate();
}

}  // namespace

void TBarcode::SetPrintAsGraphics(bool flag) { ChangeBarcodeFlag(*this, Description.ForcePicture, flag); }
void TBarcode::SetQuietZone(bool flag) { ChangeBarcodeFlag(*this, Description.QuietZone, flag); }
void TBarcode::SetIncludeCD(bool flag) { ChangeBarcodeFlag(*this, Description.IncludeCD, flag); }
void TBarcode::SetAutoCDCalculation(bool flag) { ChangeBarcodeFlag(*this, Description.AutoCD, flag); }

void TBarcode::SetContentsMask(const std::string& mask) {
  if (!Description.MaskFlag || Description.TextPosition != 0) return;
  RecordUndo(false);
  Invalidate();
  Description.ContentsMask = mask;
  RecalcLayout();
  Invalidate();
}

// The undo record is made before the engine is asked. On a refusal the method returns before
// RecalcLayout, so the layout is not computed again.
int TBarcode::SetContentsFromClient(const std::u16string& value) {
  RecordUndo(false);
  Invalidate();
  if (!SetContents(TKadroContents(value), -1, -1)) return -1;
  RecalcLayout();
  Invalidate();
  return 0;
}

std::string TBarcode::GetProperty(const std::string& name) const {
  const TLabelBarServer* engine = Engine();
  return engine ? engine->GetBarcodeProperty(Description, name) : std::string();
}
