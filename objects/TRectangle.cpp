#include "objects/TRectangle.h"

#include "objects/TObjectDefaults.h"

TRectangle::TRectangle(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindRectangle; }

TRectangle::TRectangle(TLabel* label, uint32_t id, int32_t x, int32_t y, int32_t width,
                       int32_t height, bool line, bool inverse, bool ellipse)
    : TObject(label, id, x, y, width, height) {
  Kind = line ? KindLine : inverse ? KindInverseBox : ellipse ? KindEllipse : KindRectangle;
}

std::string TRectangle::GetDefaultsFileName() {
  switch (Kind) {
    case KindRectangle: case KindLine: case KindInverseBox: case KindEllipse:
      return FindObjectKind(Kind)->DefaultsFile;
    default:
      return {};
  }
}

HGLOBAL TRectangle::GetDefaultsBlock(bool create) {
  switch (Kind) {
    case KindRectangle: case KindLine: case KindInverseBox: case KindEllipse:
      return GetKindDefaultsBlock(Kind, create);
    default:
      return 0;
  }
}
