/*
 * Breaks a rich-text document into lines for a box measured in pixels of a reference device, and
 * replays the result on other device contexts. The constructor does all the measuring in one pass,
 * carrying a running y and a running character position from paragraph to paragraph, and leaves
 * finished lines with positioned draws. Render copies the draws of the leading lines into a
 * picture. Play scales that picture onto a target and passes the reference advances along, so line
 * breaks and text widths do not depend on how the target measures its fonts.
 */
#include "platform/gdi/RichTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/core/TextConv.h"
#include "platform/gdi/TDC.h"

namespace kadro::platform {

namespace {

// Default tab stops, every half inch.
constexpr int kRichTabTwips = 720;

struct RichChar {
  char16_t ch = 0;
  int run = 0;   // index into the paragraph's runs
  int adv = 0;   // pixels
  int pos = 0;   // character position in the document
};

struct RichFontMetrics {
  int ascent = 0, descent = 0;
};

int TwipsToPixels(int twips, int dpi) { return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0)); }

}  // namespace

LOGFONT RichRunFont(const RichRun& run, int dpiY) {
  LOGFONT f{};
  // A point is 1/72 inch, so half-points divide by 144: 20 half-points at 300 dpi give 41.67,
  // rounded to 42. The negative sign asks for character height rather than cell height.
  f.lfHeight = -std::max(1, static_cast<int>(std::lround(run.halfPoints * dpiY / 144.0)));
  f.lfWeight = run.bold ? FW_BOLD : FW_NORMAL;
  f.lfItalic = run.italic;
  f.lfUnderline = run.underline;
  f.lfStrikeOut = run.strike;
  f.lfCharSet = DEFAULT_CHARSET;
  f.lfOutPrecision = 7;
  // The structure starts zeroed and the copy stops one short of the field, so a long face name is
  // cut but stays terminated.
  std::strncpy(f.lfFaceName, run.face.c_str(), sizeof f.lfFaceName - 1);
  return f;
}

