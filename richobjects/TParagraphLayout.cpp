// Paragraph layout: the text broken into lines that fit the box, measured on the label printer's
// device context, so that the design view breaks its lines where the print does; the fits that
// choose the font size or width; and the print packets of printer-font paragraphs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include "variables/TLabelCore.h"
#include "objects/ObjectHelpers.h"
#include "objects/TGroup.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TSVisor.h"
#include "richobjects/TParagraph.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "objects/TObjects.h"
#include "services/MessageIds.h"

namespace {

// RecalcLayout is the usual way in: it calls LayoutLines directly, or through FitBySize or
// FitByStretch, which lay out the text repeatedly at different sizes and let Overflow steer the
// search. SharePass may then bring several paragraphs to one size. LayoutLines leaves its result
// in the line arrays: start, length, gap count, hard end, offset, width and advances. FindPacket
// numbers the print packets from those arrays, and the packet count, text and rectangle all rely
// on that numbering, so the layout must be current before packets are asked for.
bool IsIdeograph(char16_t c) { return (c >= 0x4E00 && c <= 0x9FCC) || (c >= 0x3400 && c <= 0x4DB5); }

// Characters that may not end a line (opening brackets and currency signs) and that may not start
// one (closing brackets, punctuation, prolonged-sound and iteration marks, small kana).
constexpr char16_t kNoLineEnd[] = u"$([\\{\u00A2\u00A3\u00A5\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016"
                                  u"\u3018\u301D\uFF04\uFF08\uFF3B\uFF5B\uFF5F\uFFE1\uFFE5";
constexpr char16_t kNoLineStart[] =
    u"!%),.:;?]}\u00A2\u00B0\u2019\u201D\u2030\u2032\u2033\u2103\u3001\u3002\u3005\u3009\u300B\u300D\u300F"
    u"\u3011\u3015\u3017\u3019\u301E\u301F\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
    u"\u309B\u309C\u309D\u309E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
    u"\u30FB\u30FC\u30FD\u30FE\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60\uFF61"
    u"\uFF63\uFF64\uFF65\uFF9E\uFF9F";

bool InSet(const char16_t* set, char16_t c) {
  for (; *set != 0; ++set)
    if (*set == c) return true;
  return false;
}

// Nearest entry of a size list: the first at least t, or its lower neighbour when that is
// strictly closer.
int NearestEntry(const std::vector<int32_t>& list, int t) {
  // The 0 for an empty list is no valid index, so callers check for emptiness before they use it.
  if (list.empty()) return 0;
  size_t i = 0;
  while (i < list.size() && list[i] < t) ++i;
  if (i == list.size()) i = list.size() - 1;
  // Expects an ascending list. With 20, 30, 45 a target of 24 gives 20, while 25 lies equally far
  // from both and stays at 30.
  if (i > 0 && std::abs(t - list[i - 1]) < std::abs(list[i] - t)) --i;
  return static_cast<int>(i);
}

// CR LF, a lone CR and a lone LF each end a line, as they do in a plain text: a value breaks
// where its writer broke it, whichever line end it used.
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// The limit of 0x100 matters because IsExtraDelimiter compares single bytes: without it U+012D
// would be cut to 0x2D and taken for a hyphen.
bool IsWrapGap(char16_t c) {
  return TParagraph::IsWrapSpace(c) || c == 11 || c == 12 || (c < 0x100 && TParagraph::IsExtraDelimiter(static_cast<int>(c)));
}

}  // namespace

bool TParagraph::IsExtraDelimiter(int c) {
  // Both sides are narrowed to signed char, so that characters from 0x80 up match whether or not
  // plain char is signed.
  for (char d : DeskTop.AdditionalTextDelimiters)
    if (static_cast<signed char>(d) == static_cast<signed char>(c)) return true;
  return false;
}

// Tells whether a line may break after its first n characters. It reads lineStart[n], so the
// caller makes sure that a character follows. One ideograph beside the break is enough: U+65E5
// before a Latin A may break, but U+65E5 before U+3002 may not, as the full stop may not start a
// line.
bool TParagraph::IsCJKBreak(const char16_t* lineStart, int n) {
  if (n < 1) return false;
  const char16_t c1 = lineStart[n - 1], c2 = lineStart[n];
  if (!IsIdeograph(c1) && !IsIdeograph(c2)) return false;
  return !InSet(kNoLineEnd, c1) && !InSet(kNoLineStart, c2);
}

