/*
 * Paints a vertical blend through GDI, spanned by two opposite corner vertices.
 */
#include "services/GradientFill.h"

void FillGradient(TDC& dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  if (top == 0xFFFFFFFF) top = RGB(255, 255, 255);
  TRIVERTEX v[2];
  v[0].x = rect.left - 1, v[0].y = rect.top - 1;
  // Vertex colours are 16 bits wide, so each 8-bit component moves to the high byte: 0xFF becomes
  // 0xFF00.
  v[0].Red = USHORT(GetRValue(top) << 8), v[0].Green = USHORT(GetGValue(top) << 8), v[0].Blue = USHORT(GetBValue(top) << 8);
  v[1].x = rect.right, v[1].y = rect.bottom;
  v[1].Red = USHORT(GetRValue(bottom) << 8), v[1].Green = USHORT(GetGValue(bottom) << 8), v[1].Blue = USHORT(GetBValue(bottom) << 8);
  GRADIENT_RECT r{0, 1};
  dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_V);
}
