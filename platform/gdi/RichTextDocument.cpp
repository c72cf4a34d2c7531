/*
 * Reads RTF into paragraphs of formatted runs, writes such a document back, and builds one from
 * plain text. RtfReader goes through the bytes once with a stack of group states. Control parses
 * what follows a backslash and Word applies it to the top state; Char adds characters to the
 * current run or feeds the font and colour tables, and FlushParagraph closes a paragraph. The
 * tables must come before the text, as fonts and colours are resolved when each character arrives.
 * WriteRtf makes the body first, because that collects the faces and colours its header lists.
 */
#include "platform/gdi/RichTextDocument.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/core/TextConv.h"

namespace kadro::platform {

namespace {

// Numbers of control words are clamped: an editor never writes more, a hostile file gains nothing.
constexpr long kRtfNumberLimit = 1'000'000;
// Nesting deeper than this is read as text of the deepest group kept.
constexpr size_t kRtfMaxDepth = 256;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A font of -1 stands for the document's default font, which FormatOf looks up when a character
// arrives.
struct RtfCharFormat {
  int font = -1;
  int halfPoints = 24;  // the RTF default, 12 points
  bool bold = false, italic = false, underline = false, strike = false;
  int color = 0;  // index in the colour table
  int skipAfterUnicode = 1;
};

struct RtfParaFormat {
  RichAlign align = RichAlign::Left;
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
};

// Where the characters of a group go: into runs, into a font name, into the colour list (where
// only ';' matters), or nowhere.
enum class RtfDest { Text, FontTable, ColorTable, Skip };

// Copied whole at '{' and dropped at '}', which is how the formatting before a group comes back
// after it.
struct RtfState {
  RtfCharFormat chr;
  RtfParaFormat para;
  RtfDest dest = RtfDest::Text;
};

// Single bytes of a code page as UTF-16, converted once per code page.
char16_t ByteInCodePage(unsigned codePage, unsigned char b) {
  if (b < 0x80) return b;
  static std::map<unsigned, std::array<char16_t, 128>> tables;
  auto it = tables.find(codePage);
  if (it == tables.end()) {
    std::array<char16_t, 128> t{};
    const std::string name = CodePageName(codePage);
    for (int i = 0; i < 128; ++i) {
      const char byte = static_cast<char>(0x80 + i);
      const auto utf8 = ConvertEncoding(std::string_view(&byte, 1), name, "UTF-8");
      const std::u16string w = utf8 ? Utf8ToUtf16(*utf8) : std::u16string();
      // A byte that does not become exactly one UTF-16 unit, such as the lead byte of a
      // double-byte character, is shown as '?'.
      t[static_cast<size_t>(i)] = w.size() == 1 ? w[0] : u'?';
    }
    it = tables.emplace(codePage, t).first;
  }
  return it->second[b - 0x80u];
}

// Good for one Read, which moves the document out. The reader holds only a view, so the RTF bytes
// must outlive it.
class RtfReader {
 public:
  explicit RtfReader(std::string_view in) : in_(in) {}

  RichDocument Read() {
    // This bottom state is not popped by EndGroup, so S() has a state even with too many closing
    // braces.
    stack_.push_back(RtfState{});
    // The outermost group is optional for our purposes: text outside it is read the same.
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        // At the depth limit a group is only counted. Its '}' lowers the count again, so the
        // states that were kept still match their own braces.
        if (stack_.size() < kRtfMaxDepth) stack_.push_back(stack_.back());
        else ++overflowDepth_;
        pendingIgnorable_ = false;
      } else if (c == '}') {
        ++pos_;
        EndGroup();
      } else if (c == '\\') {
        ++pos_;
        Control();
      } else if (c == '\r' || c == '\n') {
        // Raw line ends only lay out the file; paragraphs come from \par.
        ++pos_;
      } else {
        ++pos_;
        Char(ByteInCodePage(codePage_, static_cast<unsigned char>(c)));
      }
    }
    FlushParagraph(true);
    if (doc_.paragraphs.empty()) doc_.paragraphs.emplace_back();
    return std::move(doc_);
  }

 private:
  RtfState& S() { return stack_.back(); }

