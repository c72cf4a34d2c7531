/*
 * Turns one command line into a JobCommand record: ParseJobCommand cuts off the keyword, the table
 * gives its code, and ParseParameters reads what that command takes through a JobLineReader, which
 * remembers the position behind the last token. The tokens come from NextJobToken, so quotes,
 * escapes and length limits follow one set of rules. The record starts with code 8 and gets the
 * command's own code once its required parameters are read. JobTextQualifier is the one state kept
 * between lines.
 */
#include "printrun/JobCommand.h"

#include "platform/core/TextConv.h"

#include <array>
#include <utility>

uint8_t JobTextQualifier = '"';

namespace {

// Token buffers in characters, terminator included.
constexpr int kTextBuffer = 255;
constexpr int kLongTextBuffer = 260;
constexpr int kValueBuffer = 4096;

bool IsJobWhiteSpace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

std::u16string UpperAscii(std::u16string text) {
  for (auto& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

// The word must be given in capitals, since the token alone is raised.
bool EqualsAsciiNoCase(const std::u16string& token, const char* word) {
  return UpperAscii(token) == std::u16string(word, word + std::char_traits<char>::length(word));
}

std::string Narrow(const std::u16string& text) { return kadro::platform::Utf16ToUtf8(text); }

// A signed decimal from the start of the token: a sign and the leading digits; 0 without any.
// One beyond what 32 bits hold is held at the nearest end, and *tooLarge says so.
int32_t TokenNumber(const std::u16string& token, bool* tooLarge = nullptr) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == u'-' || token[i] == u'+')) negative = token[i++] == u'-';
  int64_t value = 0;
  // A value held at 2147483648 grows to at most 21474836489 with the next digit and is then held
  // back again, so a long row of digits cannot overflow 64 bits.
  for (; i < token.size() && token[i] >= u'0' && token[i] <= u'9'; ++i) {
    value = value * 10 + (token[i] - u'0');
    if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;  // saturates below
  }
  if (negative) value = -value;
  // The flag is set but never cleared, so ParsePrint can share one over its four counts without a
  // later good number hiding an earlier bad one.
  if (tooLarge != nullptr && (value > INT32_MAX || value < INT32_MIN)) *tooLarge = true;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The size must equal the number of entries: a larger one would leave null words at the end, which
// KeywordCode would measure as strings.
constexpr std::array<std::pair<const char*, int32_t>, 32> kKeywords{{
    {"LABEL", JobCmdLabel},
    {"FILEOPEN", JobCmdLabel},
    {"SET", JobCmdSet},
    {"PRINT", JobCmdPrint},
    {"FILEPRINT", JobCmdPrint},
    {"QUIT", JobCmdQuit},
    {"FILEEXIT", JobCmdQuit},
    {"RETURN", JobCmdReturn},
    {"PORT", JobCmdPort},
    {"FILECLOSE", JobCmdFileClose},
    {"LABELCLOSE", JobCmdFileClose},
    {"MESSAGEBOX", JobCmdMessageBox},
    {"DELETEFILE", JobCmdDeleteFile},
    {"CREATEFILE", JobCmdCreateFile},
    {"LOGIN", JobCmdLogin},
    {"OEMTOANSI", JobCmdOemToAnsi},
    {"PRINTER", JobCmdPrinter},
    {"PRINTJOBNAME", JobCmdPrintJobName},
    {"SESSIONSTART", JobCmdSessionStart},
    {"SESSIONPRINT", JobCmdSessionPrint},
    {"SESSIONEND", JobCmdSessionEnd},
    {"IMPORTLABEL", JobCmdImportLabel},
    {"SETDATABASE", JobCmdSetDatabase},
    {"SETTABLE", JobCmdSetTable},
    {"SETPRINTPARAM", JobCmdSetPrintParam},
    {"TEXTQUALIFIER", JobCmdTextQualifier},
    {"EXPORTLABEL", JobCmdExportLabel},
    {"USERNAME", JobCmdUserName},
    {"WORKSTATION", JobCmdWorkstation},
    {"PARENTPRINTJOBID", JobCmdParentPrintJobId},
    {"IGNOREERROR", JobCmdIgnoreError},
    {"CLEARVARIABLEVALUES", JobCmdClearVariableValues},
}};

int32_t KeywordCode(const std::u16string& keyword) {
  const std::u16string upper = UpperAscii(keyword);
  for (const auto& [word, code] : kKeywords)
    if (upper == std::u16string(word, word + std::char_traits<char>::length(word))) return code;
  return JobCmdSyntaxError;
}

// The parameters of one line: the position behind the last token read and the reads of the
// part of the line behind the keyword.
class JobLineReader {
 public:
  explicit JobLineReader(const std::u16string& text) : text_(text) {}

