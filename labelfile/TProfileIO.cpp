/*
 * Keeps typed values as key=value lines under [section] heads and finds them again by position.
 * The whole file is held in memory in a File, which copies of a TProfileIO share; writes change
 * that memory, and it goes to disk on Flush or when the last sharer lets a changed File go.
 * SetSection comes first, since both Put and Take fail without a section. Each of them asks
 * NextKey for the name of the next position, so a reader must make the same sequence of reads,
 * skips and counters as the writer did.
 */
#include "labelfile/TProfileIO.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Folders.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/TextConv.h"

using kadro::platform::EqualsNoCase;

struct TProfileIO::File {
  struct Section {
    std::string name;
    // Kept in file order with the key's first spelling, so that Text() gives the lines back in the
    // order they came.
    std::vector<std::pair<std::string, std::string>> entries;
    // Holds positions rather than pointers, which stay right when entries grows and moves its
    // storage.
    std::unordered_map<std::string, size_t> index;  // upper-case key -> entry
  };

  std::string path;
  // False when the file exists but cannot be read, or when it is missing and its folder does not
  // allow a new one; Flush then refuses to write.
  bool valid = true;
  bool dirty = false;
  std::vector<Section> sections;

  // Section names match without regard to case. The pointer holds until Make adds a section,
  // because the vector may then move.
  Section* Find(const std::string& name) {
    for (Section& s : sections)
      if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
  }
  Section& Make(const std::string& name) {
    if (Section* s = Find(name)) return *s;
    sections.push_back(Section{name, {}, {}});
    return sections.back();
  }
  // A known key keeps its place and spelling and takes the new value: "Name" followed by "NAME"
  // leaves one entry, still written as "Name".
  static void Set(Section& s, const std::string& key, std::string value) {
    std::string upper = kadro::platform::ToUpperAscii(key);
    auto it = s.index.find(upper);
    if (it != s.index.end()) {
      s.entries[it->second].second = std::move(value);
      return;
    }
    s.index.emplace(upper, s.entries.size());
    s.entries.emplace_back(key, std::move(value));
  }
  // Null means the key is absent, which differs from a key with an empty value. The pointer holds
  // until the section gains an entry.
  static const std::string* Get(const Section& s, const std::string& key) {
    auto it = s.index.find(kadro::platform::ToUpperAscii(key));
    return it == s.index.end() ? nullptr : &s.entries[it->second].second;
  }

  void Load();
  std::string Text() const;
  void Save();  // throws TXIO

  // Runs when the last TProfileIO sharing the file is gone, so changes made without a Flush still
  // reach the disk.
  ~File() {
    if (!dirty) return;
    try {
      Save();
    } catch (const TXIO&) {
      // A destructor cannot report; callers that must know call Flush().
    }
  }
};

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Keys and section names must not break the line syntax.
std::string CleanName(const char* name) {
  // Each character that has a meaning in the file becomes '_', so "A=B" turns into "A_B". A null
  // name gives an empty one, which Put and Take treat as no section.
  std::string out;
  for (const char* p = name ? name : ""; *p; ++p) {
    char c = *p;
    out.push_back(c == '=' || c == '[' || c == ']' || c == ';' || c == '\r' || c == '\n' ? '_' : c);
  }
  return Trim(out);
}

std::string ToHex(const void* data, size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(size * 2);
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

// An odd length or a character that is no hex digit fails; after a bad digit, out holds the bytes
// decoded so far.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

}  // namespace

