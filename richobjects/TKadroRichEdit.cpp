// The off-screen rich-edit control and the two searches that run on it: best fit, which rewrites
// the RTF's \fs sizes, and variable height, which resizes the box.
#include "richobjects/TKadroRichEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include "variables/TLabelCore.h"
#include "platform/core/TextConv.h"
#include "platform/utility/DeviceScale.h"
#include "richobjects/TRTFText.h"

using kadro::platform::FindControlWord;
using kadro::platform::HasRealSizeWord;
using kadro::platform::RichRun;

DEFINE_RESPONSE_TABLE1(TKadroRichEdit, TRichEdit)
  EV_MESSAGE(WM_CHAR, EvChar),
END_RESPONSE_TABLE;

TKadroRichEdit::TKadroRichEdit(TWindow* parent, TRTFText* owner, TDC* reference, int width, int height)
    : TRichEdit(parent, ControlId, std::string(), 0, 0, std::max(width, 1), std::max(height, 1)),
      Owner(owner),
      ReferenceDC(reference),
      Width(std::max(width, 1)),
      Height(std::max(height, 1)) {
  ModifyStyle(WS_BORDER | WS_VISIBLE, 0);
}

bool TKadroRichEdit::Create() {
  TRichEdit::Create();
  return true;
}

LRESULT TKadroRichEdit::EvChar(WPARAM ch, LPARAM flags) {
  if ((ch == 'I' || ch == '\t') && kadro::platform::GetKeyState(VK_CONTROL) < 0) return 0;
  return TRichEdit::EvChar(ch, flags);
}

void TKadroRichEdit::FitToView() {
  if (Owner == nullptr || Owner->Label == nullptr) return;
  TLabelCore& label = *Owner->Label;
  ShowWindow(SW_HIDE);
  const TXY& scale = label.CurrentScale ? *label.CurrentScale : label.ScreenScale;
  const POINT origin = label.GetOrigin();
  RECT r = ToDeviceRect(scale, Owner->Rect);
  r.left -= origin.x;
  r.right -= origin.x;
  r.top -= origin.y;
  r.bottom -= origin.y;
  SetWindowPos(0, r, SWP_NOZORDER);
  SendMessage(EM_SETZOOM, static_cast<WPARAM>(label.Zoom), 100);
  ShowWindow(SW_SHOW);
}

void TKadroRichEdit::SetRTF(const std::string& text) {
  ContentsRTF = text;
  if (HasRealSizeWord(text)) {
    InputMode = 2;
    Document = kadro::platform::ReadRtf(text);
  } else {
    InputMode = 1;
    // Plain text shows in the colour picked for the whole object, if one was.
    if (Owner != nullptr && Owner->ColorChanged) PlainFormat.color = Owner->TextColor;
    Document = kadro::platform::PlainTextDocument(kadro::platform::Utf8ToUtf16(text), PlainFormat);
  }
}

void TKadroRichEdit::CreateMetafile(bool transparent) {
  (void)transparent;  // the recorded picture never paints a background
  if (InputMode == 1 && Owner != nullptr) {
    // Plain text takes the object's face and styles, and its size unless best fit chooses one.
    const LOGFONT& f = Owner->Font;
    PlainFormat.face = f.lfFaceName[0] ? std::string(f.lfFaceName) : PlainFormat.face;
    if (!Owner->BestFit) PlainFormat.halfPoints = std::max<int>(1, std::abs(static_cast<int>(f.lfHeight)) / 10);
    PlainFormat.bold = f.lfWeight == 700;
    PlainFormat.italic = f.lfItalic != 0;
    PlainFormat.underline = f.lfUnderline != 0;
    Document.ForEachRun([&](RichRun& r) {
      r.face = PlainFormat.face;
      r.halfPoints = PlainFormat.halfPoints;
      r.bold = PlainFormat.bold;
      r.italic = PlainFormat.italic;
      r.underline = PlainFormat.underline;
    });
    ContentsRTF = kadro::platform::WriteRtf(Document);
    Document = kadro::platform::ReadRtf(ContentsRTF);
  }
  if (Owner != nullptr) {
    bool oneFace = true, oneSize = true, oneBold = true, oneItalic = true, oneUnderline = true, oneAlign = true;
    const RichRun* first = nullptr;
    const kadro::platform::RichParagraph* firstParagraph = nullptr;
    for (const auto& p : Document.paragraphs) {
      if (firstParagraph == nullptr) firstParagraph = &p;
      oneAlign &= p.align == firstParagraph->align;
      for (const auto& r : p.runs) {
        if (first == nullptr) first = &r;
        oneFace &= r.face == first->face;
        oneSize &= r.halfPoints == first->halfPoints;
        oneBold &= r.bold == first->bold;
        oneItalic &= r.italic == first->italic;
        oneUnderline &= r.underline == first->underline;
      }
    }
    // Plain text takes the object's own face and styles throughout.
    const bool plain = InputMode == 1;
    Owner->UniformFace = oneFace || plain;
    Owner->UniformSize = oneSize || plain;
    Owner->UniformBold = oneBold || plain;
    Owner->UniformItalic = oneItalic || plain;
    Owner->UniformUnderline = oneUnderline || plain;
    Owner->UniformAlignment = oneAlign || plain;
    // The toolbar shows the size of text in one size: tenths of a point.
    if (Owner->UniformSize && first != nullptr) Owner->PtSizeY = first->halfPoints * 5;
    // And the style of text in one style: the runs' own, as the object's font tells it.
    if (!plain && first != nullptr) {
      if (oneBold) Owner->Font.lfWeight = first->bold ? 700 : 400;
      if (oneItalic) Owner->Font.lfItalic = first->italic ? 1 : 0;
      if (oneUnderline) Owner->Font.lfUnderline = first->underline ? 1 : 0;
    }
  }
  kadro::platform::RichTextLayout layout(Document, *ReferenceDC, Width, Height);
  FitCount = layout.FitCount();
  TextHeight = layout.TextHeight();
  if (RenderPass && Owner != nullptr) Owner->Metafile = layout.Render(FitCount);
}