  // A required token at the current position.
  bool Required(std::u16string& out, int buffer, bool escapes, int quote = '"') {
    const int r = NextJobToken(text_, pos_, out, buffer, escapes, quote);
    if (r < 0) return false;
    pos_ = r;
    return true;
  }
  // An optional token: behind the next comma of the rest of the line. Once one is missing, the
  // later ones are not read either.
  bool Optional(std::u16string& out, int buffer, bool escapes) {
    if (!more_) return false;
    const size_t comma = text_.find(u',', static_cast<size_t>(pos_));
    if (comma == std::u16string::npos) return more_ = false;
    // Reading starts behind the comma, not at it, because NextJobToken recognises no quote after a
    // comma it passes itself; so in a,"b c" the second text is read whole.
    const int r = NextJobToken(text_, static_cast<int>(comma) + 1, out, buffer, escapes);
    // The position stays in front of the comma: an overlong parameter is still left over and
    // RestIsBlank refuses the line, while PRINT 5, with nothing behind the comma keeps its
    // defaults.
    if (r < 0) return more_ = false;
    pos_ = r;
    return true;
  }
  bool OptionalNumber(int32_t& value, int buffer, bool escapes, bool* tooLarge = nullptr) {
    std::u16string token;
    if (!Optional(token, buffer, escapes)) return false;
    value = TokenNumber(token, tooLarge);
    return true;
  }
  // Moves behind the first "=" of the whole line; false without one.
  bool BehindEquals() {
    const size_t eq = text_.find(u'=');
    if (eq == std::u16string::npos) return false;
    pos_ = static_cast<int>(eq) + 1;
    return true;
  }
  bool CommaFollows() const { return text_.find(u',', static_cast<size_t>(pos_)) != std::u16string::npos; }
  // Whether nothing but white space and commas (empty places) is left behind the last token read.
  bool RestIsBlank() const {
    for (size_t i = static_cast<size_t>(pos_); i < text_.size(); ++i)
      if (!IsJobWhiteSpace(text_[i]) && text_[i] != u',') return false;
    return true;
  }
  // Needs a CommaFollows that answered true; without a comma the position would become 0 and the
  // keyword would be read again as a parameter.
  void MoveBehindComma() { pos_ = static_cast<int>(text_.find(u',', static_cast<size_t>(pos_))) + 1; }
  void SetPosition(int pos) { pos_ = pos; }

