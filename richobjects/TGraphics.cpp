#include "richobjects/TGraphics.h"

#include "objects/TObjectDefaults.h"

TGraphics::TGraphics(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindPicture; }

std::string TGraphics::GetDefaultsFileName() { return "DG.DOB"; }

HGLOBAL TGraphics::GetDefaultsBlock(bool create) {
  return GetKindDefaultsBlock(KindPicture, create);
}

// A picture takes its file name from a variable; the base check otherwise refuses the link.
uint32_t TGraphics::CheckVariableLink(int exportVariant) {
  if (Variable == nullptr || PrinterCounter) return 0;
  return LinkedVariableCheck(Variable, exportVariant);
}
