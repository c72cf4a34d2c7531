/*
 * Reads and writes OLE property set streams, such as a file's summary information, and turns
 * single values into display text. Open finds the stream and Parse cuts it into raw values by id;
 * Decode interprets one when ReadProperty asks for it. WriteProperty changes the raw bytes in
 * memory, and the storage gets them when Commit serializes the whole set. Values of undecoded
 * types and a second section travel along as bytes. Byte strings depend on the set's code page, so
 * that has to be settled before they are read or written.
 */
#include "platform/ole/TOcPropertySet.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <set>

#include "platform/core/TextConv.h"

namespace {

// Id 0 holds a dictionary of names instead of a typed value, so ReadProperty and WriteProperty
// refuse it.
constexpr PROPID kDictionary = 0;
constexpr PROPID kCodePage = 1;
// A set stream larger than this is refused; summary sets hold a few hundred bytes.
constexpr size_t kMaxSetStream = 16 * 1024 * 1024;

// Does no bounds check: the caller proves that `bytes` bytes lie at `at`. The cast to unsigned
// char keeps a byte above 0x7F from spreading its sign bit. The bytes 34 12 give 0x1234.
uint64_t Le(const std::string& s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Values in a section start on four-byte borders: 11 bytes grow to 12, while 12 stay 12.
void Pad4(std::string& out) {
  while (out.size() % 4) out.push_back('\0');
}

// Takes 16 bytes, which the caller has checked. The first three fields are little-endian numbers
// and the last eight bytes stand in plain order, so a straight copy would depend on the host.
GUID GetGuid(const std::string& s, size_t at) {
  GUID g;
  g.Data1 = static_cast<DWORD>(Le(s, at, 4));
  g.Data2 = static_cast<WORD>(Le(s, at + 4, 2));
  g.Data3 = static_cast<WORD>(Le(s, at + 6, 2));
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(s[at + 8 + i]);
  return g;
}

void PutGuid(std::string& out, const GUID& g) {
  PutLe(out, g.Data1, 4);
  PutLe(out, g.Data2, 2);
  PutLe(out, g.Data3, 2);
  for (BYTE b : g.Data4) out.push_back(static_cast<char>(b));
}

std::string ReadAll(std::istream& in) {
  std::string bytes;
  char buf[4096];
  // The last block usually fails the read, being shorter than the buffer, and still brings bytes;
  // gcount catches it.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    // Stops just past the limit, not at it, so that Open can tell an oversized stream by its
    // length.
    if (bytes.size() > kMaxSetStream) break;
  }
  return bytes;
}

std::string CodePageToUtf8(const std::string& bytes, int codePage) {
  if (codePage == 1200) {
    std::u16string wide;
    // Pairs of bytes, low byte first; an odd byte at the end is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return kadro::platform::Utf16ToUtf8(wide);
  }
  // Bytes marked 65001 that are not valid UTF-8 go on to the conversion and, if that fails, are
  // read as CP1252.
  if (codePage == 65001 && kadro::platform::IsValidUtf8(bytes)) return bytes;
  auto converted = kadro::platform::ConvertEncoding(bytes, kadro::platform::CodePageName(static_cast<unsigned>(codePage)), "UTF-8");
  if (converted) return *converted;
  // An unknown code page: the Western one is the likeliest.
  converted = kadro::platform::ConvertEncoding(bytes, "CP1252", "UTF-8");
  return converted ? *converted : std::string();
}

std::string Utf8ToCodePage(const std::string& text, int codePage) {
  if (codePage == 1200) {
    std::string out;
    for (char16_t c : kadro::platform::Utf8ToUtf16(text)) PutLe(out, c, 2);
    return out;
  }
  if (codePage == 65001) return text;
  auto converted = kadro::platform::ConvertEncoding(text, "UTF-8", kadro::platform::CodePageName(static_cast<unsigned>(codePage)));
  return converted ? *converted : text;
}

std::u16string Ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

}  // namespace

