// Typing into the rich-edit control: the text is held as UTF-8 in the caption and edited in UTF-16
// units, as the characters arrive; beside it one format per unit.
#include "platform/framework/TRichEdit.h"

#include <algorithm>
#include <cstring>

#include "platform/core/TextConv.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"

DEFINE_RESPONSE_TABLE1(TRichEdit, TEdit)
  EV_MESSAGE(WM_CHAR, EvChar),
  EV_MESSAGE(EM_SETZOOM, EvSetZoom),
  EV_MESSAGE(EM_GETZOOM, EvGetZoom),
  EV_MESSAGE(EM_SETCHARFORMAT, EvSetCharFormat),
  EV_MESSAGE(EM_GETCHARFORMAT, EvGetCharFormat),
  EV_MESSAGE(EM_SETPARAFORMAT, EvSetParaFormat),
  EV_MESSAGE(EM_GETPARAFORMAT, EvGetParaFormat),
  EV_MESSAGE(EM_EXSETSEL, EvExSetSel),
  EV_MESSAGE(EM_EXGETSEL, EvExGetSel),
  EV_MESSAGE(EM_SETEVENTMASK, EvSetEventMask),
  EV_MESSAGE(EM_GETEVENTMASK, EvGetEventMask),
END_RESPONSE_TABLE;

namespace {

bool IsRichParagraphEnd(char16_t c) { return c == u'\n'; }

}  // namespace

TRichEdit::TRichEdit(TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, TModule* module)
    : TEdit(parent, id, text, module) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style |= WS_BORDER;
}

// Decodes the caption and brings formats_ to the same length, so a handler must call this before
// it indexes formats_ by text position.
std::u16string TRichEdit::Units() const {
  std::u16string text = kadro::platform::Utf8ToUtf16(GetCaption());
  SyncFormats(text.size());
  return text;
}

// A change of length made outside EvChar, such as a new caption, drops every unit's format back to
// default_; a replacement of equal length keeps the formats by position.
void TRichEdit::SyncFormats(size_t units) const {
  if (formats_.size() != units) formats_.assign(units, default_);
}

// Gives the format that text typed at index would take: that of the character before it, with the
// alignment of the paragraph it lands in. In "ab\r\ncd", index 4 steps back over the break to 'b'
// for face and size, then takes its alignment from 'c'. Index 0 uses the first unit's format, and
// an empty text uses default_.
TRichEdit::TCharFormat TRichEdit::FormatAt(int index) const {
  const std::u16string text = Units();
  if (index > 0 && static_cast<size_t>(index) <= text.size()) {
    // A line break is no text: the format goes on from the character before it.
    int at = index - 1;
    while (at > 0 && (text[static_cast<size_t>(at)] == u'\r' || text[static_cast<size_t>(at)] == u'\n')) --at;
    TCharFormat f = formats_[static_cast<size_t>(at)];
    // The paragraph's alignment is that of the one the index stands in.
    if (static_cast<size_t>(index) < text.size()) f.Alignment = formats_[static_cast<size_t>(index)].Alignment;
    return f;
  }
  if (!text.empty()) return formats_.front();
  return default_;
}

void TRichEdit::NotifySelection(int oldStart, int oldEnd) {
  // The caller passes the range from before its change and has already stored the new one. A real
  // move drops the waiting insertion format, which belonged to the old caret, whether or not
  // EN_SELCHANGE is sent.
  if (oldStart == selStart_ && oldEnd == selEnd_) return;
  insertion_.reset();
  if ((eventMask_ & ENM_SELCHANGE) != 0) Notify(EN_SELCHANGE);
}

void TRichEdit::SetSelection(int start, int end) {
  const int oldStart = selStart_, oldEnd = selEnd_;
  const int n = static_cast<int>(Units().size());
  // A negative end means the end of the text, so 0 and -1 select everything. A reversed range is
  // put in order below: 5 and 2 become 2 to 5.
  if (end < 0) end = n;
  selStart_ = std::clamp(std::min(start, end), 0, n);
  selEnd_ = std::clamp(std::max(start, end), 0, n);
  NotifySelection(oldStart, oldEnd);
}

