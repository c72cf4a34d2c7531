#include "designwin/TKadroStatusBar.h"

TKadroStatusBar::TKadroStatusBar(TWindow* frame, const std::string& fontFace, int fontHeight, int fontWeight)
    : TStatusBar(frame) {
  SetWindowFont(fontFace, fontHeight, fontWeight, false);
}
