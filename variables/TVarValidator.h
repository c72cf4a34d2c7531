// The validator that holds an edit (or the in-place editor's buffer) to a variable's rules:
// which characters may be typed, at most how many lines, at most how many characters per line,
// and whether an overlong line breaks at its last blank (word wrap) or hard at the limit. A tag
// such as "<GS>" counts as the one character it stands for and is never split by a break.
#pragma once

#include "platform/framework/TValidator.h"

#include <cstddef>
#include <optional>
#include <string>

class TEdit;

class TVarValidator : public TFilterValidator {
 public:
  // edit may be null (the in-place editor validates a buffer). validSet holds the characters that
  // may be typed. In wide mode a text the validator rewrites goes back into the edit.
  TVarValidator(TEdit* edit, int maxLines, int maxCharsPerLine, bool wordWrap, std::u32string validSet,
                bool wideMode);

  // Every character in the set and the lines within the limits, after breaking overlong lines;
  // text takes the broken form.
  bool IsValidInput(std::string& text, bool suppressFill) override;
  // The same on a caller's buffer of `size` bytes: the broken text is written back, cut where it
  // would pass the buffer or the lines' room, and never inside a character.
  bool IsValidInput(char* buffer, size_t size, bool suppressFill);
  // Message 32521 for the edit's window.
  void Error(TWindow* owner) override;

  // The text with every line over the limit broken, the overflow flowing into the start of the
  // next line; nothing when the result needs more lines than allowed.
  static std::optional<std::string> BreakLines(const std::string& text, int maxLines, int maxCharsPerLine,
                                               bool wordWrap);

  TEdit* Edit() const { return edit_; }
  int MaxLines() const { return maxLines_; }
  int MaxCharsPerLine() const { return maxChars_; }
  bool WordWrap() const { return wordWrap_; }
  bool WideMode() const { return wide_; }

 private:
  TEdit* edit_;
  int maxLines_;
  int maxChars_;
  bool wordWrap_;
  bool wide_;
};