 private:
  // Held by reference: the line must outlive the reader and stay unchanged while it reads.
  const std::u16string& text_;
  int pos_ = 0;
  bool more_ = true;
};

void ParsePrint(JobLineReader& in, JobCommand& cmd, int32_t code) {
  std::u16string token;
  if (!in.Required(token, kTextBuffer, false)) return;
  cmd.QuantityIsWord = true;
  if (EqualsAsciiNoCase(token, "UNLIMITED")) cmd.Quantity = -1;
  else if (EqualsAsciiNoCase(token, "VARIABLE")) cmd.Quantity = -2;
  else cmd.Quantity = TokenNumber(token, &cmd.CountTooLarge), cmd.QuantityIsWord = false;
  const size_t digit = !token.empty() && (token[0] == u'-' || token[0] == u'+') ? 1 : 0;
  // A quantity of 0 is readable when a digit stands first or behind the sign: 0 and +0 pass, while
  // abc, x5 and a lone - are marked.
  cmd.QuantityUnreadable = cmd.Quantity == 0 && !(digit < token.size() && token[digit] >= u'0' && token[digit] <= u'9') &&
                           !EqualsAsciiNoCase(token, "UNLIMITED") && !EqualsAsciiNoCase(token, "VARIABLE");
  cmd.Skip = 0;
  cmd.Copies = 1;
  cmd.LabelSets = 1;
  if (in.OptionalNumber(cmd.Skip, kTextBuffer, false, &cmd.CountTooLarge) &&
      in.OptionalNumber(cmd.Copies, kTextBuffer, false, &cmd.CountTooLarge))
    in.OptionalNumber(cmd.LabelSets, kTextBuffer, false, &cmd.CountTooLarge);
  // An empty place can read as 0: in PRINT 5,0,, the copies come out as an empty token and become
  // 1 here.
  if (cmd.Copies == 0) cmd.Copies = 1;
  if (cmd.LabelSets == 0) cmd.LabelSets = 1;
  cmd.Code = code;
}

void ParseSet(JobLineReader& in, JobCommand& cmd) {
  std::u16string name, value;
  if (!in.Required(name, kTextBuffer, true) || !in.BehindEquals()) return;
  // The name is read before the value: the report of a value that cannot be read names it.
  cmd.Text1 = Narrow(name);
  // A qualifier of 128 or more matches no character: values are plain tokens then.
  const int quote = JobTextQualifier < 128 ? JobTextQualifier : -1;
  // SET a= has no token behind the sign and gives 9, as does a value over 4095 characters; SET
  // a="" with the default quote character gives an empty value and succeeds. Without a name or an
  // = the code stays 8.
  if (!in.Required(value, kValueBuffer, true, quote)) {
    cmd.Code = JobCmdBadSetValue;
    return;
  }
  cmd.WideValue = std::move(value);
  // -9999 marks a number the line does not give, which keeps a written 0 apart from a missing one.
  cmd.Number1 = cmd.Number2 = -9999;
  if (in.OptionalNumber(cmd.Number1, kTextBuffer, true)) in.OptionalNumber(cmd.Number2, kTextBuffer, true);
  cmd.Code = JobCmdSet;
}

// The commands whose only parameter is one required text.
bool ParseOneText(JobLineReader& in, std::string& field, int buffer, bool escapes) {
  std::u16string token;
  if (!in.Required(token, buffer, escapes)) return false;
  field = Narrow(token);
  return true;
}

// missingCode decides what a missing or overlong text means: SETTABLE a= answers 23 with the name
// still in Text1, SETPRINTPARAM a= answers 8 with the name cleared.
void ParseNameEqualsText(JobLineReader& in, JobCommand& cmd, int32_t code, bool escapes, int32_t missingCode) {
  std::u16string name, text;
  if (!in.Required(name, kTextBuffer, escapes) || !in.BehindEquals()) return;
  cmd.Text1 = Narrow(name);
  if (!in.Required(text, kTextBuffer, escapes)) {
    cmd.Code = missingCode;
    // A line that is no command carries nothing.
    if (missingCode == JobCmdSyntaxError) cmd.Text1.clear();
    return;
  }
  cmd.Text2 = Narrow(text);
  cmd.Code = code;
}

// A break leads to the assignment of the code at the end; a plain return before it leaves 8 or the
// error code set on the way.
void ParseParameters(JobLineReader& in, JobCommand& cmd, int32_t code) {
  std::u16string token;
  switch (code) {
    case JobCmdLabel:
      if (!ParseOneText(in, cmd.Text1, kTextBuffer, false)) return;
      cmd.Text2.clear();
      if (in.Optional(token, kTextBuffer, false)) cmd.Text2 = Narrow(token);
      break;
    case JobCmdSet:
      return ParseSet(in, cmd);
    case JobCmdPrint:
    case JobCmdSessionPrint:
      return ParsePrint(in, cmd, code);
    case JobCmdPort:
      if (!ParseOneText(in, cmd.Text1, kLongTextBuffer, false)) return;
      if (in.Optional(token, kTextBuffer, false)) cmd.Text1 += "," + Narrow(token);
      break;
    case JobCmdMessageBox:
      if (!ParseOneText(in, cmd.Text1, kTextBuffer, true)) return;
      cmd.Text2.clear();
      if (in.Optional(token, kTextBuffer, false)) cmd.Text2 = Narrow(token);
      break;
    case JobCmdOemToAnsi:
    case JobCmdIgnoreError:
      if (!in.Required(token, kTextBuffer, false)) return;
      cmd.Flag = EqualsAsciiNoCase(token, "ON") ? 1 : 0;
      break;
    case JobCmdImportLabel:
      if (!ParseOneText(in, cmd.Text1, kTextBuffer, false) || !in.CommaFollows()) return;
      // Required could pass the comma by itself, but would then take a quoted target as plain text
      // and end it at its first space.
      in.MoveBehindComma();
      if (!ParseOneText(in, cmd.Text2, kTextBuffer, false)) {
        cmd.Code = JobCmdBadSetValue;
        return;
      }
      cmd.Number1 = cmd.Number2 = 0;
      if (in.OptionalNumber(cmd.Number1, kTextBuffer, true)) in.OptionalNumber(cmd.Number2, kTextBuffer, true);
      break;
    case JobCmdExportLabel:
      if (!ParseOneText(in, cmd.Text1, kTextBuffer, false)) return;
      cmd.Number1 = 0;
      cmd.Flag = 0;
      if (in.OptionalNumber(cmd.Number1, kTextBuffer, false) && in.Optional(token, kTextBuffer, true))
        cmd.Flag = EqualsAsciiNoCase(token, "TRUE") ? 1 : 0;
      break;
    case JobCmdSetDatabase:
    case JobCmdSetTable:
      return ParseNameEqualsText(in, cmd, code, false, JobCmdMissingTableName);
    case JobCmdSetPrintParam:
      return ParseNameEqualsText(in, cmd, code, true, JobCmdSyntaxError);
    // This case changes a value outside the record, so it checks the rest of the line itself: the
    // check in ParseJobCommand runs later and could discard the record but not restore the
    // character.
    case JobCmdTextQualifier:
      // A line that fails leaves the qualifier as it was.
      if (!in.Required(token, kTextBuffer, true) || !in.RestIsBlank()) return;
      // The token is read with the double quote as its quote whatever the qualifier is now, so
      // TEXTQUALIFIER "" gives an empty token and restores the default.
      JobTextQualifier = token.empty() ? '"' : static_cast<uint8_t>(token[0] & 0xFF);
      break;
    case JobCmdDeleteFile:
    case JobCmdCreateFile:
    case JobCmdLogin:
    case JobCmdUserName:
      if (!ParseOneText(in, cmd.Text1, kTextBuffer, false)) return;
      break;
    case JobCmdPrinter:
    case JobCmdPrintJobName:
      if (!ParseOneText(in, cmd.Text1, kLongTextBuffer, false)) return;
      break;
    case JobCmdWorkstation:
      if (!ParseOneText(in, cmd.Text2, kTextBuffer, false)) return;
      break;
    case JobCmdParentPrintJobId:
      if (!ParseOneText(in, cmd.Text3, kTextBuffer, false)) return;
      break;
    default:
      cmd.Code = code;
      return;  // no parameters: the rest of the line is ignored
  }
  cmd.Code = code;
}

// Must name the codes that fall to the default of ParseParameters. One left out here would have
// its line refused for text that is to be ignored: QUIT now is a valid QUIT.
bool TakesParameters(int32_t code) {
  switch (code) {
    case JobCmdQuit:
    case JobCmdReturn:
    case JobCmdFileClose:
    case JobCmdSessionStart:
    case JobCmdSessionEnd:
    case JobCmdClearVariableValues:
      return false;
    default:
      return true;
  }
}

}  // namespace

