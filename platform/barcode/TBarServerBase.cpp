/*
 * Keeps the engine-wide barcode settings and writes the built-in format and type tables out as
 * packed byte records. SetProperty and ReadCodepages change the settings, and the getters and
 * CodePageOf read them back. The two Enum methods use none of that state. Both work in two calls:
 * a null buffer gives the number of records, then a buffer with room for that many fixed-size
 * records is filled. Nothing here locks, so settings must not be changed while another thread
 * reads them.
 */
#include "platform/barcode/TBarServerBase.h"

#include "platform/barcode/BarcodeTypes.h"
#include "platform/core/TextConv.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace bc = kadro::platform::barcode;

namespace {

struct BuiltInFormat {
  int16_t id;
  const char* name;
  std::vector<std::pair<int, int>> ranges;  // code ranges, both ends included
};

const std::vector<BuiltInFormat>& Formats() {
  // Built on the first call and kept until the program ends, so references to it stay valid.
  // EnumFormats writes its records in this order.
  static const std::vector<BuiltInFormat> formats = {
      {bc::FormatNumeric, "Numeric", {{'0', '9'}}},
      {bc::FormatCode39, "Code 39", {{'0', '9'}, {'A', 'Z'}, {' ', ' '}, {'$', '$'}, {'%', '%'}, {'+', '+'}, {'-', '/'}}},
      {bc::FormatAscii, "ASCII", {{0, 127}}},
      {bc::FormatCodabar, "Codabar", {{'0', '9'}, {'-', '-'}, {'$', '$'}, {':', ':'}, {'/', '/'}, {'.', '.'}, {'+', '+'}, {'A', 'D'}}},
      {bc::FormatUpperAlnum, "Alphanumeric", {{'0', '9'}, {'A', 'Z'}}},
      {bc::FormatAusPost, "Australia Post", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {' ', ' '}, {'#', '#'}}},
      // GS1 element strings: the 82 characters of the GS1 set and FNC1 (0xBC).
      {bc::FormatGs1, "GS1", {{'!', '"'}, {'%', '?'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}, {0xBC, 0xBC}}},
      {bc::FormatAnyByte, "Any character", {{1, 255}}},
      {bc::FormatCode93, "Code 93", {{'0', '9'}, {'A', 'Z'}, {' ', ' '}, {'$', '$'}, {'%', '%'}, {'+', '+'}, {'-', '/'}}},
  };
  return formats;
}

// Shifting puts the low byte first on every machine and needs no aligned address: 0x1234 becomes
// 34 12.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A text of blanks alone gives an empty string. Stripping \r matters too: getline leaves it at the
// end of lines that close with \r\n.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

TBarServerBase::TBarServerBase(int languageId, const std::string& systemFolder, bool interactive, TAlgo* algo,
                               bool noKadroDriver, int options)
    : languageId_(languageId),
      systemFolder_(systemFolder),
      interactive_(interactive),
      algo_(algo),
      noKadroDriver_(noKadroDriver),
      options_(options) {
  (void)interactive_;
  (void)options_;
}

bool TBarServerBase::SetProperty(const std::string& name, const std::string& value) {
  if (kadro::platform::EqualsNoCase(name, "QuietZones")) {
    // Any value other than "true" or "1", an empty one included, switches quiet zones off, and the
    // call still answers true because the name was known.
    quietZones_ = kadro::platform::EqualsNoCase(Trim(value), "true") || Trim(value) == "1";
    return true;
  }
  return false;
}

std::string TBarServerBase::GetProperty(const std::string& name) const {
  if (kadro::platform::EqualsNoCase(name, "QuietZones")) return quietZones_ ? "true" : "false";
  return {};
}

int TBarServerBase::ReadCodepages(const std::string& path) {
  // Cleared before the file is opened, so after a failed open no old entries remain and CodePageOf
  // answers 1252 for every set.
  codePages_.clear();
  std::ifstream in(path);
  if (!in) return 0;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // Entries count only under this heading; the next line starting with a bracket ends the
      // section unless it names it again.
      inSection = kadro::platform::EqualsNoCase(line, "[Codepages]");
      continue;
    }
    auto eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    try {
      int charSet = std::stoi(Trim(line.substr(0, eq)));
      int codePage = std::stoi(Trim(line.substr(eq + 1)));
      // A later line for the same character set replaces the earlier one, so the result counts
      // distinct sets rather than lines.
      if (charSet >= 0 && charSet <= 255 && codePage > 0) codePages_[charSet] = codePage;
    } catch (const std::exception&) {
      // A line that is not two numbers is skipped.
    }
  }
  return static_cast<int>(codePages_.size());
}

int TBarServerBase::CodePageOf(int charSet) const {
  auto it = codePages_.find(charSet);
  return it == codePages_.end() ? 1252 : it->second;
}

int TBarServerBase::EnumFormats(uint8_t* buffer, int count) const {
  const auto& formats = Formats();
  if (!buffer) return static_cast<int>(formats.size());
  int n = std::min<int>(count, static_cast<int>(formats.size()));
  for (int i = 0; i < n; ++i) {
    const auto& f = formats[static_cast<size_t>(i)];
    uint8_t* rec = buffer + static_cast<size_t>(i) * kFormatDefSize;
    std::memset(rec, 0, kFormatDefSize);
    // At most 15 of the 16 name bytes are copied; the last stays zero from the memset and ends the
    // name.
    std::strncpy(reinterpret_cast<char*>(rec + 2), f.name, 15);
    Put16(rec + 18, static_cast<uint16_t>(f.id));
    // One bit per code, highest bit first: 'A' is 65, so it sets 0x40 in byte 20 + 8. The counter
    // is an int, which lets a range ending at 255 finish; a byte would wrap to 0.
    for (const auto& [lo, hi] : f.ranges)
      for (int c = lo; c <= hi; ++c) rec[20 + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  }
  return n;
}

int TBarServerBase::EnumBarcodeInfos(uint8_t* buffer, int count) const {
  const auto& types = bc::AllTypes();
  if (!buffer) return static_cast<int>(types.size());
  int n = std::min<int>(count, static_cast<int>(types.size()));
  for (int i = 0; i < n; ++i) {
    const auto& t = types[static_cast<size_t>(i)];
    uint8_t* rec = buffer + static_cast<size_t>(i) * kBarcodeInfoSize;
    std::memset(rec, 0, kBarcodeInfoSize);
    Put32(rec, static_cast<uint32_t>(t.id));
    std::strncpy(reinterpret_cast<char*>(rec + 4), t.name, 63);
    Put32(rec + 68, static_cast<uint32_t>(t.shape));
    Put16(rec + 72, static_cast<uint16_t>(t.formatId));
    // The bits add up: a Matrix type that also allows a printer value gets 1 + 2 = 3.
    uint16_t flags = 0;
    if (t.shape == bc::SymbolShape::Matrix || t.shape == bc::SymbolShape::Stacked || t.shape == bc::SymbolShape::Hexagon)
      flags |= 1;
    if (t.printerValue) flags |= 2;
    if (t.fnc1Start) flags |= 4;
    Put16(rec + 74, flags);
  }
  return n;
}
