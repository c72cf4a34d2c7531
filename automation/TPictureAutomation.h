// The automation faces of pictures ("IGraphics") and barcodes ("IBarcode"); both extend IObject.
#pragma once

#include "platform/ole/TAutoClass.h"

extern TAutoClass* kadroGraphicsClass;

struct TPictureAutomation {
  static TAutoSymbol* GraphicsTable();
};

extern TAutoClass* kadroBarcodeClass;

struct TBarcodeAutomation {
  static TAutoSymbol* BarcodeTable();
};
