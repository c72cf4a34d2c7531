// The automation faces of label objects: "IObject" (every object), "IOleObject" (an embedded
// object: the object members and nothing more), "IRectangle" (the shapes) and "IObjectList"
// (the label's objects, each served under the face of its kind).
#pragma once

#include "platform/ole/TAutoClass.h"

class TObject;

extern TAutoClass* kadroObjectClass;
extern TAutoClass* kadroOleObjectClass;
extern TAutoClass* kadroRectangleClass;
extern TAutoClass* kadroObjectListClass;

// The largest distance a client may place or size an object by (100 m in label units): sums of
// such coordinates never overflow.
inline constexpr int32_t kMaxClientCoordinate = 10'000'000;

struct TObjectAutomation {
  static TAutoSymbol* ObjectTable();
  static TAutoSymbol* OleObjectTable();
  static TAutoSymbol* RectangleTable();
  static TAutoSymbol* ObjectListTable();
  // The object under the face of its kind, kept by the label (release mode 0); empty for none.
  static TAutoDescriptor Describe(TObject* object);
};
