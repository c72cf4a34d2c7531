/*
 * Reads INI values through one cached file that the free functions and TKadroProfile objects
 * share. A read first makes sure the cache holds the named file, then finds the section header,
 * then scans the lines below it up to the next header. Naming another file replaces the cache, so
 * alternating between two files reloads at each change. Edits on disk stay unseen until the cache
 * is dropped or replaced. INI text held in memory takes the same path through a temporary file
 * that is removed with its object.
 */
#include "services/TKadroProfile.h"

#include "platform/core/Folders.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr int kNotFound = -1;

// The one cached INI file.
struct TKProfile {
  std::string fileName;
  std::string sectionName;
  // Index into lines, or kNotFound; it means something only while sectionSearched is true.
  int sectionLine = 0;
  bool sectionSearched = false;
  std::vector<std::string> lines;  // file order; comments and empty lines left out
};

std::unique_ptr<TKProfile>& Cache() {
  static std::unique_ptr<TKProfile> cache;
  return cache;
}

void LoadLines(TKProfile& p) {
  std::ifstream in(p.fileName, std::ios::binary);
  // A file that cannot be opened leaves the cache entry without lines. The entry still counts as
  // loaded, so later reads of that name give defaults without trying the disk again.
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string data = ss.str();
  size_t i = 0;
  bool firstLine = true;
  while (i < data.size()) {
    size_t end = i;
    while (end < data.size() && data[end] != '\r' && data[end] != '\n') ++end;
    std::string line = data.substr(i, end - i);
    // A run of CR and LF characters is one line end, so only an empty first line survives.
    while (end < data.size() && (data[end] == '\r' || data[end] == '\n')) ++end;
    i = end;
    size_t b = 0;
    while (b < line.size() && line[b] == ' ') ++b;
    if (b < line.size() && line[b] == ';') {
      firstLine = false;
      continue;
    }
    if (line.empty() && !firstLine) continue;
    firstLine = false;
    p.lines.push_back(std::move(line));
  }
  p.sectionName.clear();
  p.sectionLine = 0;
  p.sectionSearched = false;
}

// Goes through unsigned char because toupper is undefined for negative values, which bytes above
// 127 become where char is signed.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int FindSection(TKProfile& p, const std::string& section) {
  // Remembers the last section asked for, a miss included, so reading many keys of one section
  // searches for its header once. This test is case-sensitive; a different spelling just searches
  // again.
  if (p.sectionSearched && section == p.sectionName) return p.sectionLine;
  p.sectionName = section;
  p.sectionSearched = true;
  p.sectionLine = kNotFound;
  // The whole line must equal the bracketed name apart from case, so a blank before or after the
  // brackets prevents a match.
  const std::string header = "[" + section + "]";
  for (size_t i = 0; i < p.lines.size(); ++i)
    if (EqualNoCase(p.lines[i], header)) {
      p.sectionLine = static_cast<int>(i);
      break;
    }
  return p.sectionLine;
}

// Looks key up in section; copies the value (at most size - 1 characters) into buffer.
bool LookUp(TKProfile& p, const char* section, const char* key, char* buffer, int size) {
  const int header = FindSection(p, section);
  if (header == kNotFound) return false;
  const size_t keyLen = std::strlen(key);
  for (size_t li = static_cast<size_t>(header) + 1; li < p.lines.size(); ++li) {
    const std::string& line = p.lines[li];
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == '[') break;
    // LoadLines keeps lines made of blanks alone, so they are passed over here.
    if (i >= line.size()) continue;
    size_t k = 0;
    while (k < keyLen && i + k < line.size() &&
           std::toupper(static_cast<unsigned char>(line[i + k])) == std::toupper(static_cast<unsigned char>(key[k])))
      ++k;
    if (k < keyLen) continue;
    size_t j = i + k;
    while (j < line.size() && line[j] == ' ') ++j;
    // Only blanks may stand between key and "=", which rejects longer names: key "Size" matches
    // the first four characters of "Size2=5", but then meets "2". With duplicate keys the first
    // one wins.
    if (j >= line.size() || line[j] != '=') continue;
    // The value: after the first "=", blanks skipped, an opening quote remembered.
    j = line.find('=', i) + 1;
    while (j < line.size() && line[j] == ' ') ++j;
    bool quoted = false;
    if (j < line.size() && line[j] == '"') {
      quoted = true;
      ++j;
    }
    int n = 0;
    while (j < line.size() && n < size - 1) buffer[n++] = line[j++];
    buffer[n] = 0;
    // Trimming applies only to a value copied whole; in a cut value the last character is from the
    // middle of the text. Blanks go before the closing quote, so "ab " in quotes with blanks after
    // it keeps its inner blank.
    const bool fitted = j >= line.size();
    if (fitted) {
      while (n > 1 && buffer[n - 1] == ' ') buffer[--n] = 0;
      if (quoted && n > 0 && buffer[n - 1] == '"') buffer[--n] = 0;
    }
    // An empty value counts as found, so "Key=" gives an empty string and not the default.
    return true;
  }
  return false;
}

