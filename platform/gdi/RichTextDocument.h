// Formatted text as a rich-text editor writes it in RTF: paragraphs of runs, each run with its face,
// size, styles and colour. The reader takes the subset such editors produce (groups, font and
// colour tables, sizes, bold, italic, underline, strike-through, paragraph alignment, indents and
// spacing, tabs, \u with its fallback, \'hh in the document's code page); unknown control words and
// destinations are passed over, and broken input (unbalanced braces, huge numbers, a cut-off end)
// gives what could be read. The writer produces RTF the reader reads back to the same document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WinTypes.h"

namespace kadro::platform {

struct RichRun {
  std::u16string text;  // a tab is '\t'
  std::string face = "Arial";
  int halfPoints = 20;
  bool bold = false, italic = false, underline = false, strike = false;
  COLORREF color = 0;  // 0x00BBGGRR

  bool SameFormat(const RichRun& o) const {
    return face == o.face && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
           underline == o.underline && strike == o.strike && color == o.color;
  }
  bool operator==(const RichRun& o) const { return text == o.text && SameFormat(o); }
};

enum class RichAlign { Left, Centre, Right, Justify };

struct RichParagraph {
  RichAlign align = RichAlign::Left;
  int leftIndent = 0, rightIndent = 0, firstIndent = 0;  // twips
  int spaceBefore = 0, spaceAfter = 0;                    // twips
  std::vector<RichRun> runs;
  // The format of an empty paragraph's mark (its height counts in the layout).
  RichRun mark;

  bool operator==(const RichParagraph& o) const {
    return align == o.align && leftIndent == o.leftIndent && rightIndent == o.rightIndent &&
           firstIndent == o.firstIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter && runs == o.runs;
  }
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;

  // Characters as a rich-edit control counts them: each paragraph's characters, and one mark
  // between paragraphs.
  int Length() const;
  std::u16string PlainText() const;  // paragraphs joined by "\r"
  bool operator==(const RichDocument& o) const { return paragraphs == o.paragraphs; }
  // Applies a change to every run (and paragraph mark).
  template <class F>
  void ForEachRun(F&& f) {
    for (auto& p : paragraphs) {
      for (auto& r : p.runs) f(r);
      f(p.mark);
    }
  }
};

// Reads RTF; never fails (the worst input gives an empty document or the text it could read).
RichDocument ReadRtf(std::string_view rtf);
// Writes the document as RTF with its font and colour tables.
std::string WriteRtf(const RichDocument& doc);
// Plain text ("\r\n" or "\n" between paragraphs) in one format.
RichDocument PlainTextDocument(std::u16string_view text, const RichRun& format);

// Whether RTF holds a real \fs control word followed by a number (not "\\fs" text, not a longer
// word such as \fswiss).
bool HasRealSizeWord(std::string_view rtf);
// The position of the next real control word `word` (without its backslash) at or after `from`,
// when the character after it is not a letter; npos when none.
size_t FindControlWord(std::string_view rtf, std::string_view word, size_t from);

}  // namespace kadro::platform