std::string TOcPropertySet::StreamName(const FMTID& fmtid) {
  if (fmtid == FMTID_SummaryInformation) return "\x05SummaryInformation";
  // The literal is split because D is a hexadecimal digit: written in one piece, the escape would
  // swallow it and give 0x5D.
  if (fmtid == FMTID_DocSummaryInformation) return "\x05" "DocumentSummaryInformation";
  return "";
}

bool TOcPropertySet::Parse(const std::string& bytes, TOcPropertySet& set, std::string& error) {
  // 48 bytes are the 28-byte header and one section entry: a 16-byte id and a 4-byte offset. On
  // any failure `set` may be partly filled, so the caller has to discard it, as Open does.
  if (bytes.size() < 48) {
    error = "the property set stream is too short";
    return false;
  }
  if (Le(bytes, 0, 2) != 0xFFFE) {
    error = "the property set stream has a wrong byte order mark";
    return false;
  }
  set.version_ = static_cast<uint16_t>(Le(bytes, 2, 2));
  set.systemId_ = static_cast<uint32_t>(Le(bytes, 4, 4));
  set.clsid_ = GetGuid(bytes, 8);
  uint32_t sets = static_cast<uint32_t>(Le(bytes, 24, 4));
  // Each section entry takes 20 bytes, so a stream with two sets needs at least 68.
  if (sets < 1 || sets > 2 || bytes.size() < 28 + 20 * static_cast<size_t>(sets)) {
    error = "the property set stream has a bad header";
    return false;
  }
  set.fmtid_ = GetGuid(bytes, 28);
  uint64_t offset = Le(bytes, 44, 4);
  if (offset + 8 > bytes.size()) {
    error = "the property section lies outside the stream";
    return false;
  }
  uint64_t sectionSize = Le(bytes, offset, 4);
  uint64_t count = Le(bytes, offset + 4, 4);
  // Both numbers come from the stream. The count is checked by division: a section of 40 bytes has
  // room for at most (40 - 8) / 8 = 4 entries. The 32-bit fields are held in 64 bits, so the sums
  // cannot wrap.
  if (sectionSize < 8 || offset + sectionSize > bytes.size() || count > (sectionSize - 8) / 8) {
    error = "the property section runs past the stream";
    return false;
  }
  const std::string section = bytes.substr(offset, sectionSize);
  std::vector<std::pair<PROPID, uint64_t>> entries;
  std::set<uint64_t> starts;
  for (uint64_t i = 0; i < count; ++i) {
    PROPID id = static_cast<PROPID>(Le(section, 8 + 8 * i, 4));
    uint64_t at = Le(section, 12 + 8 * i, 4);
    // Offsets count from the start of the section and must point behind the table: with two
    // entries the first value can start at 24.
    if (at < 8 + 8 * count || at >= sectionSize) {
      error = "a property lies outside its section";
      return false;
    }
    entries.emplace_back(id, at);
    starts.insert(at);
  }
  set.properties_.clear();
  for (const auto& [id, at] : entries) {
    // A value has no length of its own in the table, so it runs to the next higher start or the
    // section's end. In a section of 40 bytes, starts 24 and 32 give two values of 8 bytes. The
    // entries need not be sorted, and two that share a start get the same bytes.
    auto next = starts.upper_bound(at);
    uint64_t end = next == starts.end() ? sectionSize : *next;
    set.properties_.push_back(Property{id, section.substr(at, end - at)});
  }
  // 1252 holds when the set names no code page.
  set.codePage_ = 1252;
  for (const Property& p : set.properties_) {
    // Read unsigned on purpose: 65001 is stored in a signed 16-bit type, where it would come out
    // as -535.
    if (p.id == kCodePage && p.raw.size() >= 6 && Le(p.raw, 0, 2) == VT_I2) set.codePage_ = static_cast<int>(Le(p.raw, 4, 2));
  }
  set.otherSection_.clear();
  if (sets == 2) {
    set.otherFmtid_ = GetGuid(bytes, 48);
    uint64_t other = Le(bytes, 64, 4);
    // The second section is kept undecoded. Its offsets are relative to its own start, so
    // Serialize can move it as a block. If its bounds do not fit, it stays empty and Serialize
    // writes a header for one set.
    if (other + 8 <= bytes.size()) {
      uint64_t size = Le(bytes, other, 4);
      if (size >= 8 && other + size <= bytes.size()) set.otherSection_ = bytes.substr(other, size);
    }
  }
  return true;
}