// Stops at the first character that is not a digit: "12abc" gives 12, "abc" gives 0, and
// "4294967296" wraps to 0.
int ParseProfileInt(const char* s) {
  while (*s == ' ') ++s;
  bool neg = false;
  if (*s == '-') {
    neg = true;
    ++s;
  }
  // Wraps like the original arithmetic instead of overflowing.
  unsigned v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + static_cast<unsigned>(*s++ - '0');
  return static_cast<int>(neg ? 0u - v : v);
}

}  // namespace

void DropProfileCache() { Cache().reset(); }

int ReadProfileString(const char* section, const char* key, const char* def, char* buffer, int size,
                      const char* fileName) {
  if (size < 1 || !buffer) return 0;
  buffer[0] = 0;
  if (!fileName || !*fileName) return 0;
  auto& cache = Cache();
  if (cache && cache->fileName != fileName) DropProfileCache();
  if (!cache) {
    cache = std::make_unique<TKProfile>();
    cache->fileName = fileName;
    LoadLines(*cache);
  }
  // A null key or section still loads the file into the cache, but leaves the buffer empty.
  if (!key || !section) return 0;
  if (!LookUp(*cache, section, key, buffer, size)) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", def ? def : "");
  }
  return static_cast<int>(std::strlen(buffer));
}

int ReadProfileInt(const char* section, const char* key, int def, const char* fileName) {
  char buf[100];
  ReadProfileString(section, key, "", buf, sizeof buf, fileName);
  // The empty default makes a missing key, an empty value and a missing file name look alike, and
  // all three give def. Text that is not a number gives 0 instead.
  if (!buf[0]) return def;
  return ParseProfileInt(buf);
}

TKadroProfile::TKadroProfile(const std::string& section, const std::string& fileName)
    : section_(section), fileName_(fileName) {}

TKadroProfile::TKadroProfile(const std::string& text) : section_("Buffer"), fromText_(true) {
  // Without a file name, GetInt returns its default, while the string reads return an empty
  // string.
  if (text.empty()) return;
  fileName_ = kadro::platform::MakeTempFile(kadro::platform::TempDir(), "kprof");
  if (fileName_.empty()) return;
  std::ofstream out(fileName_, std::ios::binary | std::ios::trunc);
  // The header goes first so that the text's leading lines fall into the section this object
  // reads; a header line inside the text ends that section. The stream closes when the constructor
  // returns, before a read can happen.
  out << "[Buffer]\r\n" << text;
}

TKadroProfile::~TKadroProfile() {
  if (fromText_ && !fileName_.empty()) {
    std::remove(fileName_.c_str());
    // A later temporary file could get the same name, and the cache would then answer with this
    // one's lines.
    DropProfileCache();
  }
}

int TKadroProfile::GetInt(const char* key, int def) const {
  return ReadProfileInt(section_.c_str(), key, def, fileName_.c_str());
}

bool TKadroProfile::GetString(const char* key, char* buffer, int size, const char* def) const {
  ReadProfileString(section_.c_str(), key, def, buffer, size, fileName_.c_str());
  // True whether the key was found or the default was used.
  return true;
}

std::string TKadroProfile::ReadString(const char* key, const char* def) const {
  // Values longer than 4095 bytes are cut.
  std::vector<char> buf(4096);
  GetString(key, buf.data(), static_cast<int>(buf.size()), def);
  return std::string(buf.data());
}
