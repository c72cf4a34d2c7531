/*
 * Scales go to the barcode engine and axis sizes come back, copied field by field with no unit
 * conversion.
 */
#include "app/BarcodeScale.h"

TBarScale ToBarScale(const TXY& scale) {
  return TBarScale{scale.zoom, scale.ppmX, scale.ppmY, scale.dpiX, scale.dpiY};
}

void CopyAxis(const TBarAxisData& from, TAxisData& to) {
  to.step = from.Step;
  to.extent = from.Extent;
  to.offset1 = from.Offset1;
  to.offset2 = from.Offset2;
  to.SetArray(from.Multipliers.data(), static_cast<int>(from.Multipliers.size()));
}