std::string TOcPropertySet::Serialize() const {
  std::string section;
  PutLe(section, 0, 4);  // size, filled in below
  PutLe(section, properties_.size(), 4);
  std::string values;
  // Where the first value lands, behind the size, the count and the table. Two raw values of 8 and
  // 12 bytes give offsets 24 and 32 and a section of 44 bytes.
  size_t base = 8 + 8 * properties_.size();
  for (const Property& p : properties_) {
    PutLe(section, p.id, 4);
    PutLe(section, base + values.size(), 4);
    values += p.raw;
    Pad4(values);
  }
  section += values;
  // The size counts the padded values too, so it can be filled in only after they have been
  // appended.
  for (int i = 0; i < 4; ++i) section[i] = static_cast<char>((section.size() >> (8 * i)) & 0xFF);

  const bool two = !otherSection_.empty();
  std::string out;
  PutLe(out, 0xFFFE, 2);
  PutLe(out, version_, 2);
  PutLe(out, systemId_, 4);
  PutGuid(out, clsid_);
  PutLe(out, two ? 2 : 1, 4);
  PutGuid(out, fmtid_);
  // The first section starts at 48, or at 68 when a second entry stands in the header.
  size_t first = 28 + 20 * (two ? 2 : 1);
  PutLe(out, first, 4);
  if (two) {
    PutGuid(out, otherFmtid_);
    PutLe(out, first + section.size(), 4);
  }
  out += section;
  if (two) out += otherSection_;
  return out;
}

std::vector<STATPROPSETSTG> TOcPropertySet::Enum(TOcStorage& storage) {
  std::vector<STATPROPSETSTG> sets;
  for (const STATSTG& e : storage.EnumElements()) {
    // Property set streams are marked by a leading 0x05 character; other elements are passed over.
    if (e.type != STGTY_STREAM || e.name.empty() || e.name[0] != '\x05') continue;
    auto stream = storage.OpenStream(e.name, STGM_READ | STGM_SHARE_EXCLUSIVE);
    if (!stream) continue;
    char head[48];
    // The head is enough to get the first section's id at byte 28. A stream too short for it is
    // skipped without an error, and the rest is not checked here.
    if (!stream->read(head, sizeof head)) continue;
    std::string h(head, sizeof head);
    if (Le(h, 0, 2) != 0xFFFE) continue;
    sets.push_back(STATPROPSETSTG{GetGuid(h, 28), e.name});
  }
  return sets;
}

std::unique_ptr<TOcPropertySet> TOcPropertySet::Open(TOcStorage& storage, const FMTID& fmtid, std::string* error) {
  std::string name = StreamName(fmtid);
  // An id without a fixed stream name is looked up by the id inside the streams; if several carry
  // it, the last one listed is taken.
  if (name.empty()) {
    for (const STATPROPSETSTG& s : Enum(storage))
      if (s.fmtid == fmtid) name = s.streamName;
  }
  auto stream = name.empty() ? nullptr : storage.OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
  if (!stream) {
    if (error) *error = "no property set of that id";
    return nullptr;
  }
  std::string bytes = ReadAll(*stream);
  if (bytes.size() > kMaxSetStream) {
    if (error) *error = "the property set stream is too large";
    return nullptr;
  }
  std::unique_ptr<TOcPropertySet> set(new TOcPropertySet());
  std::string why;
  if (!Parse(bytes, *set, why)) {
    if (error) *error = why;
    return nullptr;
  }
  // A stream found by its fixed name has not had its id compared yet.
  if (!(set->fmtid_ == fmtid)) {
    if (error) *error = "the stream holds a property set of another id";
    return nullptr;
  }
  // A plain pointer that Commit uses later, so the storage must outlive the set.
  set->storage_ = &storage;
  set->streamName_ = name;
  return set;
}

