// Typing directly into a text object on the design view. The editor reads the text object's own
// layout (lines, character advances, line height and offsets) and never measures itself; every
// keystroke replaces the object's whole text, which lays itself out again. A caret picture
// follows the insertion point, also on rotated text.
//
// The edited text is held in its wide (UTF-16) form, the form the text object lays out: a column
// counts UTF-16 units, and the second unit of a surrogate pair is never a character start, so
// that the caret, Backspace and Delete step over a character beyond the basic plane whole.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "label/TInPlaceEditor.h"
#include "platform/core/WinTypes.h"
#include "platform/utility/TKadroContents.h"

class TBitmap;
class TLabel;
class TText;
class TValidator;

// One line of the edited text: where it starts in the text, its length up to its carriage return
// (or the end) and the x of each character boundary in logical units.
class TLine {
 public:
  // The line that starts at `start` of `text`; `line` is its index in the object's layout.
  TLine(const std::u16string& text, size_t start, const TText& object, int line);

  int Length() const { return length_; }
  bool IsLast() const { return last_; }
  bool IsRightToLeft() const { return rtl_; }
  size_t Start() const { return start_; }
  // Where the next line starts: after the carriage return, and after a line feed only when one
  // follows it; none (npos) for the last line. Never beyond the end of the text.
  size_t NextLine() const { return next_; }
  // The separator that ends the line: 0 (last line), 1 (a lone carriage return) or 2 (CR LF).
  int SeparatorLength() const { return static_cast<int>(next_ == std::u16string::npos ? 0 : next_ - start_ - length_); }
  int XOf(int column) const;
  bool IsCharStart(int column) const;
  int ColumnAt(int x) const;

 private:
  size_t start_;
  int length_ = 0;
  bool last_ = true;
  bool rtl_ = false;
  size_t next_ = std::u16string::npos;
  std::vector<int> positions_;
  std::vector<uint8_t> starts_;
};

class TOnScreenEdit : public TInPlaceEditor {
 public:
  // The editor's line table, as the text object's layout.
  static constexpr int MaxLines = 100;
  // Texts stop growing at this many characters.
  static constexpr int MaxChars = 2047;

  // Starts editing `object`. A new object that is not on the label yet is handed to the label
  // (the label owns it from then on). The document is marked modified.
  TOnScreenEdit(TLabel* label, TText* object, bool newObject);
  // Ends editing by the end result: 0 (Escape) gives back the text as it was before editing
  // (a new object goes); otherwise the text stays with one undo step. A text left empty is
  // removed, through an undo step when it existed before.
  ~TOnScreenEdit() override;
  TOnScreenEdit(const TOnScreenEdit&) = delete;
  TOnScreenEdit& operator=(const TOnScreenEdit&) = delete;

  // A key (isChar false: a virtual key) or a character (UTF-16 unit) with its repeat count.
  // Answers the end result: 1 taken, 0 Escape, 2 Ctrl+Enter, 3 Tab or a refused line break,
  // 4 Shift+Tab.
  int HandleKey(UINT key, int repeat, bool isChar);
  // 2 outside the object (editing ends), 1 after the caret went to the nearest boundary.
  int PlaceCaretAt(POINT logical);
  TText* GetTextObject() const { return object_; }
  void ShowCaret();
  void HideCaret();
  void UpdateLayout();
  void RestoreLines();

  // The caret point (logical units) of a line and column, with the quarter the text faces.
  POINT CaretPoint(int line, int column, int* quarter) const;
  int Quarter() const;
  int CaretLine() const { return caretLine_; }
  int CaretColumn() const { return caretColumn_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  const TLine& Line(int i) const { return *lines_[static_cast<size_t>(i)]; }
  int EndResult() const { return endResult_; }
  SIZE CaretSize() const { return SIZE{caretWidth_, caretHeight_}; }
  const TBitmap* CaretBitmap() const { return caretBitmap_.get(); }
  const std::u16string& Text() const { return text_; }

 private:
  void BuildLines();
  void PlaceCaret();
  void MakeCaretBitmap();
  bool FreeAngle() const;
  int Angle() const;
  // Index in the text of the caret.
  size_t CaretIndex() const;
  void DeleteAtCaret();
  void InsertAtCaret(char16_t ch);
  bool TakeText(const std::u16string& text);
  void StepLeft();
  void StepRight();

  TLabel* label_;
  TText* object_;
  std::vector<std::unique_ptr<TLine>> lines_;
  std::u16string text_;
  TKadroContents original_;
  bool narrow_ = false;
  int caretColumn_ = 0;
  int caretLine_ = 0;
  int caretWidth_ = 0, caretHeight_ = 0;
  int lineHeight_ = 0, lineSpacing_ = 0;
  std::array<int, MaxLines> lineOffsets_{};
  std::shared_ptr<TBitmap> caretBitmap_;
  int endResult_ = 1;
  bool newObject_;
  bool ownsPrintDC_ = false;
  bool caretShown_ = false;
  // The first half of a surrogate pair typed, waiting for its second.
  char16_t pendingHigh_ = 0;
  // The rules of the edited object's variable (characters, lines, line length), or none.
  std::unique_ptr<TValidator> validator_;
};

// The editor open on `label`, or null: the only kind of in-place editor the window opens.
TOnScreenEdit* EditorOn(const TLabel* label);

// Lets a label hand its new texts to the in-place editor (installed once at start-up).
void InstallInPlaceEditorHook();
