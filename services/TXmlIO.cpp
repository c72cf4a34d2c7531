/*
 * Writes values as nested XML elements and reads them back from a token list. Writing appends
 * straight to the caller's string, with open_ tracking the nesting. Reading parses the entire
 * string once into tokens_, and at_ then walks through them, moved by Createtag, CloseCurrentTag
 * and the Take methods. Values are matched by position and kind, while Createtag also compares
 * names. Text changed after the parse is not seen, even after Rewind.
 */
#include "services/TXmlIO.h"

#include <algorithm>
#include <charconv>

#include "platform/core/TextConv.h"

// An element holding only character data becomes one Value; any other becomes an Open and a Close
// around the tokens of its content.
struct TXmlIO::Token {
  enum Kind { Open, Close, Value } kind;
  std::string name;
  std::string text;  // Value: the decoded text
};

namespace {

// The first character may not be a digit, dash or dot, so "2nd item" becomes "_nd_item". Different
// keys can give the same name; Createtag maps its name the same way before comparing.
std::string ElementName(const char* key) {
  std::string out;
  for (const char* p = key ? key : ""; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
              (!out.empty() && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
    out.push_back(ok ? c : '_');
  }
  return out.empty() ? "Value" : out;
}

// Decides between escaped text and hex. Characters are tested as unsigned, or bytes of multi-byte
// UTF-8 sequences could count as control characters.
bool XmlCanCarry(const std::string& text) {
  if (!kadro::platform::IsValidUtf8(text)) return false;
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// Decodes the five named entities and character references; anything else is an error.
bool DecodeEntities(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '&') {
      out.push_back(in[i]);
      continue;
    }
    size_t semi = in.find(';', i);
    // Limits how far a semicolon may be from its ampersand, which leaves room for the longest
    // usual reference, such as "#x10FFFF".
    if (semi == std::string_view::npos || semi - i > 12) return false;
    std::string_view ent = in.substr(i + 1, semi - i - 1);
    if (ent == "amp") out.push_back('&');
    else if (ent == "lt") out.push_back('<');
    else if (ent == "gt") out.push_back('>');
    else if (ent == "quot") out.push_back('"');
    else if (ent == "apos") out.push_back('\'');
    else if (ent.size() > 1 && ent[0] == '#') {
      uint32_t cp = 0;
      bool hex = ent[1] == 'x';
      auto digits = ent.substr(hex ? 2 : 1);
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // Both "#65" and "#x41" give "A". Zero, surrogate halves and numbers above 0x10FFFF are no
      // characters XML allows, and leftover characters after the digits are refused.
      if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty() || cp > 0x10FFFF ||
          (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0)
        return false;
      kadro::platform::AppendUtf8(out, cp);
    } else {
      return false;
    }
    // The loop's own increment then steps past the semicolon.
    i = semi;
  }
  return true;
}

}  // namespace

// Only a reference is kept, so the caller's string must outlive this object.
TXmlIO::TXmlIO(std::string& text, Mode mode) : text_(text), reading_(mode == Read) {}

// Defined here because destroying tokens_ needs the complete Token type, which the header only
// declares.
TXmlIO::~TXmlIO() = default;

std::string TXmlIO::EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Each source character is looked at once, so the ampersands of the escapes are not escaped
  // again: a<b becomes a&lt;b.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Starts a new line if needed and adds two spaces per open tag. Put leaves its line unfinished and
// relies on the next call to end it.
void TXmlIO::Indent() {
  if (!text_.empty() && text_.back() != '\n') text_ += "\n";
  text_.append(open_.size() * 2, ' ');
}

void TXmlIO::Createtag(const char* name) {
  if (!parsed_ && reading_) Parse();
  // Once the text has been parsed, tags are read, even in an object built for writing whose first
  // Take caused the parse.
  if (parsed_) {
    std::string want = ElementName(name);
    // A tag opened and closed at once is written with only a line break inside, which Parse
    // returns as a single Value. Turning that token into Close without moving at_ leaves it for
    // the matching CloseCurrentTag.
    if (at_ < tokens_.size() && tokens_[at_].kind == Token::Value && tokens_[at_].name == want) {
      // An element opened and closed with nothing inside reads like an empty value.
      tokens_[at_].kind = Token::Close;
      return;
    }
    if (at_ >= tokens_.size() || tokens_[at_].kind != Token::Open || tokens_[at_].name != want)
      Fail("the tag <" + want + "> was expected");
    ++at_;
    return;
  }
  std::string tag = ElementName(name);
  // Indenting before the push puts the tag at its parent's depth; CloseCurrentTag pops first, so
  // both ends line up.
  Indent();
  text_ += "<" + tag + ">";
  open_.push_back(tag);
}

void TXmlIO::CloseCurrentTag() {
  if (!parsed_ && reading_) Parse();
  if (parsed_) {
    // The name needs no check here, since Parse has already matched the end tags with their start
    // tags.
    if (at_ >= tokens_.size() || tokens_[at_].kind != Token::Close) Fail("the end of a tag was expected");
    ++at_;
    return;
  }
  if (open_.empty()) return;
  std::string tag = open_.back();
  open_.pop_back();
  Indent();
  text_ += "</" + tag + ">\n";
}