// Works for the two ids with a fixed stream name and answers null for others. Nothing reaches the
// storage before Commit.
std::unique_ptr<TOcPropertySet> TOcPropertySet::Create(TOcStorage& storage, const FMTID& fmtid) {
  std::string name = StreamName(fmtid);
  if (name.empty()) return nullptr;
  std::unique_ptr<TOcPropertySet> set(new TOcPropertySet());
  set->storage_ = &storage;
  set->fmtid_ = fmtid;
  set->streamName_ = name;
  set->codePage_ = 65001;
  TPropVariant cp;
  cp.vt = VT_I2;
  // Wraps to -535, the signed form of 65001; WriteProperty casts it back to unsigned for
  // codePage_.
  cp.intValue = static_cast<int16_t>(65001);
  set->WriteProperty(kCodePage, cp);
  return set;
}

std::vector<STATPROPSTG> TOcPropertySet::EnumProperties() const {
  std::vector<STATPROPSTG> out;
  for (const Property& p : properties_) {
    // These two describe the set itself and are not listed, though the code page can still be read
    // by its id.
    if (p.id == kDictionary || p.id == kCodePage) continue;
    VARTYPE vt = p.raw.size() >= 2 ? static_cast<VARTYPE>(Le(p.raw, 0, 2)) : VT_EMPTY;
    out.push_back(STATPROPSTG{p.id, vt});
  }
  return out;
}

bool TOcPropertySet::ReadProperty(PROPID id, TPropVariant& value) const {
  if (id == kDictionary) return false;
  for (const Property& p : properties_)
    if (p.id == id) return Decode(p, value);
  return false;
}

// A raw value is a 16-bit type, two bytes of filler and the data from byte 4. True does not
// promise a decoded value: for types that are merely kept, `v` has just its type set. False means
// the bytes are too short for the type.
bool TOcPropertySet::Decode(const Property& p, TPropVariant& v) const {
  const std::string& r = p.raw;
  v = TPropVariant();
  if (r.size() < 4) return false;
  v.vt = static_cast<VARTYPE>(Le(r, 0, 2));
  // Counts the data behind the 4-byte type field, so need(8) asks for 12 bytes in all.
  auto need = [&](size_t n) { return r.size() >= 4 + n; };
  if (v.vt & (VT_VECTOR | VT_ARRAY | VT_BYREF)) return true;  // kept, shown as "..."
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_I1:
      if (!need(1)) return false;
      v.intValue = static_cast<int8_t>(Le(r, 4, 1));
      return true;
    case VT_UI1:
      if (!need(1)) return false;
      v.uintValue = Le(r, 4, 1);
      return true;
    case VT_I2:
    case VT_BOOL:
      if (!need(2)) return false;
      // The cast restores the sign: FF FF becomes -1, which is how a true VT_BOOL is stored.
      v.intValue = static_cast<int16_t>(Le(r, 4, 2));
      return true;
    case VT_UI2:
      if (!need(2)) return false;
      v.uintValue = Le(r, 4, 2);
      return true;
    case VT_I4:
    case VT_INT:
      if (!need(4)) return false;
      v.intValue = static_cast<int32_t>(Le(r, 4, 4));
      return true;
    case VT_UI4:
    case VT_UINT:
    case VT_ERROR:
      if (!need(4)) return false;
      v.uintValue = Le(r, 4, 4);
      return true;
    case VT_R4: {
      if (!need(4)) return false;
      uint32_t bits = static_cast<uint32_t>(Le(r, 4, 4));
      float f;
      std::memcpy(&f, &bits, 4);
      v.realValue = f;
      return true;
    }
    case VT_R8: {
      if (!need(8)) return false;
      uint64_t bits = Le(r, 4, 8);
      std::memcpy(&v.realValue, &bits, 8);
      return true;
    }
    case VT_I8:
      if (!need(8)) return false;
      v.intValue = static_cast<int64_t>(Le(r, 4, 8));
      return true;
    case VT_UI8:
      if (!need(8)) return false;
      v.uintValue = Le(r, 4, 8);
      return true;
    case VT_CY:
    // Only the length is checked; no field is filled, and FormatPropertyValue shows such a value
    // as "...".
    case VT_DATE:
      return need(8);
    case VT_FILETIME:
      if (!need(8)) return false;
      v.filetime.dwLowDateTime = static_cast<DWORD>(Le(r, 4, 4));
      v.filetime.dwHighDateTime = static_cast<DWORD>(Le(r, 8, 4));
      return true;
    case VT_CLSID:
      if (!need(16)) return false;
      v.clsid = GetGuid(r, 4);
      return true;
    case VT_LPSTR:
    case VT_BSTR: {
      if (!need(4)) return false;
      uint64_t size = Le(r, 4, 4);
      // need(4) has proved at least 8 bytes, so the subtraction cannot go below zero.
      if (size > r.size() - 8) return false;
      std::string bytes = r.substr(8, size);
      if (codePage_ == 1200) {
        // Two-byte characters up to the first zero character.
        size_t end = 0;
        while (end + 1 < bytes.size() && (bytes[end] || bytes[end + 1])) end += 2;
        // A search for a single zero byte would cut UTF-16 text in its first character: A is
        // stored as 41 00.
        bytes.resize(end);
      } else {
        size_t zero = bytes.find('\0');
        if (zero != std::string::npos) bytes.resize(zero);
      }
      v.text = CodePageToUtf8(bytes, codePage_);
      return true;
    }
    case VT_LPWSTR: {
      if (!need(4)) return false;
      uint64_t count = Le(r, 4, 4);
      // Here the count is in characters, not bytes. Dividing the room by two avoids doubling a
      // number taken from the stream.
      if (count > (r.size() - 8) / 2) return false;
      for (uint64_t i = 0; i < count; ++i) {
        char16_t c = static_cast<char16_t>(Le(r, 8 + 2 * i, 2));
        if (c == 0) break;
        v.wide.push_back(c);
      }
      return true;
    }
    default:
      return true;  // a type that is kept but not decoded
  }
}

