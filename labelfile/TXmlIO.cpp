/*
 * Writes typed values as nested, indented XML elements into text_ and reads them back. Writing
 * appends at once, with open_ holding the tags still to be closed. Reading parses the whole text
 * on the first call into a flat list of tokens, and at_ then walks through it. Values are taken by
 * order, and their element names are not compared; Createtag does check names, so a reader must
 * open, read and close in the order of the writer. Text, entities and marked hex are decoded
 * during the parse, so the read methods see plain values.
 */
#include "labelfile/TXmlIO.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/core/GlobalMemory.h"
#include "platform/core/TextConv.h"

// Open and Close stand for an element that holds others; Value is a whole element with its text.
// "<A><B>5</B></A>" gives Open A, Value B with "5", Close A.
struct TXmlIO::Token {
  enum Kind { Open, Close, Value } kind;
  std::string name;
  std::string text;  // Value: the decoded text
};

namespace {

// Writer and reader both pass names through here, so a changed name still matches. A digit, '-' or
// '.' may not come first: "2nd item" becomes "_nd_item". A null or empty key becomes "Value".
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

std::string ToHex(const void* data, size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fails on an odd length or a character that is no hex digit, and out may then hold the part
// already decoded.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// XML 1.0 has no way to write control characters other than tab, line feed and carriage return,
// not even as references. PutText stores such text, and text that is not valid UTF-8, as hex.
bool XmlCanCarry(const std::string& text) {
  if (!kadro::platform::IsValidUtf8(text)) return false;
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// Expects a code point that DecodeEntities has checked. Each following byte carries six bits:
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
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
    // The longest decimal reference needed, &#1114111;, has its semicolon 9 characters after the
    // '&', so the limit of 12 leaves room for a few leading zeros.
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
      // The digits must be used up entirely, and the number must be a character: zero, the
      // surrogates D800 to DFFF and anything above 10FFFF are refused.
      if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty() || cp > 0x10FFFF ||
          (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0)
        return false;
      AppendUtf8(out, cp);
    } else {
      return false;
    }
    // The loop's own step then moves past the semicolon.
    i = semi;
  }
  return true;
}

}  // namespace

TXmlIO::TXmlIO(std::string& text, Mode mode) : text_(text), reading_(mode == Read) {}

TXmlIO::~TXmlIO() = default;

std::string TXmlIO::EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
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
      // XML readers turn a bare carriage return into a line feed; as a reference it survives.
      case '\r':
        out += "&#13;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Starts a new line unless the text is empty or already at one, then adds two blanks for each open
// tag. Parse skips these blanks between elements.
void TXmlIO::Indent() {
  if (!text_.empty() && text_.back() != '\n') text_ += "\n";
  text_.append(open_.size() * 2, ' ');
}

