// Typing into the rich-edit control: the text is held as UTF-8 in the caption and edited in UTF-16
// units, as the characters arrive.
#include "platform/framework/TRichEdit.h"

#include <algorithm>

#include "platform/core/TextConv.h"
#include "platform/gdi/TDC.h"

DEFINE_RESPONSE_TABLE1(TRichEdit, TEdit)
  EV_MESSAGE(WM_CHAR, EvChar),
  EV_MESSAGE(EM_SETZOOM, EvSetZoom),
  EV_MESSAGE(EM_GETZOOM, EvGetZoom),
END_RESPONSE_TABLE;

TRichEdit::TRichEdit(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, TModule* module)
    : TEdit(parent, id, text, module) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style |= WS_BORDER;
}

void TRichEdit::SetSelection(int start, int end) {
  const int n = static_cast<int>(kadro::platform::Utf8ToUtf16(GetCaption()).size());
  if (end < 0) end = n;
  selStart_ = std::clamp(std::min(start, end), 0, n);
  selEnd_ = std::clamp(std::max(start, end), 0, n);
}

LRESULT TRichEdit::EvChar(WPARAM ch, LPARAM) {
  std::u16string text = kadro::platform::Utf8ToUtf16(GetCaption());
  SetSelection(selStart_, selEnd_);
  int from = selStart_;
  std::u16string typed;
  const auto unit = static_cast<char16_t>(ch);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    pendingHigh_ = unit;
    return 0;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (pendingHigh_ == 0) return 0;  // a lone second half is no character
    typed = {pendingHigh_, unit};
  } else if (unit == 8) {
    if (selStart_ == selEnd_) {
      if (selStart_ == 0) return 0;
      // A pair goes as a whole.
      const bool pair = selStart_ >= 2 && text[selStart_ - 1] >= 0xDC00 && text[selStart_ - 1] <= 0xDFFF &&
                        text[selStart_ - 2] >= 0xD800 && text[selStart_ - 2] <= 0xDBFF;
      from -= pair ? 2 : 1;
    }
  } else if (unit == '\r') {
    typed = u"\r\n";
  } else if (unit < 0x20 && unit != '\t') {
    pendingHigh_ = 0;
    return 0;  // other control characters are commands, not text
  } else {
    typed = std::u16string(1, unit);
  }
  pendingHigh_ = 0;
  text.replace(static_cast<size_t>(from), static_cast<size_t>(selEnd_ - from), typed);
  const std::string wanted = kadro::platform::Utf16ToUtf8(text);
  Type(wanted);
  // A validator that refused the text leaves text and selection as they were.
  if (GetCaption() == wanted) selStart_ = selEnd_ = from + static_cast<int>(typed.size());
  if (IsWindow()) Invalidate();
  return 0;
}

LRESULT TRichEdit::EvSetZoom(WPARAM numerator, LPARAM denominator) {
  const auto n = static_cast<long long>(numerator), d = static_cast<long long>(denominator);
  if (n == 0 && d == 0) {
    zoomNum_ = zoomDen_ = 0;
  } else {
    if (n <= 0 || d <= 0 || n * 64 < d || n > d * 64) return FALSE;
    zoomNum_ = static_cast<int>(n);
    zoomDen_ = static_cast<int>(d);
  }
  if (IsWindow()) Invalidate();
  return TRUE;
}

LRESULT TRichEdit::EvGetZoom(WPARAM numerator, LPARAM denominator) {
  if (numerator) *reinterpret_cast<int*>(numerator) = zoomNum_;
  if (denominator) *reinterpret_cast<int*>(denominator) = zoomDen_;
  return TRUE;
}

void TRichEdit::Paint(TDC& dc, bool, const RECT&) {
  // The lines of the text, one below the other, at the zoom's share of the window font's height.
  const int base = GetFontHeight() > 0 ? GetFontHeight() : 16;
  const int height = zoomDen_ > 0 ? std::max(1, base * zoomNum_ / zoomDen_) : base;
  const std::string& text = GetCaption();
  int y = 1;
  size_t from = 0;
  while (from <= text.size()) {
    size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::string line = text.substr(from, to - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    dc.TextOut(2, y, line);
    y += height;
    from = to + 1;
  }
}
