// The refusals of the barcode engine that blame the data a barcode was given rather than the
// printer or the barcode type: no data, data too long, characters the type cannot encode, a
// wrong length, a wrong check digit, bars the data push past the label's edge. A label keeps such
// a barcode; printing it fails.
#pragma once

// Bars the data push past the label's edge: printed, they would be cut off and unreadable.
constexpr long kBarsPastLabelEdge = 1602;

inline bool IsBarcodeDataError(long id) {
  return id == 1097 || id == 1098 || id == 1099 || id == 1100 || id == 1110 || id == kBarsPastLabelEdge;
}