// Builds the raw form that Decode reads. A type without a case returns false before anything in
// the set changes. Not every type that can be read can be written: VT_BSTR and VT_R4, for example,
// are refused.
bool TOcPropertySet::WriteProperty(PROPID id, const TPropVariant& v) {
  if (id == kDictionary) return false;
  std::string raw;
  PutLe(raw, v.vt, 2);
  PutLe(raw, 0, 2);
  switch (v.vt) {
    case VT_LPWSTR:
      // The count includes the closing zero. AB is stored with count 3: 4 bytes of type, 4 of
      // count and 6 of text make 14, padded to 16.
      PutLe(raw, v.wide.size() + 1, 4);
      for (char16_t c : v.wide) PutLe(raw, c, 2);
      PutLe(raw, 0, 2);
      break;
    case VT_LPSTR: {
      std::string bytes = Utf8ToCodePage(v.text, codePage_);
      // The closing zero is as wide as a character of the code page, and the size written next
      // counts it in bytes. In code page 1252, AB gets size 3 and 11 bytes, padded to 12.
      bytes.append(codePage_ == 1200 ? 2 : 1, '\0');
      PutLe(raw, bytes.size(), 4);
      raw += bytes;
      break;
    }
    case VT_I1:
    case VT_UI1:
      PutLe(raw, v.vt == VT_I1 ? static_cast<uint64_t>(v.intValue) : v.uintValue, 1);
      break;
    case VT_I2:
    case VT_BOOL:
      // Widening a negative number keeps its low bytes, so -1 goes out as FF FF.
      PutLe(raw, static_cast<uint64_t>(v.intValue), 2);
      break;
    case VT_UI2:
      PutLe(raw, v.uintValue, 2);
      break;
    case VT_I4:
    case VT_INT:
      PutLe(raw, static_cast<uint64_t>(v.intValue), 4);
      break;
    case VT_UI4:
    case VT_UINT:
    case VT_ERROR:
      PutLe(raw, v.uintValue, 4);
      break;
    case VT_I8:
      PutLe(raw, static_cast<uint64_t>(v.intValue), 8);
      break;
    case VT_UI8:
      PutLe(raw, v.uintValue, 8);
      break;
    case VT_R8: {
      uint64_t bits;
      std::memcpy(&bits, &v.realValue, 8);
      PutLe(raw, bits, 8);
      break;
    }
    case VT_FILETIME:
      PutLe(raw, v.filetime.dwLowDateTime, 4);
      PutLe(raw, v.filetime.dwHighDateTime, 4);
      break;
    case VT_CLSID:
      PutGuid(raw, v.clsid);
      break;
    default:
      return false;
  }
  Pad4(raw);
  // Strings written from now on use the new page, but stored ones are not converted; set the code
  // page before writing text.
  if (id == kCodePage && v.vt == VT_I2) codePage_ = static_cast<uint16_t>(v.intValue);
  for (Property& p : properties_)
    if (p.id == id) {
      // Replaced in place, so the order of the properties stays. With a repeated id the first one
      // changes, which is also the one ReadProperty finds.
      p.raw = std::move(raw);
      return true;
    }
  properties_.push_back(Property{id, std::move(raw)});
  return true;
}