// Works in two passes. The first walks the text once, takes as many characters as fit and steps
// back to the last break where needed; the second measures each finished line and sets its offset
// and advances. Breaking is done in printer device units, and the results are stored in logical
// units.
void TParagraph::LayoutLines() {
  NeedsLayout = false;
  DisplayText = MergeMask(Contents, TKadroContents(ContentsMask), static_cast<char16_t>(static_cast<unsigned char>(MaskCharacter)));
  const std::u16string w = DisplayText.Wide();
  MeasureDC measure(*this);
  TDC& dc = *measure.dc;
  const TXY& printer = PrinterScaleOf();
  LayoutFontSize(dc);

  const int q = GetQuarterTurns();
  const bool horizontal = q % 2 == 0;
  LOGFONT f = Font;
  f.lfEscapement = f.lfOrientation = 0;  // measured upright: the lines run along the box
  dc.SelectObject(TFont(f));

  const RECT box = ToDeviceRect(printer, Rect);
  const int availW = horizontal ? box.right - box.left : box.bottom - box.top;
  const int availH = horizontal ? box.bottom - box.top : box.right - box.left;
  int sp = ToDevice(printer, SpacingX, true);
  // Two zero limits mean no limit. The inner max keeps the upper bound from falling below the
  // lower one, which std::clamp does not allow: limits 2 and 0 act as 2 and 2.
  if (MinCharSpacing != MaxCharSpacing || MinCharSpacing != 0) sp = std::clamp(sp, MinCharSpacing, std::max(MinCharSpacing, MaxCharSpacing));
  if (PrinterFont && SpacingFollowsSize) {
    const auto& hl = ResizeData.HLayout.multipliers;
    const int32_t hi = ResizeData.HSizes.Current;
    // Spacing grows with the chosen width step: with widths 10 and 20 and the second one current,
    // a spacing of 3 becomes 6.
    if (hi >= 0 && static_cast<size_t>(hi) < hl.size() && hl.front() > 0) sp = sp * hl[static_cast<size_t>(hi)] / hl.front();
  }
  const int spY = ToDevice(printer, SpacingY, false);
  SIZE ab{};
  dc.GetTextExtentPointW(u"AB", ab);
  const int lineH = std::max<int>(ab.cy, 1);

  Overflow = false;
  LineEndsHard.fill(0);
  NumberOfLines = 0;
  const size_t n = w.size();
  size_t p = 0;
  int totalH = 0;
  std::vector<INT> cum;
  while (p < n) {
    const size_t start = p;
    // Running extents of the text from the line's start up to the next line end.
    size_t stop = start;
    while (stop < n && !IsLineEnd(w[stop])) ++stop;
    if (stop < n) ++stop;
    const std::u16string_view rest(w.data() + start, stop - start);
    cum.assign(rest.size() + 1, 0);
    SIZE whole{};
    dc.GetTextExtentExPointW(rest, 0, nullptr, cum.data(), whole);

    // count is the number of characters taken, trailing the number since the last break, and
    // lastBreakCount the line's length if it is cut at that break, without the blank. For "ab cd"
    // read to its end these are 5, 2 and 2.
    int count = 0, gaps = 0, lastBreakCount = 0, trailing = 0;
    size_t lastBreak = std::u16string::npos, next = n;
    // Starting inside a gap keeps leading blanks from being counted as gaps between words.
    bool inGap = true, hard = false;
    for (;;) {
      if (p >= n) {
        next = n;
        break;
      }
      const char16_t c = w[p];
      const bool gap = IsWrapGap(c);
      // cum[count] already includes the character c, and count spacings lie between the count + 1
      // characters. For the third character, with a running extent of 30 and a spacing of 2, this
      // gives 34.
      const int extent = cum[static_cast<size_t>(count)] + count * sp;
      if (extent > availW && !IsLineEnd(c)) {
        if (inGap && !gap) {
          next = p + 1 < n ? p + 1 : p;
          if (count == 0 && next == p) {
            // The last character, wider than the box: it stands on a line of its own.
            count = 1;
            next = n;
          }
        } else if (!gap) {
          next = p;
          if (count == 0) {
            count = 1;
            next = p + 1;
          }
        } else {
          // A blank that does not fit ends the line (a line end never gets here).
          trailing = 0;
          next = p + 1;
        }
        break;
      }
      if (IsLineEnd(c)) {
        hard = true;
        next = p + 1;
        // The break is put on the line end itself, or on the LF of a CR LF pair, so that cutting
        // off blanks before it still continues behind the whole line end.
        lastBreak = p;
        ++trailing;
        if (c == u'\r' && next < n && w[next] == u'\n') {
          lastBreak = next;
          ++next;
          ++trailing;
        }
        // A line that ends in a word must not be cut back to an earlier break, and a trailing of 0
        // prevents that. After a blank inGap is still true, so "ab " before a line end is cut to
        // "ab".
        if (!inGap) trailing = 0;
        break;
      }
      ++count;
      if (gap) {
        if (!inGap) {
          ++gaps;
          lastBreakCount = count - 1;
          trailing = 0;
          inGap = true;
        } else {
          ++trailing;
        }
        lastBreak = p;
      } else {
        ++trailing;
        inGap = false;
        // A break between ideographs has no blank to drop, so the cut length includes the current
        // character, unlike the one at a gap.
        if (p + 1 < n && IsCJKBreak(w.data() + start, count)) {
          lastBreak = p;
          ++gaps;
          lastBreakCount = count;
          trailing = 0;
        }
      }
      ++p;
    }
    const bool remains = next < n;
    // A word had to be split inside. The fits treat that as not fitting, so they go on to a
    // smaller size; without a fit the split is accepted.
    if (remains && gaps == 0 && !hard && !inGap && BestFit) Overflow = true;
    if (remains && (trailing > 0 || inGap) && lastBreakCount > 0 && lastBreak != std::u16string::npos) {
      // Steps back to the last break. If "ab cd" has room for four characters, d does not fit: the
      // line becomes "ab" and the next one starts at c. The gap at the cut no longer belongs to
      // the line, hence one less. The lower bound of start + 1 makes sure that the walk moves on.
      count = lastBreakCount;
      gaps = std::max(gaps - 1, 0);
      next = std::max(lastBreak + 1, start + 1);
    }
    // The last line counts as ended by hand, so that justification does not spread it.
    if (!remains) hard = true;
    // totalH already holds the spacing below the earlier lines. With a box of 100, lines of 40 and
    // spacing 5, the second line ends at 85 and a third would end at 130: two lines stay and
    // Overflow is set. A box that grows to its text has no such limit.
    if (totalH + lineH > availH && !GrowToText) {
      Overflow = true;
      break;
    }
    totalH += lineH + spY;
    LineStartW[NumberOfLines] = static_cast<int32_t>(start);
    LineLength[NumberOfLines] = count;
    LineSpaces[NumberOfLines] = gaps;
    LineEndsHard[static_cast<size_t>(NumberOfLines)] = hard;
    ++NumberOfLines;
    p = next;
    if (NumberOfLines == MaxLines) {
      NumberOfLines = MaxLines - 1;
      break;
    }
  }
  if (NumberOfLines == 0) {
    LineStartW[0] = 0;
    LineLength[0] = 0;
    LineSpaces[0] = 0;
    LineEndsHard[0] = 1;
    NumberOfLines = 1;
  }

  // Widths, offsets and advances of every line.
  const int32_t spL = ToLogical(printer, sp, horizontal);
  int maxW = 0;
  for (int i = 0; i < NumberOfLines; ++i) {
    LineWidth[i] = LineOffset[i] = 0;
    LineAdvances[i].clear();
    const std::u16string line = LineText(i);
    if (line.empty()) continue;
    std::vector<INT> dx(line.size() + 1, 0);
    SIZE ext{};
    dc.GetTextExtentExPointW(line, 0, nullptr, dx.data(), ext);
    int width = ext.cx + static_cast<int>(line.size() - 1) * sp;
    ABC first{}, last{};
    dc.GetCharABCWidthsW(line.front(), line.front(), &first);
    dc.GetCharABCWidthsW(line.back(), line.back(), &last);
    // A first glyph reaching left of its origin widens the line and moves it right by the same
    // amount: an A width of -3 adds 3 to both. An overhang on the right only adds width.
    if (first.abcA < 0) {
      width -= first.abcA;
      LineOffset[i] = ToLogical(printer, -first.abcA, horizontal);
    }
    if (last.abcC < 0) width -= last.abcC;
    auto& adv = LineAdvances[i];
    adv.resize(line.size());
    int prev = 0;
    for (size_t j = 0; j < line.size(); ++j) {
      // dx holds running extents, so each advance is the difference from the one before: 10 and 25
      // give 10 and 15, plus the spacing.
      adv[j] = ToLogical(printer, dx[j] - prev, horizontal) + spL;
      prev = dx[j];
    }
    if (Justification == 2) LineOffset[i] += ToLogical(printer, (availW - width) / 2, horizontal);
    else if (Justification == 3) LineOffset[i] += ToLogical(printer, availW - width, horizontal);
    LineWidth[i] = ToLogical(printer, width, horizontal);
    maxW = std::max(maxW, width);
    // A justified line shares the box's remaining length among its gaps; the advances carry it,
    // so that screen, bitmap and packet rectangles spread the words alike.
    if (IsLineJustified(i)) {
      int64_t extra = (horizontal ? Width() : Height()) - LineWidth[i];
      int remaining = LineSpaces[i];
      for (size_t j = 0; j < line.size() && remaining > 0 && extra > 0; ++j) {
        if (!IsWrapGap(line[j])) continue;
        // Dividing by the gaps still left loses no remainder: 10 units over three gaps are shared
        // as 3, 3 and 4.
        const int64_t share = extra / remaining;
        adv[j] += static_cast<int32_t>(share);
        extra -= share;
        --remaining;
      }
    }
  }
  TextWidth = ToLogical(printer, maxW, horizontal);
  LineHeight = ToLogical(printer, lineH, !horizontal);
  TextHeight = LineHeight * NumberOfLines + (NumberOfLines - 1) * SpacingY;

  // The block of lines is placed in the box by the anchor point, along the stacking direction.
  const int r = GetRotatedAnchorPoint();
  // The anchor is one of nine points numbered by rows, 0 to 8, and level tells where it lies along
  // the stacked lines: 0 start, 1 middle, 2 end. Unturned, point 7 gives 2 and puts the block at
  // the bottom; after a half turn, point 0 gives 2 as well.
  const int level = q == 0 ? r / 3 : q == 1 ? r % 3 : q == 2 ? 2 - r / 3 : 2 - r % 3;
  const int32_t across = horizontal ? Height() : Width();
  TextBlockOffset = level == 1 ? across / 2 - TextHeight / 2 : level == 2 ? across - TextHeight : 0;
  dc.RestoreFont();
  NeedsLayout = false;
}