// Builds the complete new text and a matching format list, hands the text to Type, and commits
// formats and caret only if the caption then equals it. A character outside the BMP arrives as two
// messages, its first half waiting in pendingHigh_ for the second.
LRESULT TRichEdit::EvChar(WPARAM ch, LPARAM) {
  std::u16string text = Units();
  const int oldStart = selStart_, oldEnd = selEnd_;
  const int n = static_cast<int>(text.size());
  selStart_ = std::clamp(std::min(oldStart, oldEnd), 0, n);
  selEnd_ = std::clamp(std::max(oldStart, oldEnd), 0, n);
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
    // With a selection, backspace deletes just that range: from stays at selStart_ and typed stays
    // empty.
    if (selStart_ == selEnd_) {
      if (selStart_ == 0) return 0;
      // A pair goes as a whole, and so does a line break.
      const bool pair = selStart_ >= 2 && ((text[selStart_ - 1] >= 0xDC00 && text[selStart_ - 1] <= 0xDFFF &&
                                            text[selStart_ - 2] >= 0xD800 && text[selStart_ - 2] <= 0xDBFF) ||
                                           (text[selStart_ - 1] == u'\n' && text[selStart_ - 2] == u'\r'));
      // Behind "ab\r\n" the caret is at 4, so from becomes 2 and both units of the break are
      // removed.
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
  // Typed text takes the waiting insertion format if one is set, otherwise the format of the
  // character before the selection.
  const TCharFormat format = insertion_ ? *insertion_ : FormatAt(selStart_);
  text.replace(static_cast<size_t>(from), static_cast<size_t>(selEnd_ - from), typed);
  const std::string wanted = kadro::platform::Utf16ToUtf8(text);
  // A copy, since formats_ must still match the old text if the change is refused. A call of Units
  // while Type runs would also reset formats_ on finding a new length.
  std::vector<TCharFormat> formats = formats_;
  formats.erase(formats.begin() + from, formats.begin() + selEnd_);
  formats.insert(formats.begin() + from, typed.size(), format);
  Type(wanted);
  // A validator that refused the text leaves text, formats and selection as they were.
  if (GetCaption() == wanted) {
    formats_ = std::move(formats);
    selStart_ = selEnd_ = from + static_cast<int>(typed.size());
    const std::optional<TCharFormat> keep = insertion_;
    NotifySelection(oldStart, oldEnd);
    // What was set for the typing goes on while typing goes on.
    insertion_ = keep;
  }
  if (IsWindow()) Invalidate();
  return 0;
}

// The zoom is a ratio, and 0 over 0 switches it off. Ratios from 1/64 to 64 are accepted, both
// included: 3 over 2 is stored as given and enlarges by half, while 65 over 1 is refused and
// leaves the old zoom in place.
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

namespace {

void ApplyCharFormat(TRichEdit::TCharFormat& f, const CHARFORMAT& cf) {
  // The length is bounded because a face name that fills the whole field has no terminating zero.
  if (cf.dwMask & CFM_FACE) f.Face = std::string(cf.szFaceName, strnlen(cf.szFaceName, LF_FACESIZE));
  if (cf.dwMask & CFM_CHARSET) {
    f.CharSet = cf.bCharSet;
    f.PitchAndFamily = cf.bPitchAndFamily;
  }
  if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.Twips = cf.yHeight;
  if (cf.dwMask & CFM_BOLD) f.Bold = (cf.dwEffects & CFE_BOLD) != 0;
  if (cf.dwMask & CFM_ITALIC) f.Italic = (cf.dwEffects & CFE_ITALIC) != 0;
  if (cf.dwMask & CFM_UNDERLINE) f.Underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
}

}  // namespace

// SCF_ALL changes the default, every unit and the waiting format. SCF_SELECTION changes the
// selected units, or at a bare caret only the waiting format. With neither flag only the default
// changes: existing units keep their look, and the new default shows once SyncFormats rebuilds the
// list.
LRESULT TRichEdit::EvSetCharFormat(WPARAM which, LPARAM format) {
  const auto* cf = reinterpret_cast<const CHARFORMAT*>(format);
  if (cf == nullptr || cf->cbSize != sizeof(CHARFORMAT)) return FALSE;
  const std::u16string text = Units();
  if (which & SCF_ALL) {
    ApplyCharFormat(default_, *cf);
    for (TCharFormat& f : formats_) ApplyCharFormat(f, *cf);
    if (insertion_) ApplyCharFormat(*insertion_, *cf);
  } else if (which & SCF_SELECTION) {
    if (selStart_ == selEnd_) {
      // At the caret the format waits for what is typed next.
      TCharFormat next = insertion_ ? *insertion_ : FormatAt(selStart_);
      ApplyCharFormat(next, *cf);
      insertion_ = next;
    } else {
      for (int i = selStart_; i < selEnd_ && static_cast<size_t>(i) < formats_.size(); ++i)
        ApplyCharFormat(formats_[static_cast<size_t>(i)], *cf);
    }
  } else {
    ApplyCharFormat(default_, *cf);
    // An empty control shows its default.
    if (text.empty()) insertion_.reset();
  }
  if (IsWindow()) Invalidate();
  return TRUE;
}

// Reports the attributes of the first unit in the asked range, with a mask bit kept only where all
// its units agree. For a selection half bold and half plain in one face, CFM_BOLD is cleared while
// CFM_FACE stays, so a caller must read dwEffects together with the mask.
LRESULT TRichEdit::EvGetCharFormat(WPARAM which, LPARAM format) {
  auto* cf = reinterpret_cast<CHARFORMAT*>(format);
  if (cf == nullptr || cf->cbSize != sizeof(CHARFORMAT)) return 0;
  Units();
  std::vector<TCharFormat> span;
  if ((which & SCF_SELECTION) == 0) {
    span.push_back(default_);
  } else if (selStart_ == selEnd_) {
    span.push_back(insertion_ ? *insertion_ : FormatAt(selStart_));
  } else {
    const std::u16string text = Units();
    for (int i = selStart_; i < selEnd_ && static_cast<size_t>(i) < formats_.size(); ++i)
      if (text[static_cast<size_t>(i)] != u'\r' && text[static_cast<size_t>(i)] != u'\n')
        span.push_back(formats_[static_cast<size_t>(i)]);
    // A selection of line breaks only: the format they carry on.
    if (span.empty()) span.push_back(FormatAt(selEnd_));
  }
  const TCharFormat& first = span.front();
  DWORD mask = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  for (const TCharFormat& f : span) {
    if (f.Face != first.Face) mask &= ~CFM_FACE;
    if (f.CharSet != first.CharSet) mask &= ~CFM_CHARSET;
    if (f.Twips != first.Twips) mask &= ~CFM_SIZE;
    if (f.Bold != first.Bold) mask &= ~CFM_BOLD;
    if (f.Italic != first.Italic) mask &= ~CFM_ITALIC;
    if (f.Underline != first.Underline) mask &= ~CFM_UNDERLINE;
  }
  cf->dwMask = mask;
  cf->dwEffects = (first.Bold ? CFE_BOLD : 0) | (first.Italic ? CFE_ITALIC : 0) | (first.Underline ? CFE_UNDERLINE : 0);
  cf->yHeight = first.Twips;
  cf->bCharSet = first.CharSet;
  cf->bPitchAndFamily = first.PitchAndFamily;
  std::memset(cf->szFaceName, 0, LF_FACESIZE);
  const std::string_view face = kadro::platform::CutUtf8(first.Face, LF_FACESIZE - 1);
  std::memcpy(cf->szFaceName, face.data(), face.size());
  return mask;
}

// Widens the range to whole paragraphs as a half-open [first, last) that includes the closing
// break. In "ab\r\ncd" a caret at 1 gives 0 to 4, a caret at 5 gives 4 to 6, and a selection from
// 0 to 4 stays as it is. A caret behind a final break gives an empty range.
void TRichEdit::ParagraphSpan(const std::u16string& text, int from, int to, int& first, int& last) const {
  first = std::clamp(from, 0, static_cast<int>(text.size()));
  while (first > 0 && !IsRichParagraphEnd(text[static_cast<size_t>(first - 1)])) --first;
  last = std::clamp(std::max(from, to), 0, static_cast<int>(text.size()));
  // A selection that ends right after a break does not reach into the next paragraph.
  if (to > from && last > 0 && IsRichParagraphEnd(text[static_cast<size_t>(last - 1)])) return;
  while (static_cast<size_t>(last) < text.size() && !IsRichParagraphEnd(text[static_cast<size_t>(last)])) ++last;
  if (static_cast<size_t>(last) < text.size()) ++last;  // the paragraph's own break
}

LRESULT TRichEdit::EvSetParaFormat(WPARAM, LPARAM format) {
  const auto* pf = reinterpret_cast<const PARAFORMAT*>(format);
  if (pf == nullptr || pf->cbSize != sizeof(PARAFORMAT)) return FALSE;
  if ((pf->dwMask & PFM_ALIGNMENT) == 0) return TRUE;
  if (pf->wAlignment != PFA_LEFT && pf->wAlignment != PFA_RIGHT && pf->wAlignment != PFA_CENTER) return FALSE;
  const std::u16string text = Units();
  int first = 0, last = 0;
  ParagraphSpan(text, selStart_, selEnd_, first, last);
  // Break units get the alignment too; FormatAt reads it from them when the caret stands in an
  // empty paragraph.
  for (int i = first; i < last; ++i) formats_[static_cast<size_t>(i)].Alignment = pf->wAlignment;
  // An empty last paragraph has no characters: what is typed there takes the alignment.
  if (static_cast<size_t>(last) == text.size()) {
    if (text.empty()) default_.Alignment = pf->wAlignment;
    // After "ab\r\n" the caret at 4 has no unit of its own, and FormatAt would answer with the
    // alignment of 'b', so the new one is kept in insertion_.
    TCharFormat next = insertion_ ? *insertion_ : FormatAt(selStart_);
    next.Alignment = pf->wAlignment;
    if (selStart_ == selEnd_) insertion_ = next;
  }
  if (IsWindow()) Invalidate();
  return TRUE;
}

LRESULT TRichEdit::EvGetParaFormat(WPARAM, LPARAM format) {
  auto* pf = reinterpret_cast<PARAFORMAT*>(format);
  if (pf == nullptr || pf->cbSize != sizeof(PARAFORMAT)) return 0;
  const std::u16string text = Units();
  int first = 0, last = 0;
  ParagraphSpan(text, selStart_, selEnd_, first, last);
  // With no units in the paragraph, the caret's format answers, and a waiting insertion format
  // overrides it below.
  WORD alignment = first < last ? formats_[static_cast<size_t>(first)].Alignment : FormatAt(selStart_).Alignment;
  if (selStart_ == selEnd_ && insertion_ && first == last) alignment = insertion_->Alignment;
  DWORD mask = PFM_ALIGNMENT;
  for (int i = first; i < last; ++i)
    if (formats_[static_cast<size_t>(i)].Alignment != alignment) mask = 0;
  pf->dwMask = mask;
  pf->wAlignment = alignment;
  return mask;
}

LRESULT TRichEdit::EvExSetSel(WPARAM, LPARAM range) {
  const auto* r = reinterpret_cast<const CHARRANGE*>(range);
  if (r == nullptr) return 0;
  SetSelection(static_cast<int>(r->cpMin), static_cast<int>(r->cpMax));
  // Answers the end actually set, after clamping and ordering, not the cpMax asked for.
  return selEnd_;
}

LRESULT TRichEdit::EvExGetSel(WPARAM, LPARAM range) {
  auto* r = reinterpret_cast<CHARRANGE*>(range);
  if (r != nullptr) {
    r->cpMin = selStart_;
    r->cpMax = selEnd_;
  }
  return 0;
}

LRESULT TRichEdit::EvSetEventMask(WPARAM, LPARAM mask) {
  const DWORD old = eventMask_;
  eventMask_ = static_cast<DWORD>(mask);
  return static_cast<LRESULT>(old);
}

LRESULT TRichEdit::EvGetEventMask(WPARAM, LPARAM) { return static_cast<LRESULT>(eventMask_); }

void TRichEdit::Paint(TDC& dc, bool, const RECT&) {
  // Each paragraph on lines of its own, broken at spaces to the control's width as the object
  // will break them (a word wider than the control where it must), its runs in their own faces
  // and sizes at the zoom's share, placed by the paragraph's alignment.
  const std::u16string text = Units();
  SyncFormats(text.size());
  const int width = Attr.W > 0 ? Attr.W : 0;
  // Text starts 2 pixels in and right-aligned text ends 2 short of the edge, hence 4. The minimum
  // of 1 keeps the room positive for a very narrow control.
  const int room = std::max(1, width - 4);
  auto scaled = [&](LONG twips) {
    // Twips to pixels at 96 per inch, then the zoom.
    long long px = twips * 96LL / 1440;
    // A size of 240 twips gives 16 pixels, and a zoom of 3 over 2 makes that 24.
    if (zoomDen_ > 0) px = px * zoomNum_ / zoomDen_;
    return static_cast<int>(std::max<long long>(px, 1));
  };
  auto fontOf = [&](const TCharFormat& f) {
    LOGFONT lf{};
    const std::string_view face = kadro::platform::CutUtf8(f.Face.empty() ? GetFontFace() : f.Face, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    lf.lfHeight = -scaled(f.Twips);
    lf.lfWeight = f.Bold ? 700 : 400;
    lf.lfItalic = f.Italic ? 255 : 0;
    lf.lfUnderline = f.Underline ? 255 : 0;
    lf.lfCharSet = f.CharSet;
    return lf;
  };
  struct Run {
    std::u16string units;
    TCharFormat format;
  };
  // The runs of one format in [a, b).
  auto runsOf = [&](size_t a, size_t b) {
    std::vector<Run> runs;
    for (size_t i = a; i < b; ++i) {
      if (runs.empty() || !(runs.back().format == formats_[i])) runs.push_back(Run{u"", formats_[i]});
      runs.back().units.push_back(text[i]);
    }
    return runs;
  };
  auto extentOf = [&](const Run& r) {
    dc.SelectObject(TFont(fontOf(r.format)));
    const SIZE s = dc.GetTextExtent(kadro::platform::Utf16ToUtf8(r.units));
    dc.RestoreFont();
    return s;
  };
  int y = 1;
  size_t from = 0;
  // The bound includes text.size(), so an empty text, or the empty paragraph after a final break,
  // still gets a line.
  while (from <= text.size()) {
    size_t to = text.find(u'\n', from);
    if (to == std::u16string::npos) to = text.size();
    size_t end = to;
    if (end > from && text[end - 1] == u'\r') --end;
    const TCharFormat lineFormat = from < text.size() && from < end ? formats_[from] : FormatAt(static_cast<int>(from));
    // Where the paragraph's lines break: each character's advance in its own font (a surrogate
    // pair counts as one), and a break after the last space that still fits.
    std::vector<size_t> breaks;
    {
      size_t lineStart = from, lastGap = 0;
      int used = 0, usedAtGap = 0;
      for (size_t i = from; i < end;) {
        const size_t n = (i + 1 < end && text[i] >= 0xD800 && text[i] < 0xDC00) ? 2 : 1;
        const int advance = static_cast<int>(extentOf(Run{text.substr(i, n), formats_[i]}).cx);
        // A space does not force a break, so blanks may hang past the edge. Requiring i >
        // lineStart puts at least one character on each line, even one wider than the room.
        if (used + advance > room && i > lineStart && text[i] != u' ') {
          const size_t at = lastGap > lineStart ? lastGap : i;
          breaks.push_back(at);
          // With a room of 50 and 10 per character, "ab cde" has used 50 after 'd'. Then 'e'
          // breaks the line at 3, and used becomes 50 - 30 = 20, the width of "cd" carried over to
          // the new line.
          used = at == i ? 0 : used - usedAtGap;
          lineStart = at;
          lastGap = 0;
        }
        used += advance;
        i += n;
        if (text[i - 1] == u' ') {
          lastGap = i;
          usedAtGap = used;
        }
      }
    }
    breaks.push_back(end);
    size_t a = from;
    for (size_t b : breaks) {
      const std::vector<Run> runs = runsOf(a, b);
      // Starting from the paragraph's own font size lets a line without runs still move y down.
      int lineWidth = 0, lineHeight = scaled(lineFormat.Twips);
      std::vector<SIZE> extents;
      for (const Run& r : runs) {
        const SIZE s = extentOf(r);
        extents.push_back(s);
        lineWidth += s.cx;
        lineHeight = std::max<int>(lineHeight, s.cy);
      }
      // With a width of 100 and a line of 40, centred text starts at 30 and right-aligned text at
      // 58; a line too wide for the control starts at 2.
      int x = 2;
      if (lineFormat.Alignment == PFA_CENTER) x = std::max(2, (width - lineWidth) / 2);
      if (lineFormat.Alignment == PFA_RIGHT) x = std::max(2, width - 2 - lineWidth);
      for (size_t k = 0; k < runs.size(); ++k) {
        dc.SelectObject(TFont(fontOf(runs[k].format)));
        dc.TextOut(x, y, kadro::platform::Utf16ToUtf8(runs[k].units));
        dc.RestoreFont();
        x += extents[k].cx;
      }
      y += lineHeight;
      a = b;
    }
    // Steps over the '\n'. In the last paragraph to equals text.size(), so from passes it and the
    // loop ends.
    from = to + 1;
  }
}
