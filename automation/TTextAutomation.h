// The automation faces of text objects: "IText" (plain text) and the three faces that extend it
// and add nothing ("IParagraph", "IRTFText", "ICurvedText"). Members that concern only some
// kinds answer neutral values on the others and ignore writes.
#pragma once

#include "platform/ole/TAutoClass.h"

extern TAutoClass* kadroTextClass;
extern TAutoClass* kadroParagraphClass;
extern TAutoClass* kadroRTFTextClass;
extern TAutoClass* kadroCurvedTextClass;

// Point sizes in tenths of a point that a client may set: they size fonts, bitmaps and the object.
inline constexpr int32_t kMaxClientPtSize = 20'000;
// The width scale in percent a client may set.
inline constexpr int32_t kMaxClientScaleFactor = 1'000;

struct TTextAutomation {
  static TAutoSymbol* TextTable();
  static TAutoSymbol* ParagraphTable();
  static TAutoSymbol* RTFTextTable();
  static TAutoSymbol* CurvedTextTable();
};
