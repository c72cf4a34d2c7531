// Changes a client makes to a text object: each records the old object for undo (save those the
// label's undo never restored: justification and the mask character), re-lays the text out and
// repaints it.
#include "variables/TLabelCore.h"
#include "objects/ObjectKind.h"
#include "objects/TText.h"
#include "printer/TSVisor.h"
#include "services/TextHelpers.h"

#include "platform/core/TextConv.h"

#include <cstring>


void TText::SetFontName(const std::string& name) {
  RecordUndo(false);
  Invalidate();
  // Cut on a character boundary: a face never ends in half a character.
  const std::string_view cut = kadro::platform::CutUtf8(name, sizeof(Font.lfFaceName) - 1);
  std::memset(Font.lfFaceName, 0, sizeof(Font.lfFaceName));
  std::memcpy(Font.lfFaceName, cut.data(), cut.size());
  // The next printer-font mapping starts from the new face and remembers it.
  CopyLogFont(ChosenFont, Font);
  ChosenFontKept = false;
  RecalcContents();
  RecalcSize();
  // The point size takes its place in the new font: a font of fixed sizes the nearest of its
  // size steps, so that the text prints at a size the printer has.
  PrepareRendering(false);
  NeedsLayout = true;
  RecalcLayout();
  Invalidate();
}

void TText::SetItalic(int32_t value) {
  RecordUndo(false);
  Invalidate();
  Font.lfItalic = static_cast<uint8_t>(value & 0xFF);
  RecalcLayout();
  Invalidate();
}

void TText::SetBold(bool flag) {
  RecordUndo(false);
  Invalidate();
  Font.lfWeight = flag ? 700 : 400;
  RecalcLayout();
  Invalidate();
}

void TText::SetInverse(bool flag) {
  RecordUndo(false);
  bInverse = flag;
  RecalcLayout();
  Invalidate();
}

void TText::SetMirror(bool flag) {
  RecordUndo(false);
  bMirror = flag;
  RecalcLayout();
  Invalidate();
}

void TText::SetPtSizeX(int32_t value) {
  RecordUndo(false);
  Invalidate();
  PtSizeX = value;
  RecalcSize();
  RecalcLayout();
  Invalidate();
}

void TText::SetPtSizeY(int32_t value) {
  RecordUndo(false);
  Invalidate();
  PtSizeY = value;
  RecalcSize();
  RecalcLayout();
  Invalidate();
}

void TText::SetSpacingX(int32_t value) {
  RecordUndo(false);
  Invalidate();
  SpacingX = value;
  RecalcLayout();
  Invalidate();
}

void TText::SetSpacingY(int32_t value) {
  RecordUndo(false);
  Invalidate();
  SpacingY = value;
  RecalcLayout();
  Invalidate();
}

bool TText::SupportsRTL() const {
  if (Label == nullptr) return false;
  return (Label->GetVisor().GetFontStyleWord() & 0xC00) == 0xC00;
}

void TText::SetRTL(bool flag) {
  if (!SupportsRTL()) return;
  RecordUndo(false);
  Invalidate();
  bRTL = flag;
  RecalcLayout();
  Invalidate();
}

void TText::SetStacked(bool flag) {
  RecordUndo(false);
  Invalidate();
  bStackedText = flag;
  RecalcLayout();
  Invalidate();
}

void TText::SetScaleFactor(int32_t value) {
  RecordUndo(false);
  Invalidate();
  ScaleFactor = value;
  ApplyScale = true;
  RecalcLayout();
  Invalidate();
}

void TText::SetCharSet(int32_t value) {
  RecordUndo(false);
  Invalidate();
  Font.lfCharSet = static_cast<uint8_t>(value & 0xFF);
  ApplyScale = true;
  RecalcLayout();
  Invalidate();
}

void TText::SetUnderlined(int32_t value) {
  RecordUndo(false);
  Invalidate();
  Font.lfUnderline = static_cast<uint8_t>(value & 0xFF);
  RecalcLayout();
  Invalidate();
}

void TText::SetStrikeOut(int32_t value) {
  RecordUndo(false);
  Invalidate();
  Font.lfStrikeOut = static_cast<uint8_t>(value & 0xFF);
  RecalcLayout();
  Invalidate();
}

void TText::SetContentsMask(const std::string& mask) {
  RecordUndo(false);
  Invalidate();
  ContentsMask = mask;
  RecalcLayout();
  Invalidate();
  if (Label != nullptr) Label->UpdateObjects();
}

void TText::SetMaskCharacter(const std::string& text) {
  MaskCharacter = text.empty() ? '\0' : text[0];
  RecalcLayout();
  Invalidate();
}

void TText::SetJustification(int32_t value) {
  Justification = value;
  RecalcLayout();
  Invalidate();
}

int TText::SetContentsFromClient(const std::u16string& text) {
  RecordUndo(false);
  Invalidate();
  if (!SetContents(TKadroContents(text), -1, -1)) return -1;
  // The larger text kinds keep a text that does not fit but flag it.
  if (Kind != KindText && Status == StatusWarning) return -1;
  RecalcLayout();
  if (Label != nullptr) Label->UpdateObjects();
  return 0;
}