void TProfileIO::File::Load() {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // No file yet: fine when it can be created in its folder.
    if (kadro::platform::FileExists(path)) {
      // The file is there but did not open, so its contents are unknown and must not be replaced
      // by an empty set.
      valid = false;
      return;
    }
    size_t slash = path.find_last_of('/');
    // The folder of "/x/a.ini" is "/x", of "/a.ini" it is "/", and a bare "a.ini" lies in the
    // current folder.
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    valid = kadro::platform::DirExists(dir) && access(dir.c_str(), W_OK) == 0;
    return;
  }
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      // Make may move the sections, so current is taken anew at every head. A repeated head
      // continues the earlier section, and a head without ']' takes the rest of the line as its
      // name.
      current = &Make(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    // The first '=' divides the line, so "a=b=c" gives the key "a" and the value "b=c". Lines
    // without one, or before any section head, are passed over and do not come back in a save.
    size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    Set(*current, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  if (in.bad()) valid = false;
}

std::string TProfileIO::File::Text() const {
  std::string out;
  for (const Section& s : sections) {
    out += "[" + s.name + "]\r\n";
    for (const auto& [key, value] : s.entries) out += key + "=" + value + "\r\n";
    out += "\r\n";
  }
  return out;
}

void TProfileIO::File::Save() {
  // A new file beside the old one, renamed over it: a failed save leaves the old file whole.
  std::string temp = path + ".~new";
  {
    // The inner block closes the stream before the rename, so the complete file is what takes the
    // old one's place.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw TXIO("Cannot write the profile file " + path);
    std::string text = Text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      throw TXIO("Cannot write the profile file " + path);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw TXIO("Cannot write the profile file " + path);
  }
  // Reached after a successful rename alone; each failure above throws first and leaves the
  // changes marked as unsaved.
  dirty = false;
}

TProfileIO::TProfileIO(const std::string& path) : file_(std::make_shared<File>()) {
  file_->path = path;
  file_->Load();
}

// The copy works on the same File and section but does not take over the position, the counters or
// the used names.
TProfileIO::TProfileIO(const TProfileIO& other)
    : TIO(), file_(other.file_), upper_(other.upper_), lower_(other.lower_), version_(other.version_) {}

TProfileIO::~TProfileIO() = default;

bool TProfileIO::IsValid() const { return file_->valid; }
const std::string& TProfileIO::GetPath() const { return file_->path; }

// Unlike the destructor, this reports a failure to the caller, and it writes even when nothing has
// changed.
void TProfileIO::Flush() {
  if (!file_->valid) throw TXIO("Cannot write the profile file " + file_->path);
  file_->Save();
}

// Positions count from the start of a section, so selecting a section again leads back to its
// first value.
void TProfileIO::SetSection(const char* upper, const char* lower) {
  upper_ = CleanName(upper);
  lower_ = CleanName(lower);
  topic_ = 0;
  counters_.clear();
  used_.clear();
}

// Passes over one position without making a key, in the innermost counter when one is running.
void TProfileIO::GetNextTopic() {
  if (!counters_.empty())
    ++counters_.back().index;
  else
    ++topic_;
}

// The counter uses up one position of its surroundings for its base name, which also lets counters
// nest. With base "item5" and two values per item the keys run item5_1_1, item5_1_2, item5_2_1. At
// least one value per item is enforced because NextKey divides by it.
void TProfileIO::StartCounter(int valuesPerItem) {
  Counter c;
  c.base = NextKey();
  c.perItem = std::max(1, valuesPerItem);
  counters_.push_back(c);
}

// Numbering goes on in the enclosing counter, or in the section, just after the position the
// counter took.
void TProfileIO::StopCounter() {
  if (!counters_.empty()) counters_.pop_back();
}

// A missing section is not told here; it shows when Take finds no value.
bool TProfileIO::IsStreamPresent(int) const { return true; }

void TProfileIO::Rewind() {
  topic_ = 0;
  counters_.clear();
  used_.clear();
}

// The key of the next position. Keys handed in by callers are not used: the reader does not know
// them, and the position alone names the value.
std::string TProfileIO::NextKey() {
  std::string name;
  if (!counters_.empty()) {
    Counter& c = counters_.back();
    // With perItem 3, index 4 gives item 4 / 3 + 1 = 2 and field 4 % 3 + 1 = 2.
    int item = c.index / c.perItem + 1;
    int field = c.index % c.perItem + 1;
    ++c.index;
    name = c.base + "_" + std::to_string(item) + "_" + std::to_string(field);
  } else {
    ++topic_;
    if (EqualsNoCase(upper_, "GENERAL") && topic_ <= 2)
      name = topic_ == 1 ? "Magic" : "Version";  // what plain readers look for
    else
      name = lower_ + std::to_string(topic_);
  }
  // A lower name that ends in a digit could make two positions meet ("a1" + "1" and "a" + "11").
  int& seen = used_[kadro::platform::ToUpperAscii(name)];
  // A name met again since the last SetSection or Rewind becomes "name~2", then "name~3". Reader
  // and writer arrive at the same suffix because they pass the same positions; case is ignored
  // here as it is in the section's index.
  if (++seen > 1) name += "~" + std::to_string(seen);
  return name;
}

// The value must already be free of line breaks, as numbers, hex and the result of EscapeValue
// are, since Text() writes it out as it stands.
void TProfileIO::Put(const char*, std::string value) {
  if (upper_.empty()) Fail("no section to write to");
  std::string name = NextKey();
  File::Set(file_->Make(upper_), name, std::move(value));
  file_->dirty = true;
}

// --- value texts

std::string TProfileIO::EscapeValue(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Remaining control characters become two hex digits, so byte 7 is written as \x07. Bytes
        // from 0x80 up pass unchanged, which keeps UTF-8 text readable.
        if (c < 0x20 || c == 0x7F) {
          static const char* digits = "0123456789ABCDEF";
          out += "\\x";
          out.push_back(digits[c >> 4]);
          out.push_back(digits[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  // Plain readers drop blanks around a value and one pair of quotes; quoting keeps both.
  if (!out.empty() && (out.front() == ' ' || out.front() == '"' || out.back() == ' '))
    out = "\"" + out + "\"";
  return out;
}

std::string TProfileIO::UnescapeValue(const std::string& text) {
  std::string s = text;
  // EscapeValue quotes every text that begins with a quote, so the pair removed here is the added
  // one and quotes of the text itself survive. A single '"' is too short to be a pair.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char n = s[++i];
    switch (n) {
      case '\\':
        out.push_back('\\');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'x':
        // Both digits must be present: \x41 gives "A", while an incomplete code falls through and
        // stays as written, like any unknown escape.
        if (i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
          out.push_back(static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2])));
          i += 2;
          break;
        }
        [[fallthrough]];
      default:
        out.push_back('\\');
        out.push_back(n);
    }
  }
  return out;
}