bool TParagraph::IsLineJustified(int i) const {
  return Justification == 0 && i >= 0 && i < NumberOfLines && LineSpaces[i] > 0 && !LineEndsHard[static_cast<size_t>(i)];
}

void TParagraph::RecalcLayout() {
  // Clears an earlier warning first, so that it disappears once the text fits.
  if (Status != StatusHidden) Status = StatusNormal;
  if (!BestFit) LayoutLines();
  else if (FitMode) FitBySize();
  else FitByStretch();
  if (GrowToText && Label != nullptr) {
    const TXY& printer = PrinterScaleOf();
    MeasureDC measure(*this);
    LOGFONT f = Font;
    f.lfEscapement = f.lfOrientation = 0;
    measure.dc->SelectObject(TFont(f));
    SIZE ab{};
    measure.dc->GetTextExtentPointW(u"AB", ab);
    measure.dc->RestoreFont();
    const int lines = std::max(NumberOfLines, 1);
    // Three lines of 40 with a spacing of 5 need 130 device units. With an odd number of quarter
    // turns the lines stack across the object, and the result becomes its width.
    const int h = ToDevice(printer, SpacingY, false) * (lines - 1) + lines * ab.cy;
    if (h > 0) {
      const bool odd = GetQuarterTurns() % 2 != 0;
      SIZE s{Width(), Height()};
      if (odd) s.cx = ToLogical(printer, h, true);
      else s.cy = ToLogical(printer, h, false);
      AlignToAnchorPoint(s);
      // The block now fills the box.
      TextBlockOffset = 0;
    }
  }
  if (Overflow && Status != StatusHidden) {
    const bool waitsForRun = Variable != nullptr && Label != nullptr && Label->GetProduction() == nullptr;
    // Overflow itself stays set; only the warning is held back, while a variable has no production
    // yet or option flag 56 is on.
    if (!waitsForRun && !GetOptionFlag56()) {
      Status = StatusWarning;
      HintText = LoadResString(Msg::TextDoesNotFitParagraph);
    }
  }
  if (Group != nullptr && (Group->ViewState == ViewNormal || Group->ViewState == ViewSelected)) Group->RecalcLayout();
}

