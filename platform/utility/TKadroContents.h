// Text of the utility library that holds either narrow (UTF-8) or wide (UTF-16) text and
// converts on demand; names, values and file fields travel in it.
#pragma once

#include <string>
#include <string_view>
#include <variant>

class TKadroContents {
 public:
  TKadroContents() = default;
  TKadroContents(const char* text) : text_(std::string(text ? text : "")) {}  // NOLINT
  TKadroContents(std::string text) : text_(std::move(text)) {}               // NOLINT
  TKadroContents(std::string_view text) : text_(std::string(text)) {}        // NOLINT
  TKadroContents(const char16_t* text) : text_(std::u16string(text ? text : u"")) {}  // NOLINT
  TKadroContents(std::u16string text) : text_(std::move(text)) {}           // NOLINT

  bool IsWide() const { return std::holds_alternative<std::u16string>(text_); }
  bool IsEmpty() const;

  // The text as UTF-8 / UTF-16, converted when held in the other form.
  std::string Narrow() const;
  std::u16string Wide() const;

  void Clear() { text_ = std::string(); }

  friend bool operator==(const TKadroContents& a, const TKadroContents& b) {
    return a.Narrow() == b.Narrow();
  }

 private:
  std::variant<std::string, std::u16string> text_;
};
