// The rich-edit control of the class framework: an edit whose text takes typed characters at its
// caret (WM_CHAR), replacing the selection, and which keeps the zoom its text is shown at.
#pragma once

#include <string>

#include "platform/framework/TControl.h"

inline constexpr UINT EM_GETZOOM = WM_USER + 224;
inline constexpr UINT EM_SETZOOM = WM_USER + 225;

class TRichEdit : public TEdit {
  DECLARE_RESPONSE_TABLE(TRichEdit);

 public:
  TRichEdit(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, TModule* module = nullptr);
  const char* Kind() const override { return "RICHEDIT"; }

  // The selection in UTF-16 units of the text; start = end is the caret. Out-of-range ends are
  // clamped; -1 as end means the end of the text.
  void SetSelection(int start, int end);
  int SelectionStart() const { return selStart_; }
  int SelectionEnd() const { return selEnd_; }
  // The zoom as a fraction; 0/0 is none (shown at its own size).
  int ZoomNumerator() const { return zoomNum_; }
  int ZoomDenominator() const { return zoomDen_; }

  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 protected:
  // A typed character: replaces the selection (backspace removes the selection or the unit before
  // the caret; a carriage return breaks the line); tells the parent EN_CHANGE.
  LRESULT EvChar(WPARAM ch, LPARAM flags);
  // EM_SETZOOM: numerator and denominator between 1/64 and 64, or 0/0; answers whether it took.
  LRESULT EvSetZoom(WPARAM numerator, LPARAM denominator);
  // EM_GETZOOM: the numerator and denominator through the two pointers.
  LRESULT EvGetZoom(WPARAM numerator, LPARAM denominator);

 private:
  int selStart_ = 0, selEnd_ = 0;
  int zoomNum_ = 0, zoomDen_ = 0;
  char16_t pendingHigh_ = 0;  // the first half of a surrogate pair waits for its second
};