  void EndGroup() {
    if (overflowDepth_ > 0) {
      --overflowDepth_;
      return;
    }
    // Stores a name whose closing ';' is missing before the group ends.
    if (S().dest == RtfDest::FontTable && fontIndex_ >= 0 && !fontName_.empty()) EndFontName();
    if (stack_.size() > 1) stack_.pop_back();  // an extra '}' is passed over
  }

  void EndFontName() {
    std::string name = fontName_;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    if (fontIndex_ >= 0) fonts_[fontIndex_] = name;
    fontName_.clear();
  }

  long Number(bool& has) {
    bool neg = false;
    has = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      neg = true;
      ++pos_;
    }
    long v = 0;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      has = true;
      // Further digits are still consumed, or they would show up as text. For 12345678 the value
      // stops growing at 1234567 and is then cut to 1000000.
      if (v < kRtfNumberLimit) v = v * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    v = std::min(v, kRtfNumberLimit);
    return neg ? -v : v;
  }

  void Control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      switch (c) {
        case '\\': case '{': case '}': Char(static_cast<char16_t>(c)); break;
        case '~': Char(u'\u00A0'); break;
        case '_': Char(u'\u2011'); break;
        case '*': pendingIgnorable_ = true; break;
        case '\'': {
          int v = 0, digits = 0;
          while (digits < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
            const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(in_[pos_++])));
            // For \'e9 this gives 14 * 16 + 9 = 233, which the code page then turns into a
            // character. With fewer than two digits nothing is added.
            v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
            ++digits;
          }
          if (digits == 2) Char(ByteInCodePage(codePage_, static_cast<unsigned char>(v)));
          break;
        }
        case '\r': case '\n': FlushParagraph(false); break;
        default: break;  // \- and the other symbols: nothing to show
      }
      return;
    }
    const size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string word(in_.substr(start, pos_ - start));
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;  // an overlong word is cut, not read as text
    bool has = false;
    const long n = Number(has);
    // One blank ends the control word and belongs to it; a second blank is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    Word(word, has, static_cast<int>(n));
  }

  void Word(const std::string& w, bool has, int n) {
    RtfState& s = S();
    // Taken and cleared before anything else, so that \* acts on the one word behind it.
    const bool ignorable = pendingIgnorable_;
    pendingIgnorable_ = false;
    // Destinations.
    if (w == "fonttbl") { s.dest = RtfDest::FontTable; return; }
    if (w == "colortbl") {
      s.dest = RtfDest::ColorTable;
      colors_.clear();
      red_ = green_ = blue_ = 0;
      return;
    }
    static const char* const skipped[] = {"stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
                                          "footerl", "footerr", "object", "listtable", "listoverridetable",
                                          "generator", "themedata", "colorschememapping", "latentstyles",
                                          "datastore", "xmlnstbl", "rsidtbl", "mmathPr", "pntext", "pntxta",
                                          "pntxtb", "fldinst", "field" /* its result is read below */};
    for (const char* d : skipped)
      if (w == d) {
        // The group's own state stays as it is. Its instruction part is skipped through "fldinst",
        // while the result is read.
        if (w == "field") return;  // the field result group follows; it is read as text
        s.dest = RtfDest::Skip;
        return;
      }
    // \* marks a group that a reader may ignore when it does not know it. From ordinary text the
    // whole group is skipped, except for a field result.
    if (ignorable && s.dest == RtfDest::Text && w != "fldrslt") {
      s.dest = RtfDest::Skip;
      return;
    }
    if (s.dest == RtfDest::Skip) return;
    if (s.dest == RtfDest::ColorTable) {
      // The three parts wait here until the ';' that closes the colour reaches Char.
      if (w == "red") red_ = std::clamp(n, 0, 255);
      else if (w == "green") green_ = std::clamp(n, 0, 255);
      else if (w == "blue") blue_ = std::clamp(n, 0, 255);
      return;
    }
    if (s.dest == RtfDest::FontTable) {
      if (w == "f" && has) {
        if (!fontName_.empty()) EndFontName();
        fontIndex_ = n;
      }
      return;
    }
    if (w == "ansicpg" && has && n > 0) codePage_ = static_cast<unsigned>(n);
    else if (w == "deff" && has) defaultFont_ = n;
    // Character format.
    else if (w == "plain") s.chr = RtfCharFormat{-1, 24, false, false, false, false, 0, s.chr.skipAfterUnicode};
    else if (w == "f" && has) s.chr.font = n;
    else if (w == "fs" && has) s.chr.halfPoints = std::clamp(n, 1, 3276);
    else if (w == "b") s.chr.bold = !has || n != 0;
    else if (w == "i") s.chr.italic = !has || n != 0;
    else if (w == "ul") s.chr.underline = !has || n != 0;
    else if (w == "ulnone") s.chr.underline = false;
    else if (w == "strike") s.chr.strike = !has || n != 0;
    else if (w == "cf" && has) s.chr.color = n;
    else if (w == "uc" && has) s.chr.skipAfterUnicode = std::clamp(n, 0, 8);
    else if (w == "u" && has) {
      // The number is a signed 16-bit value, so units from 0x8000 up arrive negative: -3913 +
      // 65536 = 61623, which is U+F0B7.
      Char(static_cast<char16_t>(n < 0 ? n + 65536 : n));
      SkipFallback(s.chr.skipAfterUnicode);
    }
    // Paragraph format.
    else if (w == "pard") s.para = RtfParaFormat{};
    else if (w == "ql") s.para.align = RichAlign::Left;
    else if (w == "qc") s.para.align = RichAlign::Centre;
    else if (w == "qr") s.para.align = RichAlign::Right;
    else if (w == "qj") s.para.align = RichAlign::Justify;
    else if (w == "li" && has) s.para.li = n;
    else if (w == "ri" && has) s.para.ri = n;
    else if (w == "fi" && has) s.para.fi = n;
    else if (w == "sb" && has) s.para.sb = n;
    else if (w == "sa" && has) s.para.sa = n;
    // Special characters.
    else if (w == "par") FlushParagraph(false);
    else if (w == "line") Char(u'\v');  // a line break inside the paragraph
    else if (w == "tab") Char(u'\t');
    else if (w == "emdash") Char(u'\u2014');
    else if (w == "endash") Char(u'\u2013');
    else if (w == "bullet") Char(u'\u2022');
    else if (w == "lquote") Char(u'\u2018');
    else if (w == "rquote") Char(u'\u2019');
    else if (w == "ldblquote") Char(u'\u201C');
    else if (w == "rdblquote") Char(u'\u201D');
    // Anything else is a control word we need not know.
  }

  // The characters that stand in for a \u character in readers without Unicode.
  void SkipFallback(int count) {
    // An escape such as \'80 counts as one character though it takes four bytes, and line ends
    // count as none. A brace stops the skipping early, or the groups would no longer balance.
    while (count > 0 && pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
          pos_ = std::min(pos_ + 4, in_.size());
        } else if (pos_ + 1 < in_.size() && IsLetter(in_[pos_ + 1])) {
          return;  // a control word ends the fallback
        } else {
          pos_ = std::min(pos_ + 2, in_.size());
        }
      } else if (c == '\r' || c == '\n') {
        ++pos_;
        continue;
      } else {
        ++pos_;
      }
      --count;
    }
  }

  RichRun FormatOf(const RtfCharFormat& c) const {
    RichRun r;
    auto f = fonts_.find(c.font >= 0 ? c.font : defaultFont_);
    if (f != fonts_.end() && !f->second.empty()) r.face = f->second;
    r.halfPoints = c.halfPoints;
    r.bold = c.bold;
    r.italic = c.italic;
    r.underline = c.underline;
    r.strike = c.strike;
    // Index 0 and numbers beyond the table give colour 0, so a damaged reference cannot read
    // outside the list.
    r.color = c.color > 0 && static_cast<size_t>(c.color) < colors_.size() ? colors_[static_cast<size_t>(c.color)] : 0;
    return r;
  }

  void Char(char16_t ch) {
    RtfState& s = S();
    if (s.dest == RtfDest::Skip) return;
    if (s.dest == RtfDest::FontTable) {
      if (ch < 0x80) fontName_.push_back(static_cast<char>(ch));
      else fontName_ += Utf16ToUtf8(std::u16string(1, ch));
      if (ch == u';') EndFontName();
      return;
    }
    if (s.dest == RtfDest::ColorTable) {
      if (ch == u';') {
        // The usual table opens with a bare ';', which stores 0 at index 0. The first colour
        // written out is then index 1, just as \cf1 expects.
        colors_.push_back(RGB(red_, green_, blue_));
        red_ = green_ = blue_ = 0;
      }
      return;
    }
    RichRun f = FormatOf(s.chr);
    // Remembered with each character because the group may close before \par: in "{\qc Title}\par"
    // the state is back to left by then, yet the paragraph must be centred.
    paraFormat_ = s.para;
    havePara_ = true;
    // Characters of equal format share one run; a new run begins only when the format changes.
    if (current_.runs.empty() || !current_.runs.back().SameFormat(f)) {
      f.text.clear();
      current_.runs.push_back(f);
    }
    current_.runs.back().text.push_back(ch);
  }

  void FlushParagraph(bool atEnd) {
    // Text that ends in \par gets no extra empty paragraph at the end of the input.
    if (atEnd && current_.runs.empty() && !doc_.paragraphs.empty()) return;
    const RtfState& s = S();
    const RtfParaFormat& pf = havePara_ || atEnd ? (current_.runs.empty() ? s.para : paraFormat_) : s.para;
    current_.align = pf.align;
    current_.leftIndent = pf.li;
    current_.rightIndent = pf.ri;
    current_.firstIndent = pf.fi;
    current_.spaceBefore = pf.sb;
    current_.spaceAfter = pf.sa;
    // The format in force at the paragraph's end is kept as well, so that an empty paragraph still
    // has a font and size.
    current_.mark = FormatOf(s.chr);
    // Input without any text adds nothing here; Read then supplies one default paragraph.
    if (!atEnd || !current_.runs.empty()) doc_.paragraphs.push_back(std::move(current_));
    current_ = RichParagraph{};
    havePara_ = false;
  }

  std::string_view in_;
  size_t pos_ = 0;
  std::vector<RtfState> stack_;
  size_t overflowDepth_ = 0;
  bool pendingIgnorable_ = false;
  unsigned codePage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, std::string> fonts_;
  int fontIndex_ = -1;
  std::string fontName_;
  std::vector<COLORREF> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  RichDocument doc_;
  RichParagraph current_;
  RtfParaFormat paraFormat_;
  bool havePara_ = false;
};

