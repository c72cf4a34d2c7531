/*
 * Walks the text with a single position: each NextToken goes on where the last one stopped, and
 * the kind of the previous token decides whether ":" or "=" opens a value. For "/p:a b" it yields
 * Option "p", Value "a", Name "b", then Done, which stays until Reset.
 */
#include "platform/framework/TCmdLine.h"

TCmdLine::TCmdLine(const std::string& cmdLine) : text_(cmdLine) {}

void TCmdLine::Reset() {
  pos_ = 0;
  kind_ = Start;
  token_.clear();
}

std::string TCmdLine::ReadWord(bool stopAtValue) {
  std::string word;
  bool quoted = false;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '"') {
      quoted = !quoted;
      ++pos_;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) break;
    if (!quoted && stopAtValue && (c == ':' || c == '=')) break;
    word += c;
    ++pos_;
  }
  return word;
}

TCmdLine::TKind TCmdLine::NextToken(bool removeCurrent) {
  // Cuts the current token out of the line together with its leading sign and quotes; blanks
  // around it stay. The position moves back to the cut, so reading goes on with the text that
  // followed.
  if (removeCurrent && kind_ != Start && kind_ != Done) {
    text_.erase(tokenStart_, pos_ - tokenStart_);
    pos_ = tokenStart_;
  }
  if (kind_ == Done) return Done;
  // A value follows its option directly after ":" or "=".
  if (kind_ == Option && pos_ < text_.size() && (text_[pos_] == ':' || text_[pos_] == '=')) {
    tokenStart_ = pos_;
    ++pos_;
    token_ = ReadWord(false);
    return kind_ = Value;
  }
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  tokenStart_ = pos_;
  if (pos_ >= text_.size()) {
    token_.clear();
    return kind_ = Done;
  }
  if (text_[pos_] == '-' || text_[pos_] == '/') {
    ++pos_;
    token_ = ReadWord(true);
    return kind_ = Option;
  }
  token_ = ReadWord(false);
  return kind_ = Name;
}

std::string JoinCommandLine(int argc, const char* const* argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (i > first) line += ' ';
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
      line += '"' + arg + '"';
    else
      line += arg;
  }
  return line;
}
