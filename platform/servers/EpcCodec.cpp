/*
 * Packs decimal EPC parts into 96-bit tag values written as hex, driven by one table of schemes.
 * Layout turns the parts into checked fields of value and bit width, and both EncodeEpc and
 * EpcPartLengths go through it, so the lengths reported are those encoded. EncodeEpc then adds the
 * header and partition and writes the fields from the highest bit down. SplitConversionInput is
 * separate text parsing and checks no value. Failures come back as false with a message in error;
 * nothing is kept between calls.
 */
#include "platform/servers/EpcCodec.h"

#include <array>

namespace kadro::platform {
namespace {

// One row of a partition table: company prefix digits and bits, the next part's digits and bits.
struct Partition {
  int PrefixDigits, PrefixBits, RestDigits, RestBits;
};
using PartitionTable = std::array<Partition, 7>;

// The row index is the partition value written to the tag, so the order of rows matters: index 0
// is a 12-digit prefix, index 6 a 6-digit one. Within a table prefix and rest bits have a constant
// sum, here 44, which keeps the total at 96 for each row.
constexpr PartitionTable kSgtin{{{12, 40, 1, 4}, {11, 37, 2, 7}, {10, 34, 3, 10}, {9, 30, 4, 14},
                                 {8, 27, 5, 17}, {7, 24, 6, 20}, {6, 20, 7, 24}}};
constexpr PartitionTable kSscc{{{12, 40, 5, 18}, {11, 37, 6, 21}, {10, 34, 7, 24}, {9, 30, 8, 28},
                                {8, 27, 9, 31}, {7, 24, 10, 34}, {6, 20, 11, 38}}};
constexpr PartitionTable kSgln{{{12, 40, 0, 1}, {11, 37, 1, 4}, {10, 34, 2, 7}, {9, 30, 3, 11},
                                {8, 27, 4, 14}, {7, 24, 5, 17}, {6, 20, 6, 21}}};
constexpr PartitionTable kGrai{{{12, 40, 0, 4}, {11, 37, 1, 7}, {10, 34, 2, 10}, {9, 30, 3, 14},
                                {8, 27, 4, 17}, {7, 24, 5, 20}, {6, 20, 6, 24}}};
constexpr PartitionTable kGiai{{{12, 40, 13, 42}, {11, 37, 14, 45}, {10, 34, 15, 48}, {9, 30, 16, 52},
                                {8, 27, 17, 55}, {7, 24, 18, 58}, {6, 20, 19, 62}}};

// Header, filter, partition, parts and padding must add up to 96 bits, as EncodeEpc writes into 12
// bytes without a bounds check. SGTIN: 8 + 3 + 3 + 44 + 38.
struct Scheme {
  int Id;
  int Header;
  const PartitionTable* Table;  // null: no filter and partition (GID)
  // Fixed-width parts after the partitioned pair (bits each), and zero bits at the end.
  std::array<int, 2> Tail;
  int TailCount;
  int Padding;
  // The partitioned second part is a number of at most RestDigits digits, except for the
  // reference whose digit count is exact (SGTIN item reference, SSCC serial reference,
  // SGLN location reference, GRAI asset type).
  bool RestExact;
};

constexpr Scheme kSchemes[] = {
    {1, 0x30, &kSgtin, {38, 0}, 1, 0, true},   {2, 0x31, &kSscc, {0, 0}, 0, 24, true},
    {3, 0x32, &kSgln, {41, 0}, 1, 0, true},    {4, 0x33, &kGrai, {38, 0}, 1, 0, true},
    {5, 0x34, &kGiai, {0, 0}, 0, 0, false},    {6, 0x35, nullptr, {0, 0}, 0, 0, false},
};

const Scheme* FindScheme(int id) {
  for (const Scheme& s : kSchemes)
    if (s.Id == id) return &s;
  return nullptr;
}

bool Digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Refuses overflow before it happens: after 1844674407370955161 a last digit 5 still fits 64 bits,
// a 6 does not. More than 20 characters are refused even when the extra ones are leading zeros.
bool ToNumber(const std::string& s, uint64_t& v) {
  if (!Digits(s) || s.size() > 20) return false;
  v = 0;
  for (char c : s) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  return true;
}

// Layout has already checked that Value fits Bits, so the writer need not mask it.
struct Field {
  uint64_t Value;
  int Bits;
};

// The parts as fields of the encoding (without header and partition), or false.
bool Layout(const Scheme& s, const std::vector<std::string>& parts, std::vector<Field>& fields, int& partition,
            std::string& error) {
  fields.clear();
  partition = 0;
  auto take = [&](const std::string& text, int bits, const char* what) {
    uint64_t v = 0;
    // The test of bits below 64 guards the shift, which is undefined at the full width. For a
    // 3-bit filter 7 passes, while 8 >> 3 leaves 1 and is refused.
    if (!ToNumber(text, v) || (bits < 64 && v >> bits != 0)) {
      error = std::string("The ") + what + " \"" + text + "\" does not fit " + std::to_string(bits) + " bits.";
      return false;
    }
    fields.push_back({v, bits});
    return true;
  };
  if (s.Table == nullptr) {
    if (parts.size() != 3) {
      error = "GID-96 has three parts.";
      return false;
    }
    return take(parts[0], 28, "general manager number") && take(parts[1], 24, "object class") &&
           take(parts[2], 36, "serial number");
  }
  const size_t expected = 3 + static_cast<size_t>(s.TailCount);
  if (parts.size() != expected) {
    error = "The encoding has " + std::to_string(expected) + " parts.";
    return false;
  }
  if (!take(parts[0], 3, "filter value")) return false;
  const std::string& prefix = parts[1];
  const Partition* row = nullptr;
  // The length of the prefix text, leading zeros included, picks the row: "0614141" has 7 digits
  // and gives partition 5. Dropping its zero would choose partition 6 and other widths.
  for (size_t i = 0; i < s.Table->size(); ++i)
    if ((*s.Table)[i].PrefixDigits == static_cast<int>(prefix.size())) {
      row = &(*s.Table)[i];
      partition = static_cast<int>(i);
    }
  if (row == nullptr || !Digits(prefix)) {
    error = "A company prefix has 6 to 12 digits.";
    return false;
  }
  if (!take(prefix, row->PrefixBits, "company prefix")) return false;
  const std::string& rest = parts[2];
  // The digit count alone does not settle the fit: a GIAI reference of 19 digits can exceed its 62
  // bits, which take still refuses.
  const bool lengthOk = s.RestExact ? static_cast<int>(rest.size()) == row->RestDigits
                                    : !rest.empty() && static_cast<int>(rest.size()) <= row->RestDigits;
  // A reference of no digits is written as the value 0.
  if (s.RestExact && row->RestDigits == 0 && rest.empty()) {
    // Happens for SGLN and GRAI with a 12-digit prefix. It bypasses take, which refuses empty
    // text.
    fields.push_back({0, row->RestBits});
  } else {
    if (!lengthOk) {
      error = "The reference \"" + rest + "\" must have " + std::to_string(row->RestDigits) + " digits.";
      return false;
    }
    if (!take(rest, row->RestBits, "reference")) return false;
  }
  for (int i = 0; i < s.TailCount; ++i)
    if (!take(parts[3 + static_cast<size_t>(i)], s.Tail[static_cast<size_t>(i)], "serial or extension")) return false;
  return true;
}

}  // namespace

int EpcEncodingOfHeader(int header) {
  for (const Scheme& s : kSchemes)
    if (s.Header == header) return s.Id;
  return 0;
}

int EpcBitLength(int encodingId) { return FindScheme(encodingId) ? 96 : 0; }

// On failure hex keeps its former content; on success it holds 24 uppercase digits.
bool EncodeEpc(int encodingId, const std::vector<std::string>& parts, std::string& hex, std::string& error) {
  const Scheme* s = FindScheme(encodingId);
  if (s == nullptr) {
    error = "Unknown EPC encoding " + std::to_string(encodingId) + ".";
    return false;
  }
  std::vector<Field> fields;
  int partition = 0;
  if (!Layout(*s, parts, fields, partition, error)) return false;
  std::array<uint8_t, 12> bytes{};
  int at = 0;
  // Writes the highest bit first and moves the shared position on, so the order of calls is the
  // order on the tag. Only one bits are set, which relies on the zeroed buffer.
  auto put = [&](uint64_t v, int bits) {
    for (int i = bits - 1; i >= 0; --i, ++at)
      if ((v >> i) & 1) bytes[static_cast<size_t>(at / 8)] |= static_cast<uint8_t>(0x80 >> (at % 8));
  };
  put(static_cast<uint64_t>(s->Header), 8);
  if (s->Table != nullptr) {
    put(fields[0].Value, 3);
    // Layout returns the partition apart from the fields, so it is put in here between filter and
    // prefix. Filter 1, partition 5 and the two leading zero bits of prefix 0614141 give 001 101
    // 00, the second byte 0x34.
    put(static_cast<uint64_t>(partition), 3);
    for (size_t i = 1; i < fields.size(); ++i) put(fields[i].Value, fields[i].Bits);
  } else {
    for (const Field& f : fields) put(f.Value, f.Bits);
  }
  put(0, s->Padding);
  static const char kHex[] = "0123456789ABCDEF";
  hex.clear();
  for (uint8_t b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return true;
}

bool EpcPartLengths(int encodingId, const std::vector<std::string>& parts, std::vector<int>& bits,
                    std::string& error) {
  const Scheme* s = FindScheme(encodingId);
  if (s == nullptr) {
    error = "Unknown EPC encoding " + std::to_string(encodingId) + ".";
    return false;
  }
  std::vector<Field> fields;
  int partition = 0;
  if (!Layout(*s, parts, fields, partition, error)) return false;
  bits.clear();
  // An SGTIN with a 7-digit prefix gives 3, 24, 20 and 38. The sum is 85, as the 8 header and 3
  // partition bits are not parts.
  for (const Field& f : fields) bits.push_back(f.Bits);
  return true;
}

std::vector<std::string> SplitConversionInput(const std::string& input) {
  std::vector<std::string> values;
  std::string cur;
  // any tells an empty quoted value at the end from no value: "1,2," gives two values, but a
  // closing pair of quotes after the last comma adds an empty third.
  bool quoted = false, any = false;
  for (size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    if (quoted) {
      if (c == '"' && i + 1 < input.size() && input[i + 1] == '"') {
        cur += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      values.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  // An unclosed quote is no error: the text up to the end, commas included, becomes the last
  // value.
  if (any || !cur.empty()) values.push_back(cur);
  return values;
}

}  // namespace kadro::platform