// Writes text so that RtfReader gets the same characters back. The blank after \tab and \line ends
// the word, so that following letters do not join it.
void AppendEscaped(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == u'\t') {
      out += "\\tab ";
    } else if (c == u'\v') {
      out += "\\line ";
    } else if (c >= 0x20 && c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[24];
      std::snprintf(buf, sizeof buf, "\\u%d?", c >= 0x8000 ? static_cast<int>(c) - 65536 : static_cast<int>(c));
      out += buf;
    }
  }
}

}  // namespace

// Equals the size of PlainText(): UTF-16 units plus one for each break between paragraphs. "ab"
// and "c" give 3 + 1 = 4, and no paragraphs give 0.
int RichDocument::Length() const {
  int n = 0;
  for (const auto& p : paragraphs)
    for (const auto& r : p.runs) n += static_cast<int>(r.text.size());
  return n + std::max(static_cast<int>(paragraphs.size()) - 1, 0);
}

std::u16string RichDocument::PlainText() const {
  std::u16string out;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out.push_back(u'\r');
    for (const auto& r : paragraphs[i].runs) out += r.text;
  }
  return out;
}

RichDocument ReadRtf(std::string_view rtf) { return RtfReader(rtf).Read(); }

std::string WriteRtf(const RichDocument& doc) {
  std::vector<std::string> faces;
  std::vector<COLORREF> colors;
  auto faceIndex = [&](const std::string& f) {
    auto it = std::find(faces.begin(), faces.end(), f);
    if (it != faces.end()) return static_cast<int>(it - faces.begin());
    faces.push_back(f);
    return static_cast<int>(faces.size() - 1);
  };
  auto colorIndex = [&](COLORREF c) {
    // Index 0 is the empty first entry of the colour table, so the listed colours count from 1,
    // hence the + 1 below.
    if (c == 0) return 0;
    auto it = std::find(colors.begin(), colors.end(), c);
    if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
    colors.push_back(c);
    return static_cast<int>(colors.size());
  };
  std::string body;
  char buf[160];
  for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
    const RichParagraph& p = doc.paragraphs[i];
    // Indexed by the value of RichAlign, so the order here must follow that enum.
    static const char* const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    std::snprintf(buf, sizeof buf, "\\pard%s\\li%d\\ri%d\\fi%d\\sb%d\\sa%d ", aligns[static_cast<int>(p.align)], p.leftIndent,
                  p.rightIndent, p.firstIndent, p.spaceBefore, p.spaceAfter);
    body += buf;
    auto format = [&](const RichRun& r) {
      // \plain clears what the run before had set, so only the attributes that are on need naming.
      // The index calls also enter new faces and colours in the lists.
      std::snprintf(buf, sizeof buf, "\\plain\\f%d\\fs%d%s%s%s%s\\cf%d ", faceIndex(r.face), r.halfPoints, r.bold ? "\\b" : "",
                    r.italic ? "\\i" : "", r.underline ? "\\ul" : "", r.strike ? "\\strike" : "", colorIndex(r.color));
      body += buf;
    };
    if (p.runs.empty()) format(p.mark);
    for (const RichRun& r : p.runs) {
      format(r);
      AppendEscaped(body, r.text);
    }
    // \par stands between paragraphs and not behind the last one, which the reader closes at the
    // end of the input.
    if (i + 1 < doc.paragraphs.size()) body += "\\par\n";
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (size_t i = 0; i < faces.size(); ++i) {
    std::snprintf(buf, sizeof buf, "{\\f%zu\\fnil ", i);
    out += buf;
    AppendEscaped(out, Utf8ToUtf16(faces[i]));
    out += ";}";
  }
  out += "}\n{\\colortbl ;";
  for (COLORREF c : colors) {
    std::snprintf(buf, sizeof buf, "\\red%d\\green%d\\blue%d;", GetRValue(c), GetGValue(c), GetBValue(c));
    out += buf;
  }
  out += "}\n" + body + "}\n";
  return out;
}

