#include "objects/TOleObject.h"

#include "labelfile/TIO.h"

TOleObject::TOleObject(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindOle; }

void TOleObject::AttachPart(TOcPart* part) { Part = part; }

RECT TOleObject::GivePartRect() const {
  return RECT{Rect.left / 10, Rect.top / 10, Rect.right / 10, Rect.bottom / 10};
}

void TOleObject::Save(TIO& io, bool defaultsOnly) {
  TObject::Save(io, defaultsOnly);
  if (!defaultsOnly) io.WriteString(PartName);
}

void TOleObject::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TObject::Load(io, defaultsOnly, keepNames);
  if (!defaultsOnly) io.ReadString(PartName);
}
