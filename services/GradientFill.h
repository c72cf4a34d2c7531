// The two-colour gradient behind the program's panels.
#pragma once

#include "platform/gdi/TDC.h"

// A vertical two-colour gradient over the rectangle (a top colour of -1 means white).
void FillGradient(TDC& dc, const RECT& rect, COLORREF top, COLORREF bottom);
