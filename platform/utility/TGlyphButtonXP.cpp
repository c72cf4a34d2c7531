/*
 * Paints a module bitmap, centred on the button's face, through a private copy. The loaded glyph
 * is shared and const, so recolouring happens pixel by pixel in the copy, which is then blitted
 * from a memory DC. Without a module or bitmap only the face is painted.
 */
#include "platform/utility/TGlyphButtonXP.h"

#include "platform/framework/SysColors.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"

void TGlyphButtonXP::SetGlyph(unsigned glyphId) {
  glyphId_ = glyphId;
  // Before the window exists there is nothing to repaint; the first Paint reads the new id.
  if (IsWindow()) Invalidate();
}

void TGlyphButtonXP::Paint(TDC& dc, bool, const RECT&) {
  const RECT client = GetClientRect();
  dc.FillRect(client, TBrush(GetSysColor(COLOR_BTNFACE)));
  TModule* module = GetModule();
  const std::shared_ptr<const TBitmap> glyph = module ? module->LoadBitmap(glyphId_) : nullptr;
  if (!glyph) return;
  // Glyphs are drawn on magenta: that colour is no ink, and the button's face shows through.
  constexpr COLORREF kTransparent = RGB(255, 0, 255);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  TBitmap copy(glyph->Width(), glyph->Height());
  for (int y = 0; y < glyph->Height(); ++y)
    for (int x = 0; x < glyph->Width(); ++x) {
      COLORREF c = glyph->GetPixel(x, y);
      // Only the exact colour matches; a near magenta is painted as ink. This test comes before
      // the greying, so the background stays the face colour on a disabled button.
      if (c == kTransparent) {
        copy.SetPixel(x, y, face);
        continue;
      }
      if (!IsWindowEnabled()) {
        // Disabled: the glyph in grey, light pixels kept light.
        const int grey = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        // Halving and adding 128 maps 0..255 to 128..255: black becomes 128 and white 128 + 127 =
        // 255, so the result fits a colour byte.
        const int shown = 128 + grey / 2;
        c = RGB(shown, shown, shown);
      }
      copy.SetPixel(x, y, c);
    }
  TMemoryDC memory(dc);
  memory.SelectObject(copy);
  const int x = (client.right - client.left - glyph->Width()) / 2, y = (client.bottom - client.top - glyph->Height()) / 2;
  dc.BitBlt(x, y, glyph->Width(), glyph->Height(), memory, 0, 0, SRCCOPY);
  // Takes the copy out of the memory DC before either is destroyed, since GDI does not delete a
  // bitmap that is still selected.
  memory.RestoreBitmap();
}
