// The status bar of the main frame, drawn in the dialog font.
#pragma once

#include "platform/framework/TStatusBar.h"

class TKadroStatusBar : public TStatusBar {
 public:
  TKadroStatusBar(TWindow* frame, const std::string& fontFace, int fontHeight, int fontWeight);
};
