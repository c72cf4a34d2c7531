// The validators the pictures and formats attach to the edit control of a variable's value:
// a character filter that reads escapes of control characters, and the date and time validators
// that check the completed entry with their picture as well.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/TValidator.h"

class TEdit;
class TDatePicture;
class TTimePicture;

// Gives the edit the validator; answers 0, or -2 without an edit.
int AttachValidatorTo(TEdit* edit, std::unique_ptr<TValidator> validator);

// A filter whose tests read "<NAME>" and "<#hh>" escapes as the characters they stand for, so a
// control character may be typed as its escape where only the character itself is allowed.
// Bound to a picture, the completed entry must also be a value the picture prints as typed.
class TKadroFilterValidator : public TFilterValidator {
 public:
  using TPrintCheck = std::function<bool(const std::string& decoded)>;
  explicit TKadroFilterValidator(const std::string& set, TPrintCheck printable = nullptr)
      : TFilterValidator(set), printable_(std::move(printable)) {}
  void Error(TWindow* owner) override;  // message 32521
  bool IsValidInput(std::string& text, bool suppressFill) override;
  bool IsValid(const std::string& text) override;

 private:
  TPrintCheck printable_;
};

// Digits and the picture's separator ("/", else ".", else "-"); the completed entry must also be
// a valid date of the picture.
class TDateValidator : public TFilterValidator {
 public:
  explicit TDateValidator(TDatePicture* picture);
  void Error(TWindow* owner) override;  // message 1057
  bool IsValid(const std::string& text) override;

 private:
  TDatePicture* picture_;  // not owned: it lives as long as the variable
};

// Digits, ":" and the characters of the picture's designators; the completed entry is the time
// before its first blank, then a designator of the picture (when it has some), and must be a
// valid time of the picture.
class TTimeValidator : public TFilterValidator {
 public:
  explicit TTimeValidator(TTimePicture* picture);
  void Error(TWindow* owner) override;  // message 1058
  bool IsValid(const std::string& text) override;

 private:
  TTimePicture* picture_;  // not owned
  std::string am_, pm_;
};