// The answer is the position behind the closing quote, or that of the character which ended a
// plain token, so the caller still sees the comma or =. On -2 the part read so far remains in out.
int NextJobToken(const std::u16string& line, int start, std::u16string& out, int bufferSize, bool escapes, int quote) {
  out.clear();
  const int size = static_cast<int>(line.size());
  int i = start < 0 ? 0 : start;
  while (i < size && IsJobWhiteSpace(line[i])) ++i;
  if (i >= size) return -1;
  const int begin = i;
  bool passedComma = false;
  // Lets a comma follow the keyword directly: PRINT,5 reads like PRINT 5. White space behind this
  // comma is not passed and gives an empty token.
  if (line[i] == u',') {
    passedComma = true;
    ++i;
  }
  const int room = bufferSize - 1;
  auto put = [&](char16_t c) {
    if (static_cast<int>(out.size()) >= room) return false;
    out.push_back(c);
    return true;
  };
  // One escape at i (a backslash): the character it stands for, and how many characters it took.
  auto escape = [&](int at, char16_t& c) -> int {
    // A backslash at the end of the line stands for itself. With escapes on, C:\temp keeps its
    // backslash because t is no escape, but C:\new holds a line feed unless the backslash is
    // doubled.
    if (at + 1 >= size) return (c = u'\\', 1);
    const char16_t next = line[at + 1];
    if (next == u'r' || next == u'R') return (c = u'\r', 2);
    if (next == u'n' || next == u'N') return (c = u'\n', 2);
    if (next == u'\\') return (c = u'\\', 2);
    return (c = u'\\', 1);  // the backslash stays; the character behind it is read as usual
  };

  if (!passedComma && quote >= 0 && line[i] == static_cast<char16_t>(quote)) {
    ++i;
    while (i < size) {
      const char16_t c = line[i];
      if (c == static_cast<char16_t>(quote)) {
        // A doubled quote character stands for one: "a""b" gives a"b.
        if (i + 1 < size && line[i + 1] == c) {
          if (!put(c)) return -2;
          i += 2;
          continue;
        }
        return i + 1;
      }
      // A backslash does not protect a quote: "a\" ends at the second quote and gives a\.
      if (escapes && c == u'\\') {
        char16_t e;
        i += escape(i, e);
        if (!put(e)) return -2;
        continue;
      }
      if (!put(c)) return -2;
      ++i;
    }
    // An unclosed quote takes the rest of the line as its token.
    return size;
  }

  while (i < size) {
    const char16_t c = line[i];
    if (IsJobWhiteSpace(c) || c == u',' || c == u'=') break;
    if (escapes && c == u'\\') {
      char16_t e;
      i += escape(i, e);
      if (!put(e)) return -2;
      continue;
    }
    if (!put(c)) return -2;
    ++i;
  }
  // Counts the characters read, not those kept: a passed comma and both characters of an escape
  // use up room too.
  if (i - begin > room) return -2;
  return i;
}

JobCommand ParseJobCommand(const std::u16string& line) {
  JobCommand cmd;
  std::u16string text = line.substr(0, kJobLineLimit);
  if (text.find(u'\0') != std::u16string::npos) return cmd;
  // [PRINT 5] is read as PRINT 5. Without an opening bracket a closing one stays part of the last
  // token.
  if (!text.empty() && text.front() == u'[') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == u']') text.pop_back();
  }
  std::u16string keyword;
  const int behind = NextJobToken(text, 0, keyword, kJobLineLimit, false);
  if (behind < 0) return cmd;
  const int32_t code = KeywordCode(keyword);
  if (code == JobCmdSyntaxError) return cmd;
  JobLineReader in(text);
  in.SetPosition(behind);
  ParseParameters(in, cmd, code);
  // Text behind the last parameter: no command. Error codes 9 and 23 stand as they are.
  if (cmd.Code == code && TakesParameters(code) && !in.RestIsBlank()) return JobCommand{};
  return cmd;
}
