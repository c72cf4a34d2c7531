#include "variables/TVarValidator.h"

#include "platform/framework/TControl.h"
#include "services/ErrorReport.h"
#include "services/TextHelpers.h"
#include "services/MessageIds.h"

#include <cstring>
#include <vector>

namespace {

size_t Utf8Length(const std::string& s, size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (at + n > s.size()) n = s.size() - at;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return k;
  return n;
}

size_t CodePointCount(const std::string& s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += Utf8Length(s, i)) ++count;
  return count;
}

// A line cut into what counts as one character each: a tag that stands for one character, or
// one UTF-8 character. Each entry is the unit's byte offset; a last entry marks the end.
std::vector<size_t> LineUnits(const std::string& line) {
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < line.size()) {
    starts.push_back(i);
    if (line[i] == '<') {
      const size_t close = line.find('>', i + 1);
      if (close != std::string::npos && close - i <= 6) {
        const std::string tag = line.substr(i, close - i + 1);
        const std::string decoded = DecodeSpecialChars(TKadroContents(tag), true).Narrow();
        if (decoded != tag && CodePointCount(decoded) == 1) {
          i = close + 1;
          continue;
        }
      }
    }
    i += Utf8Length(line, i);
  }
  starts.push_back(line.size());
  return starts;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find("\r\n", from);
    if (at == std::string::npos) {
      lines.push_back(text.substr(from));
      return lines;
    }
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// The longest start of text that fits in room bytes without cutting a character.
size_t FittingLength(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t n = 0;
  while (n < text.size()) {
    const size_t next = n + Utf8Length(text, n);
    if (next > room) break;
    n = next;
  }
  return n;
}

}  // namespace

TVarValidator::TVarValidator(TEdit* edit, int maxLines, int maxCharsPerLine, bool wordWrap, std::u32string validSet,
                             bool wideMode)
    : TFilterValidator(std::move(validSet)),
      edit_(edit),
      maxLines_(maxLines),
      maxChars_(maxCharsPerLine),
      wordWrap_(wordWrap),
      wide_(wideMode) {
  Options = voFill;
}

std::optional<std::string> TVarValidator::BreakLines(const std::string& text, int maxLines, int maxCharsPerLine,
                                                     bool wordWrap) {
  std::vector<std::string> lines = SplitLines(text);
  if (static_cast<int>(lines.size()) > maxLines) return std::nullopt;
  if (maxCharsPerLine <= 0) return text;
  const size_t limit = static_cast<size_t>(maxCharsPerLine);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<size_t> units = LineUnits(lines[i]);
    const size_t count = units.size() - 1;
    if (count <= limit) continue;
    // Break after the last blank before the limit, the blank staying on the line; else hard.
    size_t keep = limit;
    if (wordWrap) {
      for (size_t k = limit - 1; k >= 1; --k)
        if (lines[i][units[k]] == ' ' && units[k + 1] - units[k] == 1) {
          keep = k + 1;
          break;
        }
    }
    const std::string head = lines[i].substr(0, units[keep]);
    std::string rest = lines[i].substr(units[keep]);
    // The overflow flows into the start of the next line.
    if (i + 1 < lines.size()) {
      rest += lines[i + 1];
      lines[i + 1] = rest;
    } else {
      lines.push_back(rest);
    }
    lines[i] = head;
    if (static_cast<int>(lines.size()) > maxLines) return std::nullopt;
  }
  return JoinLines(lines);
}

bool TVarValidator::IsValidInput(std::string& text, bool suppressFill) {
  if (!TFilterValidator::IsValidInput(text, suppressFill)) return false;
  // Narrow text is UTF-8 here, so the edit's text and the typed buffer are the same characters;
  // wide mode only decides where a broken text goes back to.
  std::optional<std::string> broken = BreakLines(text, maxLines_, maxChars_, wordWrap_);
  if (!broken) return false;
  if (*broken != text) {
    text = *broken;
    if (wide_ && edit_ != nullptr) edit_->SetCaption(text);
  }
  return true;
}

bool TVarValidator::IsValidInput(char* buffer, size_t size, bool suppressFill) {
  if (buffer == nullptr || size == 0) return false;
  std::string text(buffer, strnlen(buffer, size));
  const std::string before = text;
  if (!IsValidInput(text, suppressFill)) return false;
  if (text != before) {
    size_t room = size - 1;
    if (maxChars_ > 0 && maxLines_ > 0) {
      const long long lines = static_cast<long long>(maxLines_) * (maxChars_ + 2) - 2;
      if (lines >= 0 && static_cast<size_t>(lines) < room) room = static_cast<size_t>(lines);
    }
    const size_t n = FittingLength(text, room);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return true;
}

void TVarValidator::Error(TWindow* owner) { ReportError(owner, Msg::ValueNotValidVariable); }
