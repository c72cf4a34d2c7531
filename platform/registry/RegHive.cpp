#include "platform/registry/RegHive.h"

#include "platform/core/Folders.h"
#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace kadro::platform {

void ReportDamagedHive(const std::string& hive, const std::string& keptAs);  // Registry.cpp

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

std::string Upper(const std::string& s) { return ToUpperAscii(s); }

std::string QuoteRegText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Reads a quoted text starting at s[i] == '"'; leaves i after the closing quote.
bool ReadQuoted(const std::string& s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return true;
    if (c == '\\' && i < s.size()) {
      char e = s[i++];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      out += c;
    }
  }
  return false;
}

std::string HexBytes(const std::vector<BYTE>& data) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", data[i]);
    if (i) out += ',';
    out += buf;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hex number of 1 to 8 digits; anything else (a sign, a blank, a ninth significant digit) is
// refused, so a damaged number never throws out of the parser or wraps into another value.
std::optional<DWORD> ParseHexDword(const std::string& s) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<DWORD>(v);
}

bool ParseHexBytes(const std::string& s, std::vector<BYTE>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    if (i >= s.size()) break;
    if (i + 1 >= s.size()) return false;
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<BYTE>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

}  // namespace

bool RegHive::IsValidKeyPath(const std::string& path) {
  size_t levels = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('\\', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash - start > kMaxKeyNameLength || ++levels > kMaxKeyDepth) return false;
    start = slash + 1;
  }
  return true;
}

const RegValue* RegKeyData::Find(const std::string& name) const {
  auto it = index.find(Upper(name));
  return it == index.end() ? nullptr : &values[it->second];
}

RegHive::RegHive(std::string file, std::string rootName)
    : file_(std::move(file)), rootName_(std::move(rootName)) {}

void RegHive::Refresh() { Load(false, -1); }