// The value must already be escaped or hex. The enc attribute is what tells Parse to turn the hex
// back into bytes.
void TXmlIO::Put(const char* key, const std::string& value, bool hex) {
  std::string tag = ElementName(key);
  Indent();
  text_ += "<" + tag + (hex ? " enc=\"hex\">" : ">") + value + "</" + tag + ">";
}

void TXmlIO::PutValue(const char* key, std::string value) { Put(key, value, false); }

void TXmlIO::PutText(const char* key, const std::string& text) {
  if (XmlCanCarry(text))
    Put(key, EscapeText(text), false);
  else
    Put(key, ToHex(text.data(), text.size()), true);
}

// The tokens are kept, so the text is not parsed again.
void TXmlIO::Rewind() { at_ = 0; }

// A small reader for what this class writes, and for any well-formed text of that shape: elements,
// attributes, character data; declarations, comments and processing instructions are skipped.
void TXmlIO::Parse() {
  parsed_ = true;
  tokens_.clear();
  at_ = 0;
  const std::string& s = text_;
  // Names of the elements still open, innermost last.
  std::vector<std::string> stack;
  size_t i = 0;
  auto fail = [&](const std::string& why) { Fail("not well-formed XML: " + why); };
  while (i < s.size()) {
    if (s[i] != '<') {
      size_t next = s.find('<', i);
      std::string_view chars(s.data() + i, (next == std::string::npos ? s.size() : next) - i);
      bool blank = std::all_of(chars.begin(), chars.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
      if (!blank) {
        // Character data belongs only inside a value element, handled below.
        fail("text outside a value");
      }
      i = next == std::string::npos ? s.size() : next;
      continue;
    }
    // Must come before the test for other declarations: those end at the first ">", which a
    // comment may contain.
    if (s.compare(i, 4, "<!--") == 0) {
      size_t end = s.find("-->", i + 4);
      if (end == std::string::npos) fail("unclosed comment");
      i = end + 3;
      continue;
    }
    if (s.compare(i, 2, "<?") == 0 || s.compare(i, 2, "<!") == 0) {
      size_t end = s.find('>', i);
      if (end == std::string::npos) fail("unclosed declaration");
      i = end + 1;
      continue;
    }
    size_t end = s.find('>', i);
    if (end == std::string::npos) fail("unclosed tag");
    std::string inner = s.substr(i + 1, end - i - 1);
    i = end + 1;
    if (!inner.empty() && inner[0] == '/') {
      std::string name = inner.substr(1);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\n' || name.back() == '\t')) name.pop_back();
      // An end tag has to close the innermost open element, which rules out overlapping elements.
      if (stack.empty() || stack.back() != name) fail("mismatched </" + name + ">");
      stack.pop_back();
      tokens_.push_back(Token{Token::Close, name, {}});
      continue;
    }
    bool selfClosing = !inner.empty() && inner.back() == '/';
    if (selfClosing) inner.pop_back();
    size_t nameEnd = inner.find_first_of(" \t\r\n");
    std::string name = inner.substr(0, nameEnd);
    if (name.empty()) fail("empty tag");
    std::string attrs = nameEnd == std::string::npos ? "" : inner.substr(nameEnd);
    bool hex = attrs.find("enc=\"hex\"") != std::string::npos || attrs.find("enc='hex'") != std::string::npos;
    if (selfClosing) {
      tokens_.push_back(Token{Token::Value, name, {}});
      continue;
    }
    // A value element holds only character data up to its own end tag.
    size_t next = s.find('<', i);
    // If the next tag is an end tag of the same name, this is a value: an element Count around 12
    // gives one Value with text "12". If a start tag comes next, the element is a group and
    // becomes Open.
    if (next != std::string::npos && s.compare(next, 2, "</") == 0) {
      size_t close = s.find('>', next);
      if (close == std::string::npos) fail("unclosed tag");
      std::string closeName = s.substr(next + 2, close - next - 2);
      if (closeName == name) {
        std::string decoded;
        // Entities are decoded before hex, as the hex digits are themselves character data.
        if (!DecodeEntities(std::string_view(s.data() + i, next - i), decoded)) fail("bad entity in <" + name + ">");
        if (hex) {
          std::string raw;
          if (!FromHex(decoded, raw)) fail("bad hex in <" + name + ">");
          decoded = std::move(raw);
        }
        tokens_.push_back(Token{Token::Value, name, std::move(decoded)});
        // Skips the end tag as well, since this element was not put on the stack.
        i = close + 1;
        continue;
      }
    }
    stack.push_back(name);
    tokens_.push_back(Token{Token::Open, name, {}});
  }
  if (!stack.empty()) fail("unclosed <" + stack.back() + ">");
}

std::string TXmlIO::Take() {
  if (!parsed_) Parse();
  if (at_ >= tokens_.size()) Fail("read past the end");
  // On a tag the position stays where it is; at_ moves only when a value is returned.
  if (tokens_[at_].kind != Token::Value) Fail("a value was expected, not a tag <" + tokens_[at_].name + ">");
  return tokens_[at_++].text;
}

std::string TXmlIO::TakeValue(std::string& where) {
  // Values are not looked up by key, so an error message shows the first 40 bytes of the text
  // itself.
  std::string text = Take();
  where = text.substr(0, 40);
  return text;
}

std::string TXmlIO::TakeText() { return Take(); }