// When reading, the next token must be the start of this very tag; when writing, the tag is added
// and remembered for CloseCurrentTag.
void TXmlIO::Createtag(const char* name) {
  if (!parsed_ && reading_) Parse();
  if (parsed_) {
    std::string want = ElementName(name);
    // "<A>" and "</A>" with nothing but a line break between them are parsed as a value. The token
    // is turned into the tag's end and at_ stays, so that the following CloseCurrentTag finds it.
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
  Indent();
  text_ += "<" + tag + ">";
  open_.push_back(tag);
}

void TXmlIO::CloseCurrentTag() {
  if (!parsed_ && reading_) Parse();
  if (parsed_) {
    // The name needs no check here, because Parse has already matched every end tag with its
    // start.
    if (at_ >= tokens_.size() || tokens_[at_].kind != Token::Close) Fail("the end of a tag was expected");
    ++at_;
    return;
  }
  // While writing, a close without an open tag does nothing.
  if (open_.empty()) return;
  std::string tag = open_.back();
  // Taken off before Indent, so that the end tag lines up with its start tag.
  open_.pop_back();
  Indent();
  text_ += "</" + tag + ">\n";
}

// The value must already be escaped or be plain digits. The hex flag adds the mark that makes
// Parse decode the value; byte blocks are written without it because their read methods decode the
// hex themselves. No line break follows, as the next Indent adds one.
void TXmlIO::Put(const char* key, const std::string& value, bool hex) {
  std::string tag = ElementName(key);
  Indent();
  text_ += "<" + tag + (hex ? " enc=\"hex\">" : ">") + value + "</" + tag + ">";
}

void TXmlIO::PutText(const char* key, const std::string& text) {
  // Either way the reader gets the same text back, since Parse undoes the escapes or the marked
  // hex.
  if (XmlCanCarry(text))
    Put(key, EscapeText(text));
  else
    Put(key, ToHex(text.data(), text.size()), true);
}

bool TXmlIO::IsStreamPresent(int) const { return true; }

void TXmlIO::Rewind() { at_ = 0; }

// A small reader for what this class writes, and for any well-formed text of that shape: elements,
// attributes, character data; declarations, comments and processing instructions are skipped.
void TXmlIO::Parse() {
  parsed_ = true;
  tokens_.clear();
  at_ = 0;
  const std::string& s = text_;
  // The names of the elements still open, innermost last; each end tag must match the last one.
  std::vector<std::string> stack;
  size_t i = 0;
  // The scan relies on Fail not returning: after a failed find, the positions computed next would
  // be meaningless.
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
    // Must come before the test for "<!", which a comment also matches: a comment may contain '>'
    // and ends at "-->" alone.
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
      if (stack.empty() || stack.back() != name) fail("mismatched </" + name + ">");
      stack.pop_back();
      tokens_.push_back(Token{Token::Close, name, {}});
      continue;
    }
    // "<A/>" becomes a value with empty text, which Createtag also accepts as a tag with nothing
    // inside.
    bool selfClosing = !inner.empty() && inner.back() == '/';
    if (selfClosing) inner.pop_back();
    size_t nameEnd = inner.find_first_of(" \t\r\n");
    std::string name = inner.substr(0, nameEnd);
    if (name.empty()) fail("empty tag");
    std::string attrs = nameEnd == std::string::npos ? "" : inner.substr(nameEnd);
    // The hex mark is the one attribute that has an effect, in either kind of quotes; others are
    // ignored.
    bool hex = attrs.find("enc=\"hex\"") != std::string::npos || attrs.find("enc='hex'") != std::string::npos;
    if (selfClosing) {
      tokens_.push_back(Token{Token::Value, name, {}});
      continue;
    }
    // A value element holds only character data up to its own end tag.
    size_t next = s.find('<', i);
    // If the next markup is this element's own end tag, the element is a value. Otherwise i still
    // stands after the start tag, and the main loop goes on with the contents, where any text but
    // blanks fails.
    if (next != std::string::npos && s.compare(next, 2, "</") == 0) {
      size_t close = s.find('>', next);
      if (close == std::string::npos) fail("unclosed tag");
      std::string closeName = s.substr(next + 2, close - next - 2);
      if (closeName == name) {
        std::string decoded;
        // Entities are resolved first, and the hex is decoded from the result.
        if (!DecodeEntities(std::string_view(s.data() + i, next - i), decoded)) fail("bad entity in <" + name + ">");
        if (hex) {
          std::string raw;
          if (!FromHex(decoded, raw)) fail("bad hex in <" + name + ">");
          decoded = std::move(raw);
        }
        tokens_.push_back(Token{Token::Value, name, std::move(decoded)});
        i = close + 1;
        continue;
      }
    }
    // Holds other elements; its end tag takes the name off the stack again.
    stack.push_back(name);
    tokens_.push_back(Token{Token::Open, name, {}});
  }
  // Names left over are elements whose end tag did not come before the end of the text.
  if (!stack.empty()) fail("unclosed <" + stack.back() + ">");
}

// Moves on by one token on success; a failed take leaves at_ where it was. A tag in place of a
// value means that the reader has lost step with the writer.
std::string TXmlIO::Take() {
  if (!parsed_) Parse();
  if (at_ >= tokens_.size()) Fail("read past the end");
  if (tokens_[at_].kind != Token::Value) Fail("a value was expected, not a tag <" + tokens_[at_].name + ">");
  return tokens_[at_++].text;
}

int64_t TXmlIO::TakeInteger() {
  std::string text = Take();
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The text must be a number from end to end, without blanks or a plus sign, and fit in 64 bits.
  // The message quotes at most 40 characters of it.
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) Fail("not a number: " + text.substr(0, 40));
  return v;
}

void TXmlIO::ReadBytes(void* data, int length) { ReadHugeBytes(data, length); }

void TXmlIO::ReadHugeBytes(void* data, long length) {
  // Checked before the value is taken, so that this failure does not use up a token.
  if (length < 0) Fail("negative block length");
  std::string bytes;
  if (!FromHex(Take(), bytes)) Fail("not a block of bytes");
  // Extra stored bytes are ignored, but too few fail with data unchanged. For a length of 0 data
  // is not touched at all.
  if (bytes.size() < static_cast<size_t>(length)) Fail("the stored block is shorter than the read");
  if (length) std::memcpy(data, bytes.data(), static_cast<size_t>(length));
}

// A negative length is stored as an empty block.
void TXmlIO::WriteBytes(const void* data, int length, const char* key) {
  Put(key, ToHex(data, length > 0 ? static_cast<size_t>(length) : 0));
}

void TXmlIO::WriteHugeBytes(const void* data, long length, const char* key) {
  Put(key, ToHex(data, length > 0 ? static_cast<size_t>(length) : 0));
}

