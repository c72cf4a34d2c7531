// The status bar of a decorated frame: one text line (the hint of the menu item under the
// cursor, or a message) and the font it is drawn in.
#pragma once

#include "platform/framework/TWindow.h"

class TStatusBar : public TWindow {
 public:
  explicit TStatusBar(TWindow* parent = nullptr, TModule* module = nullptr);
  void SetText(const std::string& text);
  const std::string& GetText() const { return GetCaption(); }
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  static constexpr int kHeight = 22;
};