// Looks for the largest point size at which LayoutLines reports no overflow. Fonts with a size
// list are tried from the largest entry down; others are searched by halving the distance between
// two bounds.
void TParagraph::FitBySize() {
  if (!FitPending) {
    LayoutLines();
    return;
  }
  const auto& heights = ResizeData.VLayout.multipliers;
  const auto& widths = ResizeData.HLayout.multipliers;
  const TXY font = FontScale();
  const TXY& printer = PrinterScaleOf();
  if (FontKind == SizeListFont && !heights.empty()) {
    // Printer fonts with fixed sizes: the largest height within the limits that fits.
    for (int i = static_cast<int>(heights.size()) - 1; i >= 0; --i) {
      const int wi = std::min<int>(i, static_cast<int>(widths.size()) - 1);
      const int target = widths.empty() ? 0 : widths[static_cast<size_t>(std::max(wi, 0))] * ScaleFactor / 100;
      const int j = NearestEntry(widths, target);
      const int32_t py = ToDevice(font, ToLogical(printer, heights[static_cast<size_t>(i)], false), false);
      const int32_t px = widths.empty() ? 0 : ToDevice(font, ToLogical(printer, widths[static_cast<size_t>(j)], true), true);
      // Sizes are compared in rounded whole points, so 115 still passes a minimum of 118, as both
      // round to 12. Since the entries descend from here, the first one below the minimum ends the
      // search.
      if ((py + 5) / 10 < (MinSizeY + 5) / 10) break;
      if ((py + 5) / 10 > (MaxSizeY + 5) / 10) continue;
      ResizeData.HSizes.Current = j;
      ResizeData.VSizes.Current = i;
      PtSizeX = px;
      PtSizeY = py;
      LayoutLines();
      if (!Overflow) break;
    }
    SharePass(true);
    return;
  }
  struct Size {
    int32_t x, y;
  };
  std::optional<Size> good;
  Size upper{}, lower{};
  FitPending = false;
  for (int iteration = 0;; ++iteration) {
    LayoutLines();
    if (!Overflow) good = Size{PtSizeX, PtSizeY};
    if (iteration == 0) {
      // The first trial uses the current size and decides which side to search: down to the
      // minimum after an overflow, otherwise up to the maximum.
      if (Overflow) upper = {PtSizeX, PtSizeY}, lower = {MinSizeX, MinSizeY};
      else upper = {MaxSizeX, MaxSizeY}, lower = {PtSizeX, PtSizeY};
    }
    int step;
    bool done = false;
    if (Overflow) {
      // If 200 overflows with a minimum of 40, the step is -80 and 120 is tried. If that fits, the
      // next step is half of 80 and 160 follows. Once a step is smaller than 6 tenths of a point,
      // the search jumps to the bound itself and ends.
      step = (lower.y - PtSizeY) / 2;
      if (step > -6) step = lower.y - PtSizeY, done = true;
      upper = {PtSizeX, PtSizeY};
    } else {
      step = (upper.y - PtSizeY) / 2;
      if (step < 6) step = upper.y - PtSizeY, done = true;
      lower = {PtSizeX, PtSizeY};
    }
    PtSizeY += step;
    ApplyScale = true;
    if (done || iteration > 64) {
      LayoutLines();
      break;
    }
  }
  // The closing jump may land on a size that overflows, so the last size that fitted is restored
  // and laid out again. If none ever fitted, Overflow stays set.
  if (Overflow && good) {
    PtSizeX = good->x;
    PtSizeY = good->y;
    ApplyScale = true;
    LayoutLines();
  }
  SharePass(true);
}

