#include "objects/TText.h"

#include "objects/TObjectDefaults.h"

TText::TText(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindText; }

TText::TText(TLabel* label, uint32_t id, int32_t x, int32_t y) : TObject(label, id) {
  Kind = KindText;
  Rect = RECT{x, y, x + 100, y + 100};
}

std::string TText::GetDefaultsFileName() {
  const TObjectKindInfo* info = FindObjectKind(Kind);
  return info ? info->DefaultsFile : "";
}

HGLOBAL TText::GetDefaultsBlock(bool create) {
  return GetKindDefaultsBlock(Kind, create);
}

uint32_t TText::CheckVariableLink(int exportVariant) {
  const uint32_t answer = TObject::CheckVariableLink(exportVariant);
  if (answer != 0) return answer;
  // A GS1-128 function with fixed inputs is judged by the function engine; without it the text
  // answers as any linked text does.
  if (Variable != nullptr && !IsPrinterNative() && exportVariant == 4) return 1254;
  return 0;
}
