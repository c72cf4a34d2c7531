#include "objects/TOleObject.h"

TOleObject::TOleObject(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindOle; }

void TOleObject::AttachPart(TOcPart* part) { Part = part; }

RECT TOleObject::GivePartRect() const {
  return RECT{Rect.left / 10, Rect.top / 10, Rect.right / 10, Rect.bottom / 10};
}