// Keeps the point height and searches for the widest characters that fit, through the width list
// or through ScaleFactor in percent.
void TParagraph::FitByStretch() {
  if (!FitPending) {
    LayoutLines();
    return;
  }
  const auto& widths = ResizeData.HLayout.multipliers;
  if (FontKind == SizeListFont && !widths.empty()) {
    const TXY font = FontScale();
    const TXY& printer = PrinterScaleOf();
    for (int i = static_cast<int>(widths.size()) - 1; i >= 0;) {
      const int j = NearestEntry(widths, widths[static_cast<size_t>(i)] * ScaleFactor / 100);
      ResizeData.HSizes.Current = j;
      PtSizeX = ToDevice(font, ToLogical(printer, widths[static_cast<size_t>(j)], true), true);
      LayoutLines();
      if (!Overflow) break;
      // With a reduced ScaleFactor the nearest width j may lie below i. Going on below the smaller
      // of the two skips widths already tried and makes the index fall each time, so the loop
      // ends.
      i = std::min(i, j) - 1;
    }
    SharePass(false);
    return;
  }
  int upper = MaxStretch.x, lower = MinStretch.x;
  ScaleFactor = (lower + upper) / 2;
  FitPending = false;
  std::optional<int> good;
  while (std::abs(upper - lower) >= 2) {
    ApplyScale = true;
    LayoutLines();
    // With limits 20 and 200 the first trial is 110. If it fits, 155 is next; if not, the upper
    // bound becomes 109 and 64 follows. good keeps the widest value that fitted, for the case that
    // the last trial overflows.
    if (!Overflow) good = lower = ScaleFactor;
    else upper = ScaleFactor - 1;
    ScaleFactor = (lower + upper) / 2;
  }
  if (good && Overflow) {
    ScaleFactor = *good;
    ApplyScale = true;
    LayoutLines();
  }
  ApplyScale = true;
  SharePass(false);
}

