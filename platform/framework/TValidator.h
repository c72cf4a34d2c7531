// Validators of edit controls: the edit asks IsValidInput while the user types, IsValid when the
// entry is completed, and calls Error when IsValid fails.
#pragma once

#include <string>

class TWindow;

class TValidator {
 public:
  // Options: the validator may complete the text itself (fill), converts on transfer, or checks
  // only while the user appends at the end of the text.
  static constexpr unsigned voFill = 0x1, voTransfer = 0x2, voOnAppend = 0x4;

  virtual ~TValidator() = default;
  bool HasOption(unsigned option) const { return (Options & option) != 0; }
  unsigned Options = 0;
  virtual void Error(TWindow* owner);
  // suppressFill: the validator may not complete the text itself.
  virtual bool IsValidInput(std::string& text, bool suppressFill);
  virtual bool IsValid(const std::string& text);
  virtual unsigned Transfer(std::string& text, void* buffer, int direction);
  virtual bool Adjust(std::string& text, unsigned& begin, unsigned& end, int amount);
};

// Accepts a text when each of its characters is in the set. The set is written as characters and
// ranges: "0-9,.-" holds the digits, comma, point and minus (a "-" at either end stands for itself).
class TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(const std::string& set);
  // The set given as its characters, one by one.
  explicit TFilterValidator(std::u32string characters) : chars_(std::move(characters)) {}
  bool IsValidInput(std::string& text, bool suppressFill) override;
  bool IsValid(const std::string& text) override;
  bool Accepts(char32_t c) const;
  const std::u32string& Characters() const { return chars_; }

 private:
  std::u32string chars_;
};

// Picture templates with alternatives: "#" a digit, "?" a letter, "&" a letter (upper-cased),
// "!" any character (upper-cased), "@" any character, ";" takes the next character literally,
// "*" repeats the next item (a number before it gives the count), "{...}" groups, "[...]" is
// optional, "," separates alternatives; every other character stands for itself.
class TPXPictureValidator : public TValidator {
 public:
  TPXPictureValidator(const std::string& picture, bool autoFill = false);
  // While typing: the text is a whole match or the beginning of one.
  bool IsValidInput(std::string& text, bool suppressFill) override;
  // Completed: the text is a whole match.
  bool IsValid(const std::string& text) override;
  virtual const std::string& Picture() const { return picture_; }

 protected:
  std::string picture_;
  bool autoFill_ = false;
};
