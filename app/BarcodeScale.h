// The label's scale and axis records as the barcode engine takes and gives them: the engine
// keeps records of the same fields so that it needs nothing of the label's own code.
#pragma once

#include "services/UnitScaling.h"
#include "platform/barcode/TLabelBarServer.h"

TBarScale ToBarScale(const TXY& scale);
// Copies the allowed sizes of one axis into an object's axis record (its direction stays).
void CopyAxis(const TBarAxisData& from, TAxisData& to);
