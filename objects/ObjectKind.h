// Kind codes of label objects. The code is written first in every object record and also names
// the kind under which an object prints (303 for anything printed as a bitmap; 314 and 315 for
// lines and inverse boxes printed in a separate pass).
#pragma once

#include <cstdint>
#include <string>

enum ObjectKind : uint32_t {
  KindPlain = 300,
  KindText = 301,
  KindRectangle = 302,
  KindPicture = 303,
  KindBarcode = 304,
  KindLine = 305,
  KindInverseBox = 306,
  KindOle = 307,
  KindPictureAlias = 308,  // no class: a picture the printer keeps; shares the picture's default name
  KindParagraph = 309,
  KindRichText = 312,
  KindEllipse = 313,
  KindLinePass = 314,        // print kind of a line printed in a separate pass
  KindInverseBoxPass = 315,  // print kind of an inverse box printed in a separate pass
  KindTextLike = 316,        // no class; admitted with the text kinds for variable links
  KindGroup = 319,
  KindCurvedText = 320,
};

// One row of the kind table: the class that builds an object of the kind, its default-object
// file and its defaults block (index into the blocks, -1 when the kind has none).
struct TObjectKindInfo {
  uint32_t Kind;
  const char* ClassName;
  const char* DefaultsFile;  // "" when the kind has no defaults
  int BlockIndex;            // -1 when the kind has no defaults block
  int BlockSize;             // bytes of the defaults block (0 when none)
  unsigned NameTextId;       // language text of the default name base; 0: empty base
};

// Every kind with a class, in code order.
const TObjectKindInfo* ObjectKindTable(int* count);
// The row of a kind, or null for a code without a class.
const TObjectKindInfo* FindObjectKind(uint32_t kind);
// The language text id of the default name base of a kind (308 shares the picture's); 0 none.
unsigned DefaultNameTextId(uint32_t kind);