namespace {
// A group pass is running: the partners it lays out do not start one of their own.
bool gSharePassRunning = false;
}  // namespace

// Gives all sharing paragraphs of the same face the smallest size among them. Partners smaller
// than this one are fitted again first, since an earlier pass may have held them down. With this
// one at 120 and partners at 90 and 140, the 90 is refitted, say to 100, and then all three take
// 100.
void TParagraph::SharePass(bool bySize) {
  if (!ShareFitSize || gSharePassRunning || Label == nullptr) return;
  std::vector<TParagraph*> partners;
  for (TObject* owned : Label->GetObjects()) {
    auto* p = dynamic_cast<TParagraph*>(owned);
    if (p == nullptr || p == this || p->Kind != KindParagraph || p->ID == ID) continue;
    if (!p->ShareFitSize || !p->BestFit || std::strncmp(p->Font.lfFaceName, Font.lfFaceName, LF_FACESIZE) != 0) continue;
    partners.push_back(p);
  }
  // RecalcLayout of a partner ends in its own SharePass; this flag makes that call return at once
  // instead of running in circles.
  gSharePassRunning = true;
  for (TParagraph* p : partners) {
    if (p->PtSizeY < PtSizeY) {
      // The partner's old and new areas both need painting.
      p->FitPending = true;
      p->Invalidate();
      p->RecalcLayout();
      p->Invalidate();
    }
  }
  gSharePassRunning = false;
  int32_t minX = PtSizeX, minY = PtSizeY;
  auto compared = [&](int32_t x, int32_t y) { return bySize ? y : x; };
  for (TParagraph* p : partners)
    if (compared(p->PtSizeX, p->PtSizeY) < compared(minX, minY)) minX = p->PtSizeX, minY = p->PtSizeY;
  if (compared(PtSizeX, PtSizeY) != compared(minX, minY)) {
    PtSizeX = minX;
    PtSizeY = minY;
    ApplyPointSize(false);
    // LayoutLines is called directly because RecalcLayout could start a fit and change the shared
    // size.
    LayoutLines();
  }
  for (TParagraph* p : partners) {
    if (compared(p->PtSizeX, p->PtSizeY) == compared(minX, minY)) continue;
    p->PtSizeX = minX;
    p->PtSizeY = minY;
    p->Invalidate();
    p->ApplyPointSize(false);
    p->LayoutLines();
    p->Invalidate();
  }
}

