// The class framework's command-line tokenizer. It walks a command line (without the program
// name) and yields names, options (the text after "-" or "/"), option values (after ":" or "=")
// and finally Done. Double quotes group a token that holds blanks; the quotes are dropped.
#pragma once

#include <string>

class TCmdLine {
 public:
  enum TKind { Start, Name, Option, Value, Done };

  explicit TCmdLine(const std::string& cmdLine);

  // Moves to the next token and answers its kind.
  TKind NextToken(bool removeCurrent = false);
  TKind GetTokenKind() const { return kind_; }
  const std::string& GetToken() const { return token_; }
  // The text still to come, after the current token.
  std::string GetRest() const { return text_.substr(pos_); }
  const std::string& GetLine() const { return text_; }
  void Reset();

 private:
  std::string ReadWord(bool stopAtValue);

  std::string text_;
  size_t pos_ = 0;
  TKind kind_ = Start;
  std::string token_;
  size_t tokenStart_ = 0;
};

// The command line as one text from argument texts: arguments holding blanks are quoted.
std::string JoinCommandLine(int argc, const char* const* argv, int first);