void TKadroRichEdit::SetAllSize(int points) {
  PlainFormat.halfPoints = std::max(points * 2, 1);
  Document.ForEachRun([&](RichRun& r) { r.halfPoints = PlainFormat.halfPoints; });
  // The size stays when the control is loaded again with the same text.
  if (InputMode == 2) ContentsRTF = kadro::platform::WriteRtf(Document);
  CreateMetafile(false);
}

void TKadroRichEdit::SetAllColor(COLORREF color) {
  PlainFormat.color = color;
  Document.ForEachRun([&](RichRun& r) { r.color = color; });
  const int mode = InputMode;
  InputMode = 2;  // the colour is no plain-text setting: keep the document as it is
  CreateMetafile(false);
  InputMode = mode;
}

void TKadroRichEdit::MoveWindow(int width, int height) {
  Width = std::max(width, 1);
  Height = std::max(height, 1);
  TWindow::MoveWindow(0, 0, Width, Height, false);
}

// --- best fit ------------------------------------------------------------------------------------

namespace {

// A \fs with its number in the working text.
struct RichSizeWord {
  size_t digits = 0;  // first digit
  size_t length = 0;  // number of digits
  long value = 0;
  bool locked = false;
};

bool IsFlEnd(const std::string& s, size_t at) { return at + 3 < s.size() && s[at + 3] == '0'; }

long ReadNumber(const std::string& s, size_t at, size_t& length) {
  long v = 0;
  length = 0;
  while (at + length < s.size() && length < 9 && std::isdigit(static_cast<unsigned char>(s[at + length]))) {
    v = v * 10 + (s[at + length] - '0');
    ++length;
  }
  return v;
}

// Every real \fs followed by a digit, marked when it lies in a locked group.
std::vector<RichSizeWord> SizeWords(const std::string& s) {
  std::vector<RichSizeWord> out;
  bool locked = false;
  size_t fs = FindControlWord(s, "fs", 0), fl = FindControlWord(s, "fl", 0);
  while (fs != std::string::npos || fl != std::string::npos) {
    if (fl != std::string::npos && (fs == std::string::npos || fl < fs)) {
      locked = !IsFlEnd(s, fl);
      fl = FindControlWord(s, "fl", fl + 1);
      continue;
    }
    RichSizeWord w;
    w.digits = fs + 3;
    w.value = ReadNumber(s, w.digits, w.length);
    w.locked = locked;
    if (w.length > 0) out.push_back(w);
    fs = FindControlWord(s, "fs", fs + 1);
  }
  return out;
}

size_t NextSizeWord(const std::string& s, size_t from) {
  for (size_t at = FindControlWord(s, "fs", from); at != std::string::npos; at = FindControlWord(s, "fs", at + 1))
    if (at + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[at + 3]))) return at;
  return std::string::npos;
}

// Bounds every search: a text the rules cannot settle still ends.
constexpr int kRichFitStepLimit = 4000;

}  // namespace

