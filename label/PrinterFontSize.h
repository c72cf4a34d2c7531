// A text that comes to a label from elsewhere (pasted, inserted from the clipboard, made from the
// default text object) keeps the size step it had on the printer it was made for. Once its font
// is bound to this label's printer, the step is chosen again from this printer's list.
#pragma once

#include "objects/ObjectKind.h"
#include "objects/TText.h"

inline void MatchPrinterFontSize(TObject& object) {
  if (object.Kind != KindText && object.Kind != KindParagraph) return;
  if (auto* text = dynamic_cast<TText*>(&object)) text->PrepareRendering(false);
}
