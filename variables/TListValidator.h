// The validator of a list picture: the completed entry must be one of the list's values, exactly.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/TValidator.h"

class TListValidator : public TPXPictureValidator {
 public:
  // picture: "[" + the list picture's text + "]".
  TListValidator(const std::string& picture, bool autoFill);
  void Error(TWindow* owner) override;  // message 1152
  // While typing: the beginning of one of the values.
  bool IsValidInput(std::string& text, bool suppressFill) override;
  // Completed: one of the values as a whole. A search for ",A,B," in the bracketed text would
  // take "A,B" on the list A,B,C, and would miss values written in quotes.
  bool IsValid(const std::string& text) override;

  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};
