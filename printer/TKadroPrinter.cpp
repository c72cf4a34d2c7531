#include "printer/TKadroPrinter.h"

long TKadroPrinter::QueryExtent(bool maximum, long& x, long& y) const {
  x = maximum ? MaxExtentX : MinExtentX;
  y = maximum ? MaxExtentY : MinExtentY;
  return maximum ? MaxExtentAnswer : MinExtentAnswer;
}

bool TKadroPrinter::QueryMakerExtent(bool, long&, long&) const { return false; }

void TKadroPrinter::SetPaperSize(long width, long length) {
  PaperWidth = width;
  PaperLength = length;
}