void TParagraph::ApplyPointSize(bool skip) {
  if (skip) return;
  const auto& widths = ResizeData.HLayout.multipliers;
  const auto& heights = ResizeData.VLayout.multipliers;
  const TXY font = FontScale();
  const TXY& printer = PrinterScaleOf();
  if (FontKind != SizeListFont || widths.empty()) {
    const bool horizontal = GetQuarterTurns() % 2 == 0;
    const int lines = std::max(NumberOfLines, 1);
    // Without a size list the current sizes are logical extents, not indices: the height covers
    // all lines and the spacing between them.
    ResizeData.VSizes.Current = ToLogical(font, PtSizeY, !horizontal) * lines + (lines - 1) * SpacingY;
    ResizeData.HSizes.Current = ToLogical(font, PtSizeX, horizontal);
    return;
  }
  // The target is one device unit below the converted size, which settles ties downwards: with
  // heights 20 and 30, a size of 25 looks for 24 and takes 20.
  const int hTarget = ToDevice(printer, ToLogical(font, PtSizeY, false), false) - 1;
  const int hi = NearestEntry(heights, hTarget);
  ResizeData.VSizes.Current = hi;
  const size_t wi = std::min(static_cast<size_t>(hi), widths.size() - 1);
  const int wj = NearestEntry(widths, widths[wi] * ScaleFactor / 100);
  ResizeData.HSizes.Current = wj;
  // PtSizeX is set back from the chosen entry, so that it states the width the font really has.
  PtSizeX = ToDevice(font, ToLogical(printer, widths[static_cast<size_t>(wj)], true), true);
}

// --- print packets -------------------------------------------------------------------------------

TParagraph::Packet TParagraph::FindPacket(int packet) const {
  Packet found;
  int k = 0;
  for (int i = 0; i < NumberOfLines; ++i) {
    if (LineLength[i] == 0) continue;
    const std::u16string line = LineText(i);
    if (Justification != 0 || LineNeedsShaping(line)) {
      if (k++ == packet) return Packet{i, 0, static_cast<int>(line.size()), 0};
      continue;
    }
    // One packet per word; a word runs up to a gap or the line's end.
    int word = 0;
    size_t j = 0;
    while (j < line.size()) {
      while (j < line.size() && IsWrapGap(line[j])) ++j;
      if (j >= line.size()) break;
      const size_t first = j;
      while (j < line.size() && !IsWrapGap(line[j])) ++j;
      if (k++ == packet) return Packet{i, static_cast<int>(first), static_cast<int>(j - first), word};
      ++word;
    }
  }
  return found;
}

int TParagraph::CountPrintPackets(TDC* screenDc) {
  if (Label == nullptr || !PrinterFont || Label->GetVisor().GetDriverVersion() < 3) return TObject::CountPrintPackets(screenDc);
  // FindPacket only reads the stored lines. PacketText and GetPrintPacketRect do not renew them,
  // so the count has to come first after a change.
  if (NeedsLayout) RecalcLayout();
  int n = 0;
  while (FindPacket(n).line >= 0) ++n;
  return n;
}

std::u16string TParagraph::PacketText(int packet) const {
  const Packet p = FindPacket(packet);
  if (p.line < 0) return {};
  return LineText(p.line).substr(static_cast<size_t>(p.first), static_cast<size_t>(p.length));
}

RECT TParagraph::GetPrintPacketRect(int packetIndex) {
  if (Label == nullptr || !PrinterFont || Label->GetVisor().GetDriverVersion() < 3) return TObject::GetPrintPacketRect(packetIndex);
  const Packet p = FindPacket(packetIndex);
  if (p.line < 0) return Rect;
  const auto& adv = LineAdvances[p.line];
  // A word starts at the line's offset plus the advances before it: with offset 0 and advances 10,
  // 10, 5, 12, 12, the word at index 3 starts at 25 and is 24 long.
  int32_t before = LineOffset[p.line], length = 0;
  for (int j = 0; j < p.first && j < static_cast<int>(adv.size()); ++j) before += adv[static_cast<size_t>(j)];
  for (int j = p.first; j < p.first + p.length && j < static_cast<int>(adv.size()); ++j) length += adv[static_cast<size_t>(j)];
  // For a whole line the measured width is used: the sum of the advances would include spacing
  // after the last character and leave out the overhangs.
  if (p.length == static_cast<int>(adv.size()) && p.first == 0) length = LineWidth[p.line];
  return LineRunRect(p.line, before, length);
}