bool TOcPropertySet::Commit() {
  if (!storage_) return false;
  // STGM_CREATE replaces the old stream, and the set is written whole, untouched values included.
  auto stream = storage_->CreateStream(streamName_, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE);
  if (!stream) return false;
  std::string bytes = Serialize();
  stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(*stream);
}

// `room` counts the closing zero of the caller's buffer, so the text has at most room - 1
// characters. Types without a case, vectors and arrays come out as "...".
std::u16string FormatPropertyValue(const TPropVariant& v, int room) {
  if (room <= 0) return u"";
  const size_t most = static_cast<size_t>(room - 1);
  char buf[96];
  std::u16string text;
  bool ellipsisWhenLong = false;
  if (v.vt & (VT_VECTOR | VT_ARRAY | VT_BYREF)) {
    text = u"...";
  } else {
    switch (v.vt) {
      case VT_EMPTY:
      case VT_NULL:
      case VT_VOID:
        break;
      case VT_I2:
      case VT_I4:
      case VT_INT:
      case VT_I8:
        std::snprintf(buf, sizeof buf, "%" PRId64, v.intValue);
        text = Ascii(buf);
        break;
      case VT_UI1:
      case VT_UI2:
      case VT_UI4:
      case VT_UINT:
      case VT_UI8:
        std::snprintf(buf, sizeof buf, "%" PRIu64, v.uintValue);
        text = Ascii(buf);
        break;
      case VT_R4:
      case VT_R8:
        std::snprintf(buf, sizeof buf, "%f", v.realValue);
        text = Ascii(buf);
        break;
      case VT_BSTR:
        text = kadro::platform::Utf8ToUtf16(v.text);
        break;
      case VT_ERROR:
        std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v.uintValue));
        text = Ascii(buf);
        break;
      case VT_BOOL:
        // Only -1 counts as true; a stored 1 shows as False.
        text = v.intValue == -1 ? u"True" : u"False";
        break;
      case VT_LPSTR:
        text = kadro::platform::Utf8ToUtf16(v.text);
        ellipsisWhenLong = true;
        break;
      case VT_LPWSTR:
        text = v.wide;
        ellipsisWhenLong = true;
        break;
      case VT_FILETIME:
        std::snprintf(buf, sizeof buf, "%08x:%08x", v.filetime.dwHighDateTime, v.filetime.dwLowDateTime);
        text = Ascii(buf);
        break;
      case VT_CLSID: {
        const GUID& g = v.clsid;
        std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                      g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                      g.Data4[7]);
        text = Ascii(buf);
        break;
      }
      default:
        text = u"...";
    }
  }
  // A VT_LPSTR or VT_LPWSTR that does not fit gives way to "..." as a whole, while other text is
  // cut. With room 6, Summary becomes "..." as VT_LPWSTR but Summa as VT_BSTR.
  if (ellipsisWhenLong && text.size() > most) text = u"...";
  // Applies to the dots as well: with room 3 two of them remain.
  if (text.size() > most) text.resize(most);
  return text;
}

void FormatPropertyValue(const TPropVariant& value, char16_t* buffer, int room) {
  if (!buffer || room <= 0) return;
  std::u16string text = FormatPropertyValue(value, room);
  // The text is at most room - 1 long, so the closing zero always fits. With no room at all the
  // buffer is left untouched.
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
}
