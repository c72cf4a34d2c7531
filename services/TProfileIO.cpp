/*
 * Stores a stream of values as INI text, naming each value by its position in the section. Writes
 * and reads both get their key from NextKey, so a reader finds a value only if it repeats the
 * writer's sequence of SetSection, counter and skip calls. Values live in a File that copies of
 * the stream share, while section, topic and counters belong to each copy. Writes change memory
 * and set a dirty flag; the disk is touched by Flush or when the last copy lets go of a dirty
 * File.
 */
#include "services/TProfileIO.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/core/ConfinedFiles.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"

using kadro::platform::EqualsNoCase;

// Sections and entries sit in vectors, which keep the order for saving, and the maps hold
// positions in them. Nothing is removed or reordered, so the stored positions stay right.
struct TProfileIO::File {
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, size_t> index;  // upper-case key -> entry
  };

  std::string path;
  bool valid = true;
  bool dirty = false;
  std::vector<Section> sections;
  // Upper-case section name -> index: a label of many objects has a section per object.
  std::unordered_map<std::string, size_t> sectionIndex;

  // The pointer leads into the sections vector, so a Make that adds a section can invalidate it.
  Section* Find(const std::string& name) {
    auto it = sectionIndex.find(kadro::platform::ToUpperAscii(name));
    return it == sectionIndex.end() ? nullptr : &sections[it->second];
  }
  Section& Make(const std::string& name) {
    if (Section* s = Find(name)) return *s;
    // The size before push_back is the position the new section is about to get.
    sectionIndex.emplace(kadro::platform::ToUpperAscii(name), sections.size());
    sections.push_back(Section{name, {}, {}});
    return sections.back();
  }
  // An existing key keeps its place and first spelling and gets the new value, so among duplicate
  // keys in a loaded file the last one wins.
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
  static const std::string* Get(const Section& s, const std::string& key) {
    auto it = s.index.find(kadro::platform::ToUpperAscii(key));
    return it == s.index.end() ? nullptr : &s.entries[it->second].second;
  }

  void Load();
  std::string Text() const;
  void Save();  // throws TXIO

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
  std::string out;
  for (const char* p = name ? name : ""; *p; ++p) {
    char c = *p;
    out.push_back(c == '=' || c == '[' || c == ']' || c == ';' || c == '\r' || c == '\n' ? '_' : c);
  }
  return Trim(out);
}

}  // namespace