namespace {

// The change counter lives in the lock file: a process that holds the lock sees whether anyone
// wrote the hive since it last read it, even when size and time stamp happen to match.
uint64_t ReadCounter(int lockFd) {
  unsigned char b[8] = {};
  if (::pread(lockFd, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

void WriteCounter(int lockFd, uint64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  [[maybe_unused]] const ssize_t n = ::pwrite(lockFd, b, sizeof b, 0);
}

}  // namespace

RegHive::Stamp RegHive::CurrentStamp(int lockFd) const {
  struct stat st{};
  Stamp now;
  if (::stat(file_.c_str(), &st) == 0) {
    now.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    now.size = st.st_size;
    now.inode = static_cast<long long>(st.st_ino);
  }
  // Without the lock only the file itself tells; the counter is checked when the lock is held.
  now.counter = lockFd >= 0 ? ReadCounter(lockFd) : stamp_.counter;
  return now;
}

void RegHive::Load(bool force, int lockFd) {
  Stamp now = CurrentStamp(lockFd);
  if (!force && now == stamp_) return;
  if (lockFd < 0) {
    // Remember the counter that goes with what is read, so that the next change under the lock
    // need not read the file again. It is taken after the file's stamp and before its contents:
    // whatever a writer does meanwhile, the pair never looks newer than the contents.
    const int fd = ::open((file_ + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      now.counter = ReadCounter(fd);
      ::close(fd);
    }
  }
  stamp_ = now;
  keys_.clear();
  if (now.size >= 0) {
    std::ifstream in(file_, std::ios::binary);
    std::string text(static_cast<size_t>(now.size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    ++reads_;
    if (!Parse(text)) {
      // Keep the damaged file for whoever can repair it, and start from an empty hive.
      const SYSTEMTIME t = GetLocalTime();
      char suffix[64];
      std::snprintf(suffix, sizeof suffix, ".damaged-%04u%02u%02u-%02u%02u%02u-%03u", t.wYear, t.wMonth,
                    t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
      const std::string keptAs = file_ + suffix;
      if (std::rename(file_.c_str(), keptAs.c_str()) == 0) ReportDamagedHive(file_, keptAs);
      else ReportDamagedHive(file_, "");
      keys_.clear();
      stamp_ = CurrentStamp(lockFd);
    }
  }
  // Edits not yet written go on top of what another process may have written meanwhile.
  for (const Edit& edit : pending_) edit(*this);
}

bool RegHive::Change(Edit edit, bool* changed) {
  if (InBatch()) {
    Load(false, -1);
    const bool did = edit(*this);
    if (changed) *changed = did;
    if (did) pending_.push_back(std::move(edit));
    return true;
  }
  const int lockFd = Lock();
  if (lockFd < 0) return false;
  Load(false, lockFd);
  const bool did = edit(*this);
  if (changed) *changed = did;
  bool ok = true;
  if (did || !pending_.empty()) ok = Save(lockFd);
  Unlock(lockFd);
  return ok;
}

bool RegHive::Flush() {
  if (pending_.empty()) return true;
  const int lockFd = Lock();
  if (lockFd < 0) return false;
  Load(false, lockFd);
  const bool ok = Save(lockFd);
  Unlock(lockFd);
  return ok;
}

bool RegHive::Parse(const std::string& text) {
  keys_.clear();
  std::istringstream in(text);
  std::string line;
  bool first = true;
  RegKeyData* current = nullptr;
  const std::string rootPrefix = rootName_ + "\\";
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (line != kHeader) return false;
      continue;
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      std::string full = line.substr(1, line.size() - 2);
      if (full.rfind(rootPrefix, 0) != 0) return false;
      const std::string path = full.substr(rootPrefix.size());
      if (!IsValidKeyPath(path)) return false;
      current = &CreateKey(path);
      continue;
    }
    if (!current) return false;
    RegValue v;
    size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else if (!ReadQuoted(line, i, v.name) || v.name.size() > kMaxValueNameLength) {
      return false;
    }
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    const std::string rest = line.substr(i);
    if (!rest.empty() && rest[0] == '"') {
      size_t j = 0;
      std::string s;
      if (!ReadQuoted(rest, j, s) || j != rest.size()) return false;
      v.type = REG_SZ;
      v.data.assign(s.begin(), s.end());
      v.data.push_back(0);
    } else if (rest.rfind("dword:", 0) == 0) {
      const std::string hex = rest.substr(6);
      const auto parsed = hex.size() == 8 ? ParseHexDword(hex) : std::nullopt;
      if (!parsed) return false;
      const DWORD d = *parsed;
      v.type = REG_DWORD;
      v.data = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
                static_cast<BYTE>(d >> 24)};
    } else if (rest.rfind("hex:", 0) == 0) {
      v.type = REG_BINARY;
      if (!ParseHexBytes(rest.substr(4), v.data)) return false;
    } else if (rest.rfind("hex(", 0) == 0) {
      const size_t close = rest.find("):");
      if (close == std::string::npos) return false;
      const auto t = ParseHexDword(rest.substr(4, close - 4));
      if (!t) return false;
      v.type = *t;
      if (!ParseHexBytes(rest.substr(close + 2), v.data)) return false;
    } else {
      return false;
    }
    bool changed = false;
    SetValueIn(*current, std::move(v), &changed);
  }
  return !first;
}

std::string RegHive::Serialize() const {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [upper, key] : keys_) {
    out += "\n[" + rootName_ + "\\" + key.path + "]\n";
    for (const auto& v : key.values) {
      out += v.name.empty() ? std::string("@") : QuoteRegText(v.name);
      out += '=';
      if (v.type == REG_SZ && !v.data.empty() && v.data.back() == 0 &&
          std::memchr(v.data.data(), 0, v.data.size() - 1) == nullptr) {
        out += QuoteRegText(std::string(v.data.begin(), v.data.end() - 1));
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        const DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                        (static_cast<DWORD>(v.data[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
      } else if (v.type == REG_BINARY) {
        out += "hex:" + HexBytes(v.data);
      } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf + HexBytes(v.data);
      }
      out += '\n';
    }
  }
  return out;
}

bool RegHive::Save(int lockFd) {
  const auto slash = file_.rfind('/');
  if (slash != std::string::npos) EnsureDir(file_.substr(0, slash));
  const std::string tmp = file_ + ".new";
  const std::string text = Serialize();
  struct stat st{};
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && ::fsync(fd) == 0;
    ok = ok && ::fstat(fd, &st) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), file_.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
  }
  pending_.clear();
  if (!ok) {
    Load(true, lockFd);
    return false;
  }
  ++writes_;
  // What was written is what is in memory: remember its stamp instead of reading it back.
  stamp_.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp_.size = st.st_size;
  stamp_.inode = static_cast<long long>(st.st_ino);
  stamp_.counter = ReadCounter(lockFd) + 1;
  WriteCounter(lockFd, stamp_.counter);
  return true;
}

int RegHive::Lock() {
  const auto slash = file_.rfind('/');
  if (slash != std::string::npos) EnsureDir(file_.substr(0, slash));
  const std::string lockFile = file_ + ".lock";
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void RegHive::Unlock(int fd) {
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

bool RegHive::KeyExists(const std::string& path) {
  Load(false, -1);
  return path.empty() || keys_.count(Upper(path)) > 0;
}

const RegKeyData* RegHive::FindKey(const std::string& path) {
  Load(false, -1);
  auto it = keys_.find(Upper(path));
  return it == keys_.end() ? nullptr : &it->second;
}

std::vector<std::string> RegHive::SubKeys(const std::string& path) {
  Load(false, -1);
  std::vector<std::string> out;
  const std::string prefix = path.empty() ? std::string() : Upper(path) + "\\";
  // The keys are sorted by their upper-cased path: those below this one follow the prefix
  // together, and each child is told apart by its upper-cased name. A key of thousands of
  // children (the printers) lists them in one pass.
  std::set<std::string> seen;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
    const std::string& upper = it->first;
    if (upper.compare(0, prefix.size(), prefix) != 0) break;
    if (upper.size() <= prefix.size()) continue;
    const std::string rest = it->second.path.substr(prefix.size());
    const std::string child = rest.substr(0, rest.find('\\'));
    if (seen.insert(Upper(child)).second) out.push_back(child);
  }
  return out;
}

RegKeyData& RegHive::CreateKey(const std::string& path) {
  // Parents exist implicitly through the paths; each key gets its own entry.
  std::string sofar;
  RegKeyData* last = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('\\', start);
    if (slash == std::string::npos) slash = path.size();
    sofar = path.substr(0, slash);
    auto [it, inserted] = keys_.try_emplace(Upper(sofar));
    if (inserted) it->second.path = sofar;
    last = &it->second;
    start = slash + 1;
  }
  return *last;
}

bool RegHive::DeleteTree(const std::string& path) {
  const std::string upper = Upper(path);
  bool any = false;
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->first == upper || it->first.rfind(upper + "\\", 0) == 0) {
      it = keys_.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  return any;
}

RegValue* RegHive::SetValueIn(RegKeyData& key, RegValue value, bool* changed) {
  std::string upper = Upper(value.name);
  auto it = key.index.find(upper);
  if (it != key.index.end()) {
    RegValue& v = key.values[it->second];
    *changed = v.type != value.type || v.data != value.data;
    v.type = value.type;
    v.data = std::move(value.data);
    return &v;
  }
  *changed = true;
  key.index.emplace(std::move(upper), key.values.size());
  key.values.push_back(std::move(value));
  return &key.values.back();
}

bool RegHive::SetValue(const std::string& path, RegValue value) {
  const size_t keysBefore = keys_.size();
  bool changed = false;
  SetValueIn(CreateKey(path), std::move(value), &changed);
  return changed || keys_.size() != keysBefore;
}

bool RegHive::DeleteValue(const std::string& path, const std::string& name) {
  auto it = keys_.find(Upper(path));
  if (it == keys_.end()) return false;
  RegKeyData& key = it->second;
  auto found = key.index.find(Upper(name));
  if (found == key.index.end()) return false;
  const size_t at = found->second;
  key.index.erase(found);
  key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(at));
  for (auto& [upper, pos] : key.index)
    if (pos > at) --pos;
  return true;
}

}  // namespace kadro::platform
