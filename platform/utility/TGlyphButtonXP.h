// A flat push button that shows a small picture (a glyph bitmap of the module) in its middle,
// greyed while the button is disabled.
#pragma once

#include "platform/framework/TControl.h"

class TGlyphButtonXP : public TButton {
 public:
  TGlyphButtonXP(TWindow* parent, int id, unsigned glyphId, TModule* module = nullptr)
      : TButton(parent, id, std::string(), false, module), glyphId_(glyphId) {}
  const char* Kind() const override { return "OWNERBUTTON"; }
  unsigned GetGlyphId() const { return glyphId_; }
  void SetGlyph(unsigned glyphId);
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 private:
  unsigned glyphId_;
};