// --- reading: every read takes its key first, so that a failed read still moves on one position

const std::string& TProfileIO::Take(std::string& key) {
  if (upper_.empty()) Fail("no section to read from");
  key = NextKey();
  const File::Section* section = file_->Find(upper_);
  const std::string* value = section ? File::Get(*section, key) : nullptr;
  if (!value) Fail("no value " + upper_ + "/" + key);
  return *value;
}

int64_t TProfileIO::GetInteger() {
  std::string key_;
  const std::string* text = &Take(key_);
  int64_t v = 0;
  const char* b = text->data();
  const char* e = b + text->size();
  // from_chars takes no leading plus sign, so it is stepped over first.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole text must be one number within 64 bits; "12a" fails. The words true and false are
  // accepted as 1 and 0.
  if (ec != std::errc() || p != e || b == e) {
    if (EqualsNoCase(*text, "true")) return 1;
    if (EqualsNoCase(*text, "false")) return 0;
    Fail("not a number: " + upper_ + "/" + key_);
  }
  return v;
}

void TProfileIO::ReadBytes(void* data, int length) {
  if (length < 0) Fail("negative block length");
  ReadHugeBytes(data, length);
}

void TProfileIO::ReadHugeBytes(void* data, long length) {
  std::string key_;
  const std::string* text = &Take(key_);
  if (length < 0) Fail("negative block length");
  std::string bytes;
  if (!FromHex(*text, bytes)) Fail("not a block of bytes: " + upper_ + "/" + key_);
  // A longer stored block is accepted and its tail ignored; a shorter one fails before data is
  // touched.
  if (bytes.size() < static_cast<size_t>(length)) Fail("the stored block is shorter than the read");
  if (length) std::memcpy(data, bytes.data(), static_cast<size_t>(length));
}

void TProfileIO::WriteBytes(const void* data, int length, const char* key) {
  Put(key, ToHex(data, length > 0 ? static_cast<size_t>(length) : 0));
}

void TProfileIO::WriteHugeBytes(const void* data, long length, const char* key) {
  Put(key, ToHex(data, length > 0 ? static_cast<size_t>(length) : 0));
}