void RTFBestFit::SetText(const std::string& text) {
  Work = text;
  if (Edit != nullptr) {
    Edit->SetRTF(Work);
    Edit->CreateMetafile(false);
  }
  if (text.empty()) {
    Empty = 1;
    return;
  }
  LockedSizes.clear();
  for (size_t at = FindControlWord(Work, "fl", 0); at != std::string::npos; at = FindControlWord(Work, "fl", at + 1)) {
    if (IsFlEnd(Work, at)) continue;
    size_t size = NextSizeWord(Work, at);
    if (size == std::string::npos) {
      // The last size before the marker.
      for (size_t s = NextSizeWord(Work, 0); s != std::string::npos && s < at; s = NextSizeWord(Work, s + 1)) size = s;
    }
    size_t length = 0;
    LockedSizes.push_back(size == std::string::npos ? 0 : static_cast<int32_t>(ReadNumber(Work, size + 3, length) / 2));
  }
  if (HasRealSizeWord(Work)) RewriteSizes(0);
  else if (Edit != nullptr) Edit->InputMode = 1;
}

void RTFBestFit::RewriteSizes(int delta) {
  MaxFound = MinAllowed;
  MinFound = MaxAllowed;
  // Locked groups keep their size, and the text after a group gets it written out.
  size_t k = 0;
  for (size_t at = FindControlWord(Work, "fl", 0); at != std::string::npos; at = FindControlWord(Work, "fl", at + 1)) {
    if (IsFlEnd(Work, at)) continue;
    if (k >= LockedSizes.size()) break;
    const std::string v = "\\fs" + std::to_string(2 * LockedSizes[k++]);
    const size_t next = NextSizeWord(Work, at + 1);
    if (next == std::string::npos) {
      Work.insert(at + 3, v);
      continue;
    }
    size_t end = FindControlWord(Work, "fl", at + 1);
    while (end != std::string::npos && !IsFlEnd(Work, end)) end = FindControlWord(Work, "fl", end + 1);
    size_t length = 0;
    const long number = ReadNumber(Work, next + 3, length);
    if (number / 2 * 2 == 2 * LockedSizes[k - 1] && end != std::string::npos && end > next) continue;
    if (end == std::string::npos) continue;
    const size_t after = end + 4;
    if (Work.compare(after, 3, "\\fs") != 0) Work.insert(after, v);
    at = end;
  }
  auto words = SizeWords(Work);
  for (const auto& w : words) {
    if (w.locked) continue;
    const int s = static_cast<int>(w.value / 2);
    MaxFound = std::max(MaxFound, s);
    MinFound = std::min(MinFound, s);
  }
  if (MaxFound == 0) MaxFound = 4;
  const double scale = static_cast<double>(MaxFound + delta) / MaxFound;
  // Back to front, so that a changed length does not move the words still to come.
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    if (it->locked) continue;
    const double e = it->value * 0.5;
    long number;
    if (AddMode == 0) {
      long n = static_cast<long>(e * scale);
      n = std::max<long>({n, 4, MinAllowed});
      number = 2 * n;
    } else {
      number = e < MinAllowed ? 2L * MinAllowed : it->value + delta;
    }
    number = std::clamp<long>(number, 1, 99999);
    Work.replace(it->digits, it->length, std::to_string(number));
  }
}

bool RTFBestFit::Fit(int minSize, int maxSize) {
  if (Edit == nullptr || Empty) return false;
  MaxAllowed = maxSize;
  MinAllowed = minSize;
  PlainSize = maxSize;
  Edit->InputMode = HasRealSizeWord(Work) ? 2 : 1;
  if (Edit->InputMode == 2) {
    RewriteSizes(MaxAllowed - MaxFound);
  } else if (MaxAllowed == MinAllowed) {
    Edit->SetAllSize(maxSize);
    Edit->SetRTF(Work);
    Edit->CreateMetafile(false);
    Edit->RenderPass = 0;
    return End();
  } else {
    Edit->SetAllSize(PlainSize);
  }
  Edit->SetRTF(Work);
  Edit->CreateMetafile(false);
  Edit->RenderPass = 0;
  // No count is recorded yet: a text of which nothing fits at the largest size must still shrink.
  PrevFitCount = -1;
  for (int i = 0; i < kRichFitStepLimit; ++i)
    if (Step()) return true;
  return End();
}

bool RTFBestFit::End() {
  Edit->RenderPass = 1;
  Edit->CreateMetafile(false);
  return true;
}

