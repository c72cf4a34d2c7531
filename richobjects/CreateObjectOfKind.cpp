/*
 * Turns a kind code into a newly allocated object of the matching class, handing label and id to
 * its constructor. A new kind needs its own case here, or its code yields null.
 */
#include "richobjects/CreateObjectOfKind.h"

#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TCurvedText.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"

TObject* CreateObjectOfKind(TLabelCore* label, uint32_t kind, uint32_t id) {
  switch (kind) {
    case KindPlain: return new TObject(label, id);
    case KindText: return new TText(label, id);
    case KindRectangle:
    case KindLine:
    case KindInverseBox:
    case KindEllipse: {
      auto* r = new TRectangle(label, id);
      // One class serves four kinds and its constructor is not told which, so the code is stored
      // here to tell the shapes apart.
      r->Kind = kind;
      return r;
    }
    case KindPicture: return new TGraphics(label, id);
    case KindBarcode: return new TBarcode(label, id);
    case KindOle: return new TOleObject(label, id);
    case KindParagraph: return new TParagraph(label, id);
    case KindRichText: return new TRTFText(label, id);
    case KindGroup: return new TGroup(label, id);
    case KindCurvedText: return new TCurvedText(label, id);
    default: return nullptr;
  }
}
