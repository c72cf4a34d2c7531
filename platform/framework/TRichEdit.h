// The rich-edit control of the class framework: an edit whose text takes typed characters at its
// caret (WM_CHAR), replacing the selection, and which keeps the zoom its text is shown at. Every
// character carries its own format (face, character set, size, bold, italic, underline) and every
// paragraph its alignment; the caller reads and sets them over the selection with the control's
// character- and paragraph-format messages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/LogFont.h"
#include "platform/framework/TControl.h"

inline constexpr UINT EM_EXGETSEL = WM_USER + 52;
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
inline constexpr UINT EM_GETZOOM = WM_USER + 224;
inline constexpr UINT EM_SETZOOM = WM_USER + 225;

// The selection changed (to the parent, in the high word of WM_COMMAND's wParam) while the event
// mask holds ENM_SELCHANGE.
inline constexpr UINT EN_SELCHANGE = 0x0702;
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_SELCHANGE = 0x00080000;

// Which text a character format message works on.
inline constexpr WPARAM SCF_DEFAULT = 0x0000;
inline constexpr WPARAM SCF_SELECTION = 0x0001;
inline constexpr WPARAM SCF_ALL = 0x0004;

// Members of a character format that count (set), or that are the same over the whole selection
// (read); the effects hold the on/off state of the styles the mask names.
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFE_BOLD = 0x00000001;
inline constexpr DWORD CFE_ITALIC = 0x00000002;
inline constexpr DWORD CFE_UNDERLINE = 0x00000004;

struct CHARFORMAT {
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[LF_FACESIZE] = {};
};

inline constexpr DWORD PFM_ALIGNMENT = 0x00000008;
inline constexpr WORD PFA_LEFT = 1;
inline constexpr WORD PFA_RIGHT = 2;
inline constexpr WORD PFA_CENTER = 3;

struct PARAFORMAT {
  UINT cbSize = sizeof(PARAFORMAT);
  DWORD dwMask = 0;
  WORD wNumbering = 0;
  WORD wReserved = 0;
  LONG dxStartIndent = 0;
  LONG dxRightIndent = 0;
  LONG dxOffset = 0;
  WORD wAlignment = 0;
  SHORT cTabCount = 0;
  LONG rgxTabs[32] = {};
};

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

class TRichEdit : public TEdit {
  DECLARE_RESPONSE_TABLE(TRichEdit);

 public:
  // The format of one character, and the alignment of the paragraph it stands in.
  struct TCharFormat {
    std::string Face;  // empty: the window's font
    BYTE CharSet = 1;  // DEFAULT_CHARSET
    BYTE PitchAndFamily = 0;
    LONG Twips = 200;
    bool Bold = false, Italic = false, Underline = false;
    WORD Alignment = PFA_LEFT;
    bool operator==(const TCharFormat&) const = default;
  };

  TRichEdit(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, TModule* module = nullptr);
  const char* Kind() const override { return "RICHEDIT"; }

  // The selection in UTF-16 units of the text; start = end is the caret. Out-of-range ends are
  // clamped; -1 as end means the end of the text. A change tells the parent EN_SELCHANGE when the
  // event mask asks for it.
  void SetSelection(int start, int end);
  int SelectionStart() const { return selStart_; }
  int SelectionEnd() const { return selEnd_; }
  // The zoom as a fraction; 0/0 is none (shown at its own size).
  int ZoomNumerator() const { return zoomNum_; }
  int ZoomDenominator() const { return zoomDen_; }
  // The format of the character at index (the format new text takes when index is the end).
  TCharFormat FormatAt(int index) const;

  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 protected:
  // A typed character: replaces the selection (backspace removes the selection or the unit before
  // the caret; a carriage return breaks the line); tells the parent EN_CHANGE.
  LRESULT EvChar(WPARAM ch, LPARAM flags);
  // EM_SETZOOM: numerator and denominator between 1/64 and 64, or 0/0; answers whether it took.
  LRESULT EvSetZoom(WPARAM numerator, LPARAM denominator);
  // EM_GETZOOM: the numerator and denominator through the two pointers.
  LRESULT EvGetZoom(WPARAM numerator, LPARAM denominator);
  // EM_SETCHARFORMAT (SCF_ flags, CHARFORMAT*): the members the mask names, on the selection (at
  // a caret: on what is typed next), on all text, or on the default; answers whether it took.
  LRESULT EvSetCharFormat(WPARAM which, LPARAM format);
  // EM_GETCHARFORMAT (SCF_SELECTION or SCF_DEFAULT, CHARFORMAT*): the format, its mask naming the
  // members that are the same over the whole selection; answers the mask.
  LRESULT EvGetCharFormat(WPARAM which, LPARAM format);
  // EM_SETPARAFORMAT / EM_GETPARAFORMAT (0, PARAFORMAT*): the alignment of the paragraphs the
  // selection touches; reading leaves PFM_ALIGNMENT out of the mask when they differ.
  LRESULT EvSetParaFormat(WPARAM, LPARAM format);
  LRESULT EvGetParaFormat(WPARAM, LPARAM format);
  LRESULT EvExSetSel(WPARAM, LPARAM range);
  LRESULT EvExGetSel(WPARAM, LPARAM range);
  LRESULT EvSetEventMask(WPARAM, LPARAM mask);
  LRESULT EvGetEventMask(WPARAM, LPARAM);

 private:
  // The text in UTF-16 units, with one format per unit (a text set from outside starts over in
  // the default format).
  std::u16string Units() const;
  void SyncFormats(size_t units) const;
  // The first and one-past-last unit of the paragraphs that [from, to) touches.
  void ParagraphSpan(const std::u16string& text, int from, int to, int& first, int& last) const;
  void NotifySelection(int oldStart, int oldEnd);

  int selStart_ = 0, selEnd_ = 0;
  int zoomNum_ = 0, zoomDen_ = 0;
  char16_t pendingHigh_ = 0;  // the first half of a surrogate pair waits for its second
  DWORD eventMask_ = 0;
  mutable std::vector<TCharFormat> formats_;
  TCharFormat default_;
  // What the next typed character takes after a format was set at the caret.
  std::optional<TCharFormat> insertion_;
};