bool RTFBestFit::Step() {
  const int L = Edit->TextLength();
  const int c = Edit->FitCount;
  if (Edit->InputMode == 1) {
    // One point smaller each step until the text fits; the smallest size allowed ends the search
    // too (a count that stays the same for a step is no reason to stop while smaller sizes remain).
    PlainSize -= 1;
    Edit->SetAllSize(PlainSize);
    if (Edit->FitCount >= L || PlainSize <= std::max(MinAllowed, 1)) return End();
    PrevFitCount = c;
    return false;
  }
  if (c >= L) {
    Growing = 1;
    for (int i = 0; i < kRichFitStepLimit; ++i) {
      AddMode = 1;
      RewriteSizes(+5);
      Edit->SetRTF(Work);
      Edit->CreateMetafile(false);
      const int grown = Edit->FitCount;
      if (grown < L) {
        for (int j = 0; j < kRichFitStepLimit; ++j) {
          RewriteSizes(-1);
          Edit->SetRTF(Work);
          Edit->CreateMetafile(false);
          if (Edit->FitCount >= L && MaxFound <= MaxAllowed) break;
          if (MaxFound <= MinAllowed) break;
        }
        return End();
      }
      if (grown == PrevFitCount && (MaxFound >= MaxAllowed || MinFound <= MinAllowed)) return End();
      if (MaxFound >= 1638) {
        MaxFound = 1638;
        return End();
      }
    }
    return End();
  }
  const int delta = MaxFound > 120 ? -30 : (MaxFound > 72 && MaxFound < 120) ? -15 : -5;
  RewriteSizes(delta);
  Edit->SetRTF(Work);
  Edit->CreateMetafile(false);
  if (c == PrevFitCount && (MaxFound >= MaxAllowed || MinFound <= MinAllowed)) return End();
  PrevFitCount = c;
  return false;
}

bool RTFBestFit::AllFits() {
  if (Edit == nullptr) return true;
  if (Edit->FitCount >= Edit->TextLength() || (Owner != nullptr && Owner->GetOptionFlag56())) return true;
  Edit->SetAllColor(RGB(255, 0, 0));
  return false;
}

// --- variable height -----------------------------------------------------------------------------

void RTFVariableHeight::SetText(const std::string& text) {
  Text = text;
  if (Text.empty()) return;
  int maxSize = 0, minSize = 0;
  for (size_t at = Text.find("\\fs"); at != std::string::npos; at = Text.find("\\fs", at + 1)) {
    size_t length = 0;
    // RTF sizes end at 1638 points; a larger number is a damaged text.
    const int s = static_cast<int>(std::min<long>(ReadNumber(Text, at + 3, length) / 2, 1638));
    if (length == 0) continue;
    maxSize = std::max(maxSize, s);
    if (s > 0 && (minSize == 0 || s < minSize)) minSize = s;
  }
  if (Owner == nullptr || Owner->Label == nullptr) return;
  const TXY font = MakeScale(720);
  const TXY& printer = Owner->Label->PrinterScale;
  LineHeight = ToDevice(printer, ToLogical(font, static_cast<int32_t>(maxSize * 1.2 * 10.0), false), false);
  MaxSize = ToDevice(printer, ToLogical(font, maxSize * 10, false), false);
  MinSize = ToDevice(printer, ToLogical(font, minSize * 10, false), false);
}

void RTFVariableHeight::Apply(const RECT& box) {
  if (Edit == nullptr || Owner == nullptr) return;
  Edit->CreateMetafile(false);
  const int L = Edit->TextLength();
  const int w = box.right - box.left;
  const int h = Edit->ClientHeight();
  if (L == 0) return;
  auto measure = [&](int height) {
    Edit->MoveWindow(w, height);
    Edit->CreateMetafile(false);
    return Edit->FitCount >= L;
  };
  int hi = h, lo = MinSize;
  bool fits = measure(h);
  if (!fits) {
    for (int i = 0; i < 64 && !fits; ++i) {
      hi += std::max(h / 2, 1);
      fits = measure(hi);
    }
  } else {
    lo = h;
    while (fits) {
      lo -= std::max(h / 2, 1);
      if (lo <= 0) {
        lo = 0;
        break;
      }
      fits = measure(lo);
    }
  }
  fits = measure(hi);
  int x = hi;
  for (int i = 0; i < 64 && hi - lo > 1; ++i) {
    x = fits ? x - (hi - lo) / 2 : x + (hi - lo) / 2;
    fits = measure(x);
    if (!fits) lo = x;
    else hi = x;
  }
  if (!fits) fits = measure(++x);
  if (x < LineHeight) measure(x = LineHeight);
  const bool odd = Owner->GetQuarterTurns() % 2 != 0;
  const TXY& printer = Owner->Label != nullptr ? Owner->Label->PrinterScale : MakeScale(300);
  const SIZE s = odd ? ToLogicalSize(printer, x, w) : ToLogicalSize(printer, w, x);
  Owner->AlignToAnchorPoint(s);
}