void TProfileIO::File::Load() {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // No file yet: fine when it can be created in its folder.
    if (kadro::platform::FileExists(path)) {
      valid = false;
      return;
    }
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // A missing file counts as valid if its folder exists and can be written to; the stream then
    // starts without sections.
    valid = kadro::platform::DirExists(dir) && kadro::platform::CanWrite(dir);
    return;
  }
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    // getline splits at LF only, and Trim does not remove the CR that is left.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    // Comments are not stored, so saving a loaded file writes it back without them.
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      // Without a closing bracket the rest of the line is the name. A header seen before returns
      // to the same section, which merges the two parts.
      current = &Make(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    // Split at the first "=", so "a=b=c" gives key "a" and value "b=c".
    Set(*current, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  // Reaching the end of the file does not set bad(); only a real read error does.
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
  // Both go where a job may write, with no link followed, when a job writes them.
  std::string temp = path + ".~new";
  const std::string text = Text();
  if (!kadro::platform::WriteOutputFile(temp, text.data(), text.size()))
    throw TXIO("Cannot write the profile file " + path);
  if (!kadro::platform::RenameOutputFile(temp, path)) {
    kadro::platform::RemoveOutputFile(temp);
    throw TXIO("Cannot write the profile file " + path);
  }
  // Cleared only after the rename, so after a failed save the destructor tries once more unless
  // Discard is called.
  dirty = false;
}

TProfileIO::TProfileIO(const std::string& path) : file_(std::make_shared<File>()) {
  file_->path = path;
  file_->Load();
}

TProfileIO::TProfileIO(const std::string& path, Fresh) : file_(std::make_shared<File>()) {
  file_->path = path;
  // The path is not looked at beyond being non-empty, so a folder that cannot be written shows up
  // only when saving.
  file_->valid = !path.empty();
}

// Clears the flag for all copies that share the file; the values stay in memory and can still be
// read.
void TProfileIO::Discard() { file_->dirty = false; }

// The copy takes over section names and version but starts at topic 0 without open counters.
// Writing through it before SetSection begins again at the section's first key.
TProfileIO::TProfileIO(const TProfileIO& other)
    : TTextIO(), file_(other.file_), upper_(other.upper_), lower_(other.lower_), version_(other.version_) {}

TProfileIO::~TProfileIO() = default;

bool TProfileIO::IsValid() const { return file_->valid; }
const std::string& TProfileIO::GetPath() const { return file_->path; }

void TProfileIO::Flush() {
  if (!file_->valid) throw TXIO("Cannot write the profile file " + file_->path);
  // Saves even when nothing has changed.
  file_->Save();
}

// Positions restart with each call, even for the same section, so writing to a section a second
// time overwrites its values from the first topic on.
void TProfileIO::SetSection(const char* upper, const char* lower) {
  upper_ = CleanName(upper);
  lower_ = CleanName(lower);
  topic_ = 0;
  counters_.clear();
  used_.clear();
}

void TProfileIO::GetNextTopic() {
  if (!counters_.empty())
    ++counters_.back().index;
  else
    ++topic_;
}

void TProfileIO::StartCounter(int valuesPerItem) {
  Counter c;
  // The group's base uses up one position, in the enclosing group if there is one. With lower name
  // "rect" at topic 3 and two values per item, the keys run rect3_1_1, rect3_1_2, rect3_2_1.
  c.base = NextKey();
  // NextKey divides by this number, so it must not be zero.
  c.perItem = std::max(1, valuesPerItem);
  counters_.push_back(c);
}

void TProfileIO::StopCounter() {
  // An enclosing group carries on from its own index; a stop without a start does nothing.
  if (!counters_.empty()) counters_.pop_back();
}

void TProfileIO::Rewind() {
  topic_ = 0;
  counters_.clear();
  // Without this, a second pass would get "~2" keys and miss the values of the first.
  used_.clear();
}

// The key of the next position. Keys handed in by callers are not used: the reader does not know
// them, and the position alone names the value.
std::string TProfileIO::NextKey() {
  std::string name;
  if (!counters_.empty()) {
    Counter& c = counters_.back();
    // Index and fields are counted from 0 inside and from 1 in the key: with three values per
    // item, index 5 gives item 2, field 3.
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
  // Counted in upper case because File compares keys without case. Reader and writer reach the
  // same suffix only by asking for the same keys in the same order.
  if (++seen > 1) name += "~" + std::to_string(seen);
  return name;
}

void TProfileIO::PutValue(const char*, std::string value) {
  if (upper_.empty()) Fail("no section to write to");
  std::string name = NextKey();
  // Make creates the section on its first value, so a section that is set but never written to
  // does not reach the file.
  File::Set(file_->Make(upper_), name, std::move(value));
  file_->dirty = true;
}

void TProfileIO::PutText(const char* key, const std::string& text) { PutValue(key, EscapeValue(text)); }

// --- value texts

std::string TProfileIO::EscapeValue(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes of 0x80 and above pass through; as negative chars they would fall
  // under the control-character test.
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
        if (c < 0x20 || c == 0x7F) {
          static const char* digits = "0123456789ABCDEF";
          out += "\\x";
          // High half first: byte 0x1B becomes "\x1B".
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
  // Quotes come off only as a pair and before the escapes are read, the reverse of EscapeValue's
  // order. A lone quote stays as text.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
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
        // Needs two hex digits: "\x41" gives 4 * 16 + 1 = 65, "A". Otherwise it falls through and,
        // like an unknown escape, keeps its backslash.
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

std::string TProfileIO::TakeValue(std::string& where) {
  if (upper_.empty()) Fail("no section to read from");
  std::string key = NextKey();
  where = upper_ + "/" + key;
  // Looks up with Find and not Make, so reading does not add sections to the shared file.
  const File::Section* section = file_->Find(upper_);
  const std::string* value = section ? File::Get(*section, key) : nullptr;
  if (!value) Fail("no value " + where);
  return *value;
}

std::string TProfileIO::TakeText() {
  std::string where;
  return UnescapeValue(TakeValue(where));
}

bool TProfileIO::ParseInteger(const std::string& text, int64_t& value) const {
  // The base parser gets the text without a leading plus; the words are tried only after it has
  // refused.
  if (TTextIO::ParseInteger(!text.empty() && text[0] == '+' ? text.substr(1) : text, value)) return true;
  if (EqualsNoCase(text, "true")) {
    value = 1;
    return true;
  }
  if (EqualsNoCase(text, "false")) {
    value = 0;
    return true;
  }
  return false;
}