RichTextLayout::RichTextLayout(const RichDocument& doc, TDC& dc, int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      dpiX_(dc.GetDeviceCaps(LOGPIXELSX)),
      dpiY_(dc.GetDeviceCaps(LOGPIXELSY)) {
  // Runs that differ only in underline, strike-out or colour share an entry, as the key leaves
  // these out.
  std::map<std::string, RichFontMetrics> metricsCache;
  auto keyOf = [](const RichRun& r) {
    return r.face + "/" + std::to_string(r.halfPoints) + (r.bold ? "b" : "") + (r.italic ? "i" : "");
  };
  auto metrics = [&](const RichRun& r) {
    const std::string key = keyOf(r);
    auto it = metricsCache.find(key);
    if (it != metricsCache.end()) return it->second;
    dc.SaveDC();
    dc.SelectObject(TFont(RichRunFont(r, dpiY_)));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(tm);
    dc.RestoreDC();
    RichFontMetrics m{static_cast<int>(tm.tmAscent), static_cast<int>(tm.tmDescent)};
    metricsCache.emplace(key, m);
    return m;
  };

  int y = 0;
  int pos = 0;
  fitCount_ = -1;
  for (size_t pi = 0; pi < doc.paragraphs.size(); ++pi) {
    const RichParagraph& para = doc.paragraphs[pi];
    // The characters with their advances, measured run by run.
    std::vector<RichChar> chars;
    for (size_t ri = 0; ri < para.runs.size(); ++ri) {
      const RichRun& run = para.runs[ri];
      if (run.text.empty()) continue;
      dc.SaveDC();
      dc.SelectObject(TFont(RichRunFont(run, dpiY_)));
      // Receives the width up to and including each character; the differences are the advances,
      // so 5, 11, 14 become 5, 6, 3.
      std::vector<INT> cum(run.text.size() + 1, 0);
      SIZE whole{};
      dc.GetTextExtentExPointW(run.text, 0, nullptr, cum.data(), whole);
      dc.RestoreDC();
      int prev = 0;
      for (size_t k = 0; k < run.text.size(); ++k) {
        chars.push_back(RichChar{run.text[k], static_cast<int>(ri), cum[k] - prev, pos++});
        prev = cum[k];
      }
    }
    y += TwipsToPixels(para.spaceBefore, dpiY_);
    const int left = TwipsToPixels(para.leftIndent, dpiX_);
    const int right = width_ - TwipsToPixels(para.rightIndent, dpiX_);
    const int firstExtra = TwipsToPixels(para.firstIndent, dpiX_);
    size_t start = 0;
    bool firstLine = true;
    // The body runs at least once, so a paragraph without characters still gets a line and takes
    // up height.
    do {
      const int lineLeft = left + (firstLine ? firstExtra : 0);
      const int avail = std::max(right - lineLeft, 1);
      // Fill the line; a tab moves to the next stop from the line's left edge.
      int x = 0;
      size_t i = start, lastBreak = start;
      const int tab = std::max(TwipsToPixels(kRichTabTwips, dpiX_), 1);
      std::vector<int> adv(chars.size(), 0);
      for (; i < chars.size(); ++i) {
        RichChar& c = chars[i];
        int a = c.adv;
        // At least one pixel wide: with stops every 100 pixels, x = 130 advances 70, and x = 200
        // advances a full 100.
        if (c.ch == u'\t') a = (x / tab + 1) * tab - x;
        adv[i] = a;
        if (c.ch == u'\v') {
          // A line break: the line ends after it.
          adv[i] = 0;
          ++i;
          break;
        }
        const bool space = c.ch == u' ' || c.ch == u'\t';
        // Spaces and tabs do not start a new line themselves. A word that overflows moves down
        // whole if a break was seen on this line, else it is split here. Requiring i > start keeps
        // at least one character on the line, without which the outer loop would not advance.
        if (!space && x + a > avail && i > start) {
          if (lastBreak > start) i = lastBreak;
          break;
        }
        x += a;
        if (space) lastBreak = i + 1;
      }
      const size_t end = i;
      const bool lastOfParagraph = end >= chars.size();
      // Trailing spaces hang outside the line.
      size_t shownEnd = end;
      while (shownEnd > start && (chars[shownEnd - 1].ch == u' ' || chars[shownEnd - 1].ch == u'\v')) --shownEnd;
      int lineWidth = 0;
      for (size_t k = start; k < shownEnd; ++k) lineWidth += adv[k];
      RichFontMetrics m{0, 0};
      // No characters at all: the height comes from the mark, or from the last run when the runs
      // are all empty.
      if (start == end) {
        m = metrics(para.runs.empty() ? para.mark : para.runs.back());
      }
      for (size_t k = start; k < end; ++k) {
        const RichFontMetrics mk = metrics(para.runs[static_cast<size_t>(chars[k].run)]);
        m.ascent = std::max(m.ascent, mk.ascent);
        m.descent = std::max(m.descent, mk.descent);
      }
      RichLine line;
      line.top = y;
      line.height = m.ascent + m.descent;
      line.baseline = y + m.ascent;
      // pos has already passed this paragraph's characters, so it stands for the paragraph's end.
      line.firstChar = start < chars.size() ? chars[start].pos : pos;
      line.endChar = end < chars.size() ? chars[end].pos : pos;
      int ox = lineLeft;
      int extraPerGap = 0, extraRest = 0, gaps = 0;
      if (para.align == RichAlign::Centre) ox += (avail - lineWidth) / 2;
      else if (para.align == RichAlign::Right) ox += avail - lineWidth;
      else if (para.align == RichAlign::Justify && !lastOfParagraph) {
        for (size_t k = start; k < shownEnd; ++k) gaps += chars[k].ch == u' ';
        if (gaps > 0 && avail > lineWidth) {
          // 17 spare pixels over 5 gaps give 3 each, and the first 2 gaps take one more, so the
          // line ends exactly at the right edge.
          extraPerGap = (avail - lineWidth) / gaps;
          extraRest = (avail - lineWidth) % gaps;
        }
      }
      // Runs of one format become one draw each.
      int cx = ox;
      for (size_t k = start; k < shownEnd;) {
        const int runIndex = chars[k].run;
        RichDraw d;
        d.x = cx;
        d.y = line.baseline;
        const RichRun& run = para.runs[static_cast<size_t>(runIndex)];
        d.font = RichRunFont(run, dpiY_);
        d.color = run.color;
        for (; k < shownEnd && chars[k].run == runIndex; ++k) {
          int a = adv[k];
          if (chars[k].ch == u' ' && extraPerGap + extraRest > 0) {
            a += extraPerGap + (extraRest > 0 ? 1 : 0);
            if (extraRest > 0) --extraRest;
          }
          d.text.push_back(chars[k].ch == u'\t' ? u' ' : chars[k].ch);
          d.dx.push_back(a);
          cx += a;
        }
        line.draws.push_back(std::move(d));
      }
      // Set once, by the first line whose bottom passes the box; a line that fits only partly
      // counts as not fitting.
      if (fitCount_ < 0 && line.top + line.height > height_) fitCount_ = line.firstChar;
      y += line.height;
      lines_.push_back(std::move(line));
      start = end;
      firstLine = false;
    } while (start < chars.size());
    y += TwipsToPixels(para.spaceAfter, dpiY_);
    if (pi + 1 < doc.paragraphs.size()) ++pos;  // the paragraph mark
  }
  textHeight_ = y;
  if (fitCount_ < 0) fitCount_ = doc.Length();
}

std::shared_ptr<RichPicture> RichTextLayout::Render(int upTo) const {
  auto picture = std::make_shared<RichPicture>(width_, height_, dpiX_, dpiY_);
  for (const RichLine& line : lines_) {
    // Works by whole lines: a limit inside a line still draws that line to its end.
    if (line.firstChar >= upTo) break;
    for (const RichDraw& d : line.draws) picture->Add(d);
  }
  return picture;
}

void RichPicture::Play(TDC& dc, const RECT& target, int quarterTurns) const {
  // Brings negative turns into 0 to 3, so -1 becomes 3.
  const int q = ((quarterTurns % 4) + 4) % 4;
  const double sx = static_cast<double>(target.right - target.left) / std::max(width_, 1);
  const double sy = static_cast<double>(target.bottom - target.top) / std::max(height_, 1);
  if (sx <= 0 || sy <= 0) return;
  dc.SaveDC();
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextAlign(TA_BASELINE | TA_LEFT);
  for (const RichDraw& d : draws_) {
    LOGFONT f = d.font;
    f.lfHeight = -std::max(1, static_cast<int>(std::lround(std::abs(f.lfHeight) * sy)));
    f.lfWidth = 0;
    f.lfEscapement = f.lfOrientation = q * 900;
    dc.SelectObject(TFont(f));
    dc.SetTextColor(d.color);
    // Positions keep the reference device's layout: advances are scaled cumulatively.
    std::vector<INT> dx(d.dx.size(), 0);
    int64_t sum = 0;
    int given = 0;
    // Rounding the running sum keeps errors from piling up: advances 3, 3, 3 at half scale become
    // 2, 1, 2, a total of 5, where rounding each alone would give 6.
    for (size_t k = 0; k < d.dx.size(); ++k) {
      sum += d.dx[k];
      const int upTo = static_cast<int>(std::lround(sum * sx));
      dx[k] = upTo - given;
      given = upTo;
    }
    const int lx = static_cast<int>(std::lround(d.x * sx)), ly = static_cast<int>(std::lround(d.y * sy));
    // The offset from the corner is turned, not the target: for one turn, lx = 10 and ly = 4 land
    // 4 right of the corner and 10 above it.
    const int x = target.left + (q == 0 ? lx : q == 1 ? ly : q == 2 ? -lx : -ly);
    const int y = target.top + (q == 0 ? ly : q == 1 ? -lx : q == 2 ? -ly : lx);
    dc.ExtTextOutW(x, y, 0, nullptr, d.text, dx.data());
  }
  dc.RestoreDC();
}

}  // namespace kadro::platform