void TXmlIO::ReadHandle(HGLOBAL& handle) {
  std::string bytes;
  if (!FromHex(Take(), bytes)) Fail("not a block of bytes");
  // An empty value stands for no block. Otherwise the caller gets a fresh allocation, and the
  // former handle is overwritten without being freed.
  if (bytes.empty()) {
    handle = 0;
    return;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) Fail("out of memory");
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  handle = block;
}

void TXmlIO::WriteHandle(HGLOBAL handle, const char* key) {
  size_t size = GlobalSize(handle);
  // Locked just while its bytes are turned into hex; a size of 0 gives an empty element.
  const void* data = size ? GlobalLock(handle) : nullptr;
  std::string hex = ToHex(data, size);
  if (data) GlobalUnlock(handle);
  Put(key, hex);
}

// The 64-bit number is cut to the width of the target without a range check: 70000 read as an
// unsigned short gives 4464.
void TXmlIO::ReadInt(int& value) { value = static_cast<int32_t>(TakeInteger()); }
void TXmlIO::WriteInt(int value, const char* key) { Put(key, std::to_string(value)); }
void TXmlIO::ReadUInt(unsigned int& value) { value = static_cast<uint32_t>(TakeInteger()); }
void TXmlIO::WriteUInt(unsigned int value, const char* key) { Put(key, std::to_string(value)); }
void TXmlIO::ReadUShort(unsigned short& value) { value = static_cast<uint16_t>(TakeInteger()); }
void TXmlIO::WriteUShort(unsigned short value, const char* key) { Put(key, std::to_string(value)); }
void TXmlIO::ReadShort(short& value) { value = static_cast<int16_t>(TakeInteger()); }
void TXmlIO::WriteShort(short value, const char* key) { Put(key, std::to_string(value)); }
void TXmlIO::ReadLong(long& value) { value = static_cast<int32_t>(TakeInteger()); }
// Held to 32 bits because ReadLong returns no more than that, even where long is wider.
void TXmlIO::WriteLong(long value, const char* key) {
  Put(key, std::to_string(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max())));
}
void TXmlIO::ReadULong(unsigned long& value) { value = static_cast<uint32_t>(TakeInteger()); }
void TXmlIO::WriteULong(unsigned long value, const char* key) {
  // A value above the 32-bit range is stored as 4294967295 instead of losing its high bits.
  Put(key, std::to_string(std::min<unsigned long>(value, std::numeric_limits<uint32_t>::max())));
}
void TXmlIO::ReadChar(char& value) { value = static_cast<char>(static_cast<int8_t>(TakeInteger())); }
void TXmlIO::WriteChar(char value, const char* key) {
  // Stored as a number from -128 to 127, so that any byte can be carried without escaping.
  Put(key, std::to_string(static_cast<int>(static_cast<signed char>(value))));
}
void TXmlIO::ReadUChar(unsigned char& value) { value = static_cast<uint8_t>(TakeInteger()); }
void TXmlIO::WriteUChar(unsigned char value, const char* key) { Put(key, std::to_string(value)); }
void TXmlIO::ReadBool(bool& value) { value = TakeInteger() != 0; }
void TXmlIO::WriteBool(bool value, const char* key) { Put(key, value ? "1" : "0"); }

void TXmlIO::ReadDouble(double& value) {
  std::string text = Take();
  double v = 0;
  // Reads a decimal point whatever the locale, and value changes only when the whole text was a
  // number.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) Fail("not a number: " + text.substr(0, 40));
  value = v;
}

void TXmlIO::WriteDouble(double value, const char* key) {
  char buf[64];
  // Gives the shortest text that reads back as exactly the same double, such as 0.1 for 0.1.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  Put(key, std::string(buf, p));
}

void TXmlIO::ReadText(char* buffer, int capacity) {
  // Taken before the buffer is looked at, so a null buffer skips the value.
  std::string text = Take();
  if (!buffer || capacity <= 0) return;
  std::string_view cut = kadro::platform::CutUtf8(text, static_cast<size_t>(capacity - 1));
  // Text stored as hex may contain zero bytes; a C string ends at the first, so the rest is
  // dropped.
  size_t zero = cut.find('\0');
  if (zero != std::string_view::npos) cut = cut.substr(0, zero);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
}

// A null text is stored as an empty one, and reads back as such.
void TXmlIO::WriteText(const char* text, const char* key, bool) { PutText(key, text ? text : ""); }
void TXmlIO::ReadString(std::string& value) { value = Take(); }
void TXmlIO::WriteString(const std::string& value, const char* key, bool) { PutText(key, value); }
void TXmlIO::ReadColor(TColor& value) { value = TColor(static_cast<COLORREF>(static_cast<uint32_t>(TakeInteger()))); }
void TXmlIO::WriteColor(const TColor& value, const char* key) { Put(key, std::to_string(value.GetValue())); }
void TXmlIO::ReadContents(TKadroContents& value) { value = TKadroContents(Take()); }
void TXmlIO::WriteContents(const TKadroContents& value, const char* key) { PutText(key, value.Narrow()); }