// The caller receives a newly allocated block, or 0 for an empty value. What handle held before is
// overwritten, not freed.
void TProfileIO::ReadHandle(HGLOBAL& handle) {
  std::string key_;
  const std::string* text = &Take(key_);
  std::string bytes;
  if (!FromHex(*text, bytes)) Fail("not a block of bytes: " + upper_ + "/" + key_);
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

void TProfileIO::WriteHandle(HGLOBAL handle, const char* key) {
  size_t size = GlobalSize(handle);
  // An empty block is not locked; data stays null and ToHex, given size 0, does not look at it.
  const void* data = size ? GlobalLock(handle) : nullptr;
  std::string hex = ToHex(data, size);
  if (data) GlobalUnlock(handle);
  Put(key, std::move(hex));
}

// The narrow reads take the low bits of the 64-bit number without a range check: 4294967295 read
// as an int gives -1.
void TProfileIO::ReadInt(int& value) { value = static_cast<int32_t>(GetInteger()); }
void TProfileIO::WriteInt(int value, const char* key) { Put(key, std::to_string(value)); }
void TProfileIO::ReadUInt(unsigned int& value) { value = static_cast<uint32_t>(GetInteger()); }
void TProfileIO::WriteUInt(unsigned int value, const char* key) { Put(key, std::to_string(value)); }
void TProfileIO::ReadUShort(unsigned short& value) { value = static_cast<uint16_t>(GetInteger()); }
void TProfileIO::WriteUShort(unsigned short value, const char* key) { Put(key, std::to_string(value)); }
void TProfileIO::ReadShort(short& value) { value = static_cast<int16_t>(GetInteger()); }
void TProfileIO::WriteShort(short value, const char* key) { Put(key, std::to_string(value)); }
void TProfileIO::ReadLong(long& value) { value = static_cast<int32_t>(GetInteger()); }
// Where long has 64 bits, the value is held to the 32-bit range that ReadLong returns: 3000000000
// is stored as 2147483647.
void TProfileIO::WriteLong(long value, const char* key) {
  Put(key, std::to_string(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max())));
}
void TProfileIO::ReadULong(unsigned long& value) { value = static_cast<uint32_t>(GetInteger()); }
void TProfileIO::WriteULong(unsigned long value, const char* key) {
  Put(key, std::to_string(std::min<unsigned long>(value, std::numeric_limits<uint32_t>::max())));
}
void TProfileIO::ReadChar(char& value) { value = static_cast<char>(static_cast<int8_t>(GetInteger())); }
void TProfileIO::WriteChar(char value, const char* key) {
  // Going through signed char gives the same number whether plain char is signed or not: byte 0xE9
  // is stored as -23.
  Put(key, std::to_string(static_cast<int>(static_cast<signed char>(value))));
}
void TProfileIO::ReadUChar(unsigned char& value) { value = static_cast<uint8_t>(GetInteger()); }
void TProfileIO::WriteUChar(unsigned char value, const char* key) { Put(key, std::to_string(value)); }
void TProfileIO::ReadBool(bool& value) { value = GetInteger() != 0; }
void TProfileIO::WriteBool(bool value, const char* key) { Put(key, value ? "1" : "0"); }

void TProfileIO::ReadDouble(double& value) {
  std::string key_;
  const std::string* text = &Take(key_);
  const char* b = text->data();
  const char* e = b + text->size();
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || b == e) Fail("not a number: " + upper_ + "/" + key_);
  value = v;
}

void TProfileIO::WriteDouble(double value, const char* key) {
  char buf[64];
  // to_chars writes the shortest text that reads back as the same double and uses no locale; 64
  // characters are ample for it.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  Put(key, std::string(buf, p));
}

void TProfileIO::ReadText(char* buffer, int capacity) {
  std::string text;
  // Read before the buffer is checked, so that a call without a usable buffer still moves on one
  // position.
  ReadString(text);
  if (!buffer || capacity <= 0) return;
  // One byte of capacity is kept for the closing zero: a capacity of 8 leaves 7 for text. The text
  // also ends at its first zero byte.
  std::string_view cut = kadro::platform::CutUtf8(text, static_cast<size_t>(capacity - 1));
  size_t zero = cut.find('\0');
  if (zero != std::string_view::npos) cut = cut.substr(0, zero);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
}

void TProfileIO::WriteText(const char* text, const char* key, bool) {
  Put(key, EscapeValue(text ? text : ""));
}

void TProfileIO::ReadString(std::string& value) {
  std::string key_;
  const std::string* text = &Take(key_);
  value = UnescapeValue(*text);
}

void TProfileIO::WriteString(const std::string& value, const char* key, bool) {
  Put(key, EscapeValue(value));
}

void TProfileIO::ReadColor(TColor& value) { value = TColor(static_cast<COLORREF>(static_cast<uint32_t>(GetInteger()))); }
void TProfileIO::WriteColor(const TColor& value, const char* key) { Put(key, std::to_string(value.GetValue())); }

void TProfileIO::ReadContents(TKadroContents& value) {
  std::string text;
  ReadString(text);
  value = TKadroContents(std::move(text));
}

void TProfileIO::WriteContents(const TKadroContents& value, const char* key) {
  Put(key, EscapeValue(value.Narrow()));
}