RichDocument PlainTextDocument(std::u16string_view text, const RichRun& format) {
  RichDocument doc;
  RichParagraph p;
  p.mark = format;
  p.mark.text.clear();
  // Only the runs are cleared, so each following paragraph keeps the same mark.
  auto flush = [&] {
    doc.paragraphs.push_back(p);
    p.runs.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      // CR LF is one break, while a lone CR or LF is a break of its own.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      flush();
      continue;
    }
    // A run is made only when a character arrives, so an empty line becomes a paragraph without
    // runs.
    if (p.runs.empty()) {
      p.runs.push_back(format);
      p.runs.back().text.clear();
    }
    p.runs.back().text.push_back(c);
  }
  // Done without a test: empty text gives one empty paragraph, and "a\n" gives two.
  flush();
  return doc;
}

size_t FindControlWord(std::string_view rtf, std::string_view word, size_t from) {
  for (size_t i = from; i < rtf.size(); ++i) {
    if (rtf[i] != '\\') continue;
    // A backslash escaped by the one before it starts no control word.
    size_t run = 0;
    // Counts the backslashes directly before this one. In \\fs the second has one before it and is
    // escaped; in \\\fs the third has two and starts a control word.
    for (size_t k = i; k > 0 && rtf[k - 1] == '\\'; --k) ++run;
    if (run % 2 == 1) continue;
    if (rtf.compare(i + 1, word.size(), word) != 0) continue;
    const size_t after = i + 1 + word.size();
    // A letter here means a longer word that merely begins with the one sought.
    if (after < rtf.size() && IsLetter(rtf[after])) continue;
    return i;
  }
  return std::string_view::npos;
}

bool HasRealSizeWord(std::string_view rtf) {
  for (size_t at = FindControlWord(rtf, "fs", 0); at != std::string_view::npos; at = FindControlWord(rtf, "fs", at + 1)) {
    // Skips the backslash and the two letters. \fs without a digit behind it does not count, and
    // the search goes on.
    const size_t d = at + 3;
    if (d < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[d]))) return true;
  }
  return false;
}

}  // namespace kadro::platform
