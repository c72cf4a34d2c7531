/*
 * Reads a printer's model, a text of [Section] headings with key = value lines under them, into a
 * LabelPrinterModel. Many sections fill capability blocks, raw byte records whose first word is
 * their own size, so that a driver can answer with them as they are. Parser goes through the text
 * once: a heading chooses where the keys after it go, and Finish fills in counts that depend on
 * the whole text. The first bad line ends the reading, and its number goes into the error. Loading
 * by file name, listing the models and looking up blocks, fonts and queries are built around that.
 */
#include "platform/print/labeldriver/LabelPrinterModel.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/print/RecordBytes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kadro::platform {

namespace {

// Ties a section heading to the number its block is kept under and to the block's length in bytes.
struct BlockSection {
  const char* section;
  int function;
  int size;
};

// StartSection makes new blocks from these sizes and LabelDriverBlockSize answers from them too,
// so a changed size changes both. It must stay large enough for the offsets NamedFields and
// BlockKey use in that block.
constexpr BlockSection BlockSections[] = {
    {"VariableLimits", 2, 12}, {"Cutter", 3, 8},        {"PrintMode", 4, 6},         {"FontStyles", 6, 6},
    {"VariableCaps", 8, 8},    {"Boxes", 10, 32},       {"Lines", 11, 20},           {"InverseBoxes", 12, 12},
    {"OutputMode", 13, 6},     {"PrinterVariables", 14, 16}, {"Ellipses", 17, 24},   {"Names", 6100, 2322},
    {"GraphicMemory", 6112, 62}, {"DriverInfo", 6117, 74}, {"Identity", 6123, 76},   {"Synch", 6133, 28},
    {"StoreLocations", 6134, 644},
};

// The type decides how many bytes PutField writes; the signed and unsigned kinds of one width
// store the same bits.
enum class FieldType { U8, U16, I16, U32, I32 };

// A key alone does not name a field: "Native" occurs under 10, 11, 12 and 17, so a lookup compares
// the function as well.
struct NamedField {
  int function;
  const char* key;
  size_t offset;
  FieldType type;
};

// Offsets count from the block's start, where the size word takes bytes 0 and 1, so the first
// field lies at 2. Four-byte fields need not lie on a multiple of four: MaxCopies of 6117 takes
// bytes 2 to 5, and OwnIds follows at 6.
constexpr NamedField NamedFields[] = {
    {2, "Mode", 2, FieldType::U16},
    {2, "MaxIncrement", 4, FieldType::U16},
    {2, "MaxLabelsPerValue", 6, FieldType::U16},
    {2, "MaxUses", 8, FieldType::U16},
    {2, "MaxLength", 10, FieldType::U16},
    {3, "Present", 2, FieldType::U16},
    {3, "LabelsPerCut", 4, FieldType::I16},
    {3, "Value", 6, FieldType::I16},
    {4, "Mode", 2, FieldType::U16},
    {4, "AnnounceEmpty", 4, FieldType::U16},
    {6, "Flags", 2, FieldType::U16},
    {6, "Value", 4, FieldType::I16},
    {8, "Variables", 2, FieldType::U16},
    {8, "Barcodes", 4, FieldType::U16},
    {8, "Other", 6, FieldType::U16},
    {10, "Native", 2, FieldType::U16},
    {10, "MinWidth", 4, FieldType::I16},
    {10, "MaxWidth", 6, FieldType::I16},
    {10, "MinHeight", 8, FieldType::I16},
    {10, "MaxHeight", 10, FieldType::I16},
    {10, "MaxThicknessX", 12, FieldType::I16},
    {10, "MaxThicknessY", 14, FieldType::I16},
    {10, "LineStyles", 16, FieldType::U32},
    {10, "EqualThickness", 22, FieldType::I16},
    {10, "MinRadius", 24, FieldType::I16},
    {10, "MaxRadius", 26, FieldType::I16},
    {10, "FillStyles", 28, FieldType::U32},
    {11, "Native", 2, FieldType::U16},
    {11, "MinWidth", 4, FieldType::I16},
    {11, "MaxWidth", 6, FieldType::I16},
    {11, "MinHeight", 8, FieldType::I16},
    {11, "MaxHeight", 10, FieldType::I16},
    {11, "MaxThickness", 12, FieldType::I16},
    {11, "LineStyles", 14, FieldType::U32},
    {12, "Native", 2, FieldType::U16},
    {12, "MinWidth", 4, FieldType::I16},
    {12, "MaxWidth", 6, FieldType::I16},
    {12, "MinHeight", 8, FieldType::I16},
    {12, "MaxHeight", 10, FieldType::I16},
    {13, "Mode", 2, FieldType::U16},
    {13, "Value", 4, FieldType::I16},
    {14, "Flags", 2, FieldType::U16},
    {14, "DateCount", 4, FieldType::I16},
    {14, "TimeCount", 6, FieldType::I16},
    {17, "Native", 2, FieldType::U16},
    {17, "MinWidth", 4, FieldType::I16},
    {17, "MaxWidth", 6, FieldType::I16},
    {17, "MinHeight", 8, FieldType::I16},
    {17, "MaxHeight", 10, FieldType::I16},
    {17, "MaxPenWidth", 12, FieldType::I16},
    {17, "LineStyles", 14, FieldType::U32},
    {17, "FillStyles", 20, FieldType::U32},
    {6112, "Stores", 2, FieldType::U16},
    {6112, "Capabilities", 56, FieldType::U16},
    {6112, "FlagA", 58, FieldType::I16},
    {6112, "FlagB", 60, FieldType::I16},
    {6117, "MaxCopies", 2, FieldType::I32},
    {6117, "OwnIds", 6, FieldType::U16},
    {6117, "Flags", 8, FieldType::U16},
    {6117, "Colour", 10, FieldType::U16},
    {6117, "TwoColour", 12, FieldType::U16},
    {6117, "PrinterVariables", 16, FieldType::U16},
    {6117, "ColourOption", 18, FieldType::U16},
    {6123, "Language", 66, FieldType::U16},
    {6123, "ModelCode", 68, FieldType::U16},
    {6133, "SynchPrint", 24, FieldType::I16},
    {6134, "MaxNameLength", 64, FieldType::I16},
    {6134, "Count", 66, FieldType::I16},
};

// The words a driver answers for the shape blocks when the model says nothing else: the same
// limits the program assumes before asking.
void FillShapeDefaults(int function, std::vector<uint8_t>& b) {
  std::span<uint8_t> s(b);
  auto words = [&](std::initializer_list<uint16_t> w) {
    // The list starts behind the size word, which StartSection has already written and which must
    // stay.
    size_t o = 2;
    for (uint16_t v : w) {
      PutU16(s, o, v);
      o += 2;
    }
  };
  switch (function) {
    // The seven words fill offsets 2 to 14: Native 0, MinWidth 2, MaxWidth 0, MinHeight 2,
    // MaxHeight 0 and both thickness limits 9999. LineStyles follows at 16 as a four-byte value.
    case 10: words({0, 2, 0, 2, 0, 9999, 9999}); PutU32(s, 16, 1); break;
    case 11: words({0, 2, 0, 2, 0, 9999}); PutU32(s, 14, 1); break;
    case 17: words({0, 2, 0, 2, 0, 9999}); PutU32(s, 14, 1); break;
    case 12: words({0, 2, 0, 2, 0}); break;
    case 13: words({1}); PutI16(s, 4, -1); break;
    default: break;
  }
}

// The carriage return counts as blank, because getline leaves it at the end of a line in a text
// with CR LF line ends.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// A ';' or '#' opens a comment at the start of the line or after a blank. "Name = A #1" is cut to
// "Name = A", while "Name = A#1" stays whole, so a value cannot contain a blank followed by one of
// these signs.
std::string StripComment(const std::string& line) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return {};
  for (size_t i = 1; i < t.size(); ++i)
    if ((t[i] == ';' || t[i] == '#') && (t[i - 1] == ' ' || t[i - 1] == '\t')) return Trim(t.substr(0, i));
  return t;
}

// Splits at the separator and trims the parts. Empty parts are kept, so that positions do not
// shift: "a,,b" gives three parts.
std::vector<std::string> SplitList(const std::string& value, char sep = ',') {
  std::vector<std::string> out;
  std::string cur;
  for (char c : value) {
    if (c == sep) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A blank value gives an empty list and not one empty part, but a separator at the end does add
  // an empty part: "5," gives "5" and "".
  if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
  return out;
}

// Base 0 lets a model write numbers in decimal, in hexadecimal with 0x, or in octal with a leading
// 0: "0x10" is 16 and "010" is 8. The whole text has to be a number, so "12mm" and "08" are
// refused, and `value` is then left as it was.
bool ParseNumber(const std::string& text, long long* value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 0);
  if (!end || *end != '\0') return false;
  *value = v;
  return true;
}

// One parser reads one text: the line number, the name count and the locations start at zero with
// the object and are not reset by Run. It writes straight into the model, which is therefore half
// filled after a failure; ParseLabelPrinterModel then throws it away.
class Parser {
 public:
  explicit Parser(LabelPrinterModel& m) : m_(m) {}

  bool Run(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      // Blank and comment lines count too, so the number in an error is the one an editor shows.
      ++line_;
      const std::string t = StripComment(raw);
      if (t.empty()) continue;
      if (t.front() == '[') {
        if (t.back() != ']') return Fail(error, "section without ']'");
        if (!StartSection(Trim(t.substr(1, t.size() - 2)))) return Fail(error, message_);
        continue;
      }
      // The first '=' divides the line, so a value may contain more of them.
      const size_t eq = t.find('=');
      if (eq == std::string::npos) return Fail(error, "expected key = value");
      if (section_.empty()) return Fail(error, "key outside a section");
      if (!Key(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)))) return Fail(error, message_);
    }
    // The last query has no heading after it to store it, and the counts are known only now.
    Finish();
    return true;
  }

 private:
  bool Fail(std::string* error, const std::string& what) {
    if (error) *error = "line " + std::to_string(line_) + ": " + what;
    return false;
  }
  // Notes the reason and returns false, so that a handler can write `return Bad(...)`. The line
  // number is added later by Fail, in Run, the one place that ends the reading.
  bool Bad(const std::string& what) {
    message_ = what;
    return false;
  }

  bool StartSection(const std::string& name) {
    // Has to come before the section changes: the query just read is complete only when its
    // section ends.
    FlushQuery();
    section_ = name;
    // Cleared first, since Key asks function_ before the section's name; a value left over would
    // send the new section's keys into the old block.
    function_ = 0;
    for (const auto& b : BlockSections)
      if (name == b.section) {
        function_ = b.function;
        auto& block = m_.Blocks[b.function];
        // A section may be opened again further down. It then goes on filling the same block, and
        // neither the size nor the defaults are written over what the model has already set.
        if (block.empty()) {
          block.assign(b.size, 0);
          PutU16(block, 0, static_cast<uint16_t>(b.size));
          FillShapeDefaults(b.function, block);
        }
      }
    // Unlike a block section, each [TagType], [TagSubtype] and [Font] heading appends a new
    // record, and the keys below it go to the last one. The number written at 0 is the record's
    // size.
    if (name == "TagType") {
      m_.TagTypes.emplace_back();
      m_.TagTypes.back().fill(0);
      PutU16(m_.TagTypes.back(), 0, 166);
    } else if (name == "TagSubtype") {
      m_.TagSubtypes.emplace_back();
      m_.TagSubtypes.back().fill(0);
      PutU16(m_.TagSubtypes.back(), 0, 314);
    } else if (name == "Font") {
      m_.Fonts.emplace_back();
    } else if (name == "Query") {
      // Starts from a fresh query, so that keys left out do not keep the values of the one before.
      // It returns here because "Query" is not among the known names below.
      query_ = LabelPrinterQuery{};
      inQuery_ = true;
      pendingQuery_ = true;
      return true;
    }
    static const char* const known[] = {"Printer", "Elements", "Formats", "DatePictures", "TimePictures", "Graphics",
                                        "Colours", "Dialogue", "Faults", "TagType", "TagSubtype", "Font"};
    if (function_) return true;
    for (const char* k : known)
      if (name == k) return true;
    return Bad("unknown section [" + name + "]");
  }

  // Stores the finished query under its code. This waits for the end of the section because Code
  // may stand after the other keys; a later query with the same code replaces the earlier one.
  void FlushQuery() {
    if (pendingQuery_) {
      m_.Queries[query_.Code] = query_;
      pendingQuery_ = false;
    }
    inQuery_ = false;
  }

  void Finish() {
    FlushQuery();
    // Block 14 is made even when the model has no section for it, since the counts of date and
    // time pictures need a place. A parsed model therefore has this block, with its size word of
    // 16.
    auto& vars = m_.Blocks[14];
    if (vars.empty()) {
      vars.assign(16, 0);
      PutU16(vars, 0, 16);
    }
    // A count the model wrote itself stands; otherwise it is the length of the list, so three
    // Picture lines under [DatePictures] put 3 at offset 4.
    if (!dateCountSet_) PutI16(vars, 4, static_cast<int16_t>(m_.DatePictures.size()));
    if (!timeCountSet_) PutI16(vars, 6, static_cast<int16_t>(m_.TimePictures.size()));
    // Locations are read in the 6134 section alone, so with one present the block already exists
    // at its full size.
    if (!locationCountSet_ && !locations_.empty()) {
      auto& store = m_.Blocks[6134];
      PutI16(store, 66, static_cast<int16_t>(locations_.size()));
    }
  }

  bool Number(const std::string& value, long long* v) {
    if (!ParseNumber(value, v)) return Bad("not a number: " + value);
    return true;
  }

  // A blank value succeeds with an empty list; one part that is not a number makes the whole line
  // fail.
  bool Numbers(const std::string& value, std::vector<long long>* out) {
    out->clear();
    for (const std::string& part : SplitList(value)) {
      long long v;
      if (!Number(part, &v)) return false;
      out->push_back(v);
    }
    return true;
  }

  bool PutField(std::vector<uint8_t>& b, size_t offset, FieldType type, long long v) {
    const size_t n = type == FieldType::U8 ? 1 : (type == FieldType::U16 || type == FieldType::I16) ? 2 : 4;
    // Offsets can come from the model's own text through OffsetKey, so the fit is checked before a
    // byte is written. An offset outside the block is an error and does not make the block grow.
    if (!FieldFits(b, offset, n)) return Bad("field outside the block");
    switch (type) {
      case FieldType::U8: b[offset] = static_cast<uint8_t>(v); break;
      // The cast keeps the low bits and does not refuse larger values: -1 is stored as 0xFFFF and
      // 70000 as 4464.
      case FieldType::U16:
      case FieldType::I16: PutU16(b, offset, static_cast<uint16_t>(v)); break;
      case FieldType::U32:
      case FieldType::I32: PutU32(b, offset, static_cast<uint32_t>(v)); break;
    }
    return true;
  }

  // "u16@12 = 5", "text@4/32 = name"
  bool OffsetKey(std::vector<uint8_t>& b, const std::string& key, const std::string& value, bool* handled) {
    *handled = false;
    const size_t at = key.find('@');
    // True with `handled` still false means that the key is of another kind and the caller should
    // go on looking. False is kept for a key of this form that is wrong.
    if (at == std::string::npos) return true;
    *handled = true;
    const std::string kind = key.substr(0, at);
    std::string where = key.substr(at + 1);
    size_t room = 0;
    if (kind == "text") {
      // For "text@4/32" the part behind '@' is "4/32": the room 32 is read and cut off here, which
      // leaves "4" to be read as the offset below.
      const size_t slash = where.find('/');
      if (slash == std::string::npos) return Bad("text field needs @offset/room");
      long long r;
      if (!ParseNumber(where.substr(slash + 1), &r) || r <= 0) return Bad("bad room in " + key);
      room = static_cast<size_t>(r);
      where = where.substr(0, slash);
    }
    long long offset;
    if (!ParseNumber(where, &offset) || offset < 0) return Bad("bad offset in " + key);
    if (kind == "text") {
      if (!FieldFits(b, static_cast<size_t>(offset), room)) return Bad("field outside the block");
      PutText(b, static_cast<size_t>(offset), room, value);
      return true;
    }
    static const std::pair<const char*, FieldType> types[] = {
        {"u8", FieldType::U8}, {"u16", FieldType::U16}, {"i16", FieldType::I16}, {"u32", FieldType::U32}, {"i32", FieldType::I32}};
    for (const auto& [name, type] : types)
      if (kind == name) {
        long long v;
        if (!Number(value, &v)) return false;
        return PutField(b, static_cast<size_t>(offset), type, v);
      }
    return Bad("unknown field type " + kind);
  }

  template <size_t N>
  bool EntryField(std::array<uint8_t, N>& e, const std::string& key, const std::string& value,
                  std::initializer_list<std::tuple<const char*, size_t, int>> fields) {
    // width 2 or 4 for numbers, negative = text of that room
    for (const auto& [name, offset, width] : fields) {
      // The callers' tables fix the offsets, and nothing here compares them with N, so a new row
      // must end inside the record: the last row of a tag type, at 164 with two bytes, ends at its
      // size of 166.
      if (key != name) continue;
      if (width < 0) {
        PutText(e, offset, static_cast<size_t>(-width), value);
        return true;
      }
      long long v;
      if (!Number(value, &v)) return false;
      if (width == 2)
        PutU16(e, offset, static_cast<uint16_t>(v));
      else
        PutU32(e, offset, static_cast<uint32_t>(v));
      return true;
    }
    return Bad("unknown key " + key);
  }

  // Sends a key to the handler of the open section. Block sections come first, recognised by
  // function_, then an open query; the rest go by the section's name.
  bool Key(const std::string& key, const std::string& value) {
    if (function_) return BlockKey(key, value);
    if (inQuery_) return QueryKey(key, value);
    if (section_ == "Printer") return PrinterKey(key, value);
    if (section_ == "Elements") return ElementKey(key, value);
    if (section_ == "Formats") {
      if (key != "Format") return Bad("unknown key " + key);
      // "id, name, codes": the record the program reads as a value format of the printer: a
      // reserved word, the name (16 bytes), the id at 18, and a bit for every character code the
      // format allows (most significant bit first) from 20 on.
      const std::vector<std::string> parts = SplitList(value);
      // "1001, Digits, 48-57" is a format with id 1001 that allows the codes 48 to 57. Single
      // codes and ranges may be mixed, as further parts after the name.
      if (parts.size() < 3) return Bad("a format has an id, a name and its character codes");
      long long id = 0;
      if (!Number(parts[0], &id)) return false;
      if (id < 1000 || id > 1999) return Bad("a printer's format id lies from 1000 to 1999");
      // The length counts bytes, so a letter that takes two bytes in UTF-8 uses two of the 15.
      if (parts[1].empty() || parts[1].size() > 15) return Bad("a format's name has 1 to 15 characters");
      std::array<uint8_t, 52> f{};
      PutText(f, 2, 16, parts[1]);
      PutU16(f, 18, static_cast<uint16_t>(id));
      for (size_t i = 2; i < parts.size(); ++i) {
        const size_t dash = parts[i].find('-');
        long long from = 0, to = 0;
        // Without a dash `dash` is npos, and substr then takes the whole part, so a single code is
        // a range from itself to itself.
        if (!Number(Trim(parts[i].substr(0, dash)), &from)) return false;
        to = from;
        if (dash != std::string::npos && !Number(Trim(parts[i].substr(dash + 1)), &to)) return false;
        if (from < 1 || to > 255 || from > to) return Bad("character codes from 1 to 255: " + parts[i]);
        // Code 65 sets byte 20 + 65 / 8 = 28 with the bit 0x80 >> 1 = 0x40. The highest code, 255,
        // falls in byte 51, the record's last, which is why the range check above must come first.
        for (long long c = from; c <= to; ++c) f[20 + static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80u >> (c % 8));
      }
      m_.Formats.push_back(f);
      return true;
    }
    if (section_ == "DatePictures" || section_ == "TimePictures") {
      if (key != "Picture") return Bad("unknown key " + key);
      if (value.size() > 15) return Bad("a picture has at most 15 characters");
      (section_ == "DatePictures" ? m_.DatePictures : m_.TimePictures).push_back(value);
      return true;
    }
    if (section_ == "Graphics") {
      if (key != "Graphic") return Bad("unknown key " + key);
      const auto parts = SplitList(value);
      long long w = 0, h = 0;
      if (parts.empty() || parts[0].empty()) return Bad("a graphic needs a name");
      // The numbers are read only when there are three parts, so a graphic given by name alone
      // keeps the size 0 x 0.
      if (parts.size() != 1 && (parts.size() != 3 || !Number(parts[1], &w) || !Number(parts[2], &h)))
        return Bad("a graphic is a name, or a name, a width and a height");
      if (w < 0 || h < 0 || w > 32767 || h > 32767) return Bad("a graphic's size is 0 to 32767 dots");
      // Name and size go into two lists in step: the size of Graphics[i] is GraphicSizes[i], so
      // both must grow together.
      m_.Graphics.push_back(parts[0]);
      m_.GraphicSizes.emplace_back(static_cast<int16_t>(w), static_cast<int16_t>(h));
      return true;
    }
    if (section_ == "Colours") {
      const int list = key == "List0" ? 0 : key == "List1" ? 1 : -1;
      if (list < 0) return Bad("unknown key " + key);
      std::vector<long long> v;
      if (!Numbers(value, &v)) return false;
      // Lines add up: a second List0 line continues the list and does not replace it.
      for (long long c : v) m_.Colours[list].push_back(static_cast<uint32_t>(c));
      return true;
    }
    if (section_ == "Dialogue") {
      if (key != "Kinds" && key != "StoredLabelKinds") return Bad("unknown key " + key);
      auto& kinds = key == "Kinds" ? m_.DialogueKinds : m_.StoredLabelKinds;
      for (const std::string& part : SplitList(value)) {
        // A part is a kind with an optional flag after a slash: "3/1, 5" gives the pairs (3, 1)
        // and (5, 0).
        const auto pair = SplitList(part, '/');
        long long kind = 0, flag = 0;
        if (pair.empty() || !Number(pair[0], &kind) || (pair.size() > 1 && !Number(pair[1], &flag))) return false;
        kinds.emplace_back(static_cast<int16_t>(kind), static_cast<uint8_t>(flag));
      }
      return true;
    }
    if (section_ == "Faults") return FaultKey(key, value);
    if (section_ == "TagType") {
      // Keys under the record's field names; the first names of this format stay as aliases.
      static const std::map<std::string, std::string> kOld = {
          {"Id", "TagID"},          {"Blocks", "NumberOfBlocks"},         {"Name", "TagName"},
          {"Option", "Version"},    {"Choices", "RFIDElementFormatFlags"}, {"DefaultChoice", "DefRFIDElementFormatFlag"},
          {"SubtypeMask", "SupportedDataFields"}, {"Locking", "ReadStoreFlags"}, {"DefaultData", "UniqueIDValue"}};
      // An alias is turned into the field's name before the lookup, so "Id" and "TagID" write the
      // same two bytes at offset 4, and the later line wins.
      const auto old = kOld.find(key);
      return EntryField(m_.TagTypes.back(), old != kOld.end() ? old->second : key, value,
                        {{"EnumNumber", 2, 2}, {"TagID", 4, 2}, {"Flags", 6, 2}, {"BlockFlags", 8, 2},
                         {"NumberOfBlocks", 10, 2}, {"NumberOfReservedBlocks", 12, 2}, {"BlockSize", 14, 2},
                         {"IsAntennaAvailable", 16, 2}, {"TagName", 18, -32}, {"ReservedBlocksStartingPosition", 50, 2},
                         {"MaxRetryNumber", 52, 2}, {"SetupFlags", 54, 4}, {"SetupFlagsDefValues", 58, 4},
                         {"MaxTagsToStop", 62, 2}, {"Version", 64, 2}, {"DefTagsToStop", 66, 2},
                         {"DefRetryNumber", 68, 2}, {"RFIDElementFormatFlags", 70, 2},
                         {"DefRFIDElementFormatFlag", 72, 2}, {"DefBlockFlags", 74, 2},
                         {"CustomEpcTypeTable1", 76, 4}, {"CustomEpcTypeTable2", 80, 4}, {"TagPictureID", 84, 2},
                         {"SupportedDataFields", 86, 4}, {"ReadStoreFlags", 90, 2}, {"DefPowerAttenuation", 92, 2},
                         {"UniqueIDValue", 118, -32}, {"BlockLockTableItem0", 150, 2}, {"BlockLockTableItem1", 152, 2},
                         {"BlockLockTableItem2", 154, 2}, {"BlockLockTableItem3", 156, 2},
                         {"BlockLockTableItem4", 158, 2}, {"BlockLockTableItem5", 160, 2},
                         {"BlockLockTableItem6", 162, 2}, {"BlockLockTableItem7", 164, 2}});
    }
    if (section_ == "TagSubtype") {
      static const std::map<std::string, std::string> kOld = {
          {"Blocks", "nBlocks"}, {"BlockSize", "nBlockSize"}, {"Bit", "FieldTypeID"}, {"Name", "FieldName"},
          {"Choices", "ReafFieldDataType"}, {"DefaultChoice", "ReadDefFieldDataType"}, {"Flags", "ReadSupport"},
          {"Flags2", "OptionsFlags"}};
      const auto old = kOld.find(key);
      // Names are compared letter for letter, "ReafFieldDataType" included. A spelling changed
      // here must also change in the alias table above and in the model files that use it.
      return EntryField(m_.TagSubtypes.back(), old != kOld.end() ? old->second : key, value,
                        {{"nVersion", 2, 2}, {"nBlocks", 6, 2}, {"nBlockSize", 8, 2}, {"FieldTypeID", 10, 4},
                         {"FieldName", 14, -32}, {"ReafFieldDataType", 46, 2}, {"ReadDefFieldDataType", 48, 2},
                         {"WriteFieldDataType", 50, 2}, {"WriteDefFieldDataType", 52, 2}, {"ReadSupport", 54, 2},
                         {"OptionsFlags", 56, 2}, {"ReadStoreFieldDataType", 58, 2},
                         {"ReadStoreDefFieldDataType", 60, 2}});
    }
    if (section_ == "Font") return FontKey(key, value);
    return Bad("unknown key " + key);
  }

  // Name and Signature are text and are handled before the value is read as a number.
  bool PrinterKey(const std::string& key, const std::string& value) {
    if (key == "Name") {
      m_.Name = value;
      return true;
    }
    if (key == "Signature") {
      if (value.size() != 9) return Bad("a signature has nine characters");
      m_.Signature = value;
      return true;
    }
    long long v;
    if (!Number(value, &v)) return false;
    // A value out of range fails its own condition, runs through the rest of the chain and ends in
    // the shared error. The bound 32767 lets the paper's width and length go into the 16-bit
    // fields of a paper entry, and a resolution above zero can be divided by.
    if (key == "Resolution" && v > 0 && v <= 2400) m_.Resolution = static_cast<int>(v);
    else if (key == "PrintWidth" && v > 0 && v <= 32767) m_.PrintWidth = static_cast<int>(v);
    else if (key == "MaxLength" && v > 0 && v <= 32767) m_.MaxLength = static_cast<int>(v);
    else if (key == "PaperWidth" && v > 0 && v <= 32767) m_.PaperWidth = static_cast<int>(v);
    else if (key == "PaperLength" && v > 0 && v <= 32767) m_.PaperLength = static_cast<int>(v);
    else if (key == "DataVersion" && v >= 0 && v <= 32767) m_.DataVersion = static_cast<int16_t>(v);
    else if (key == "DriverExtra" && v >= 15 && v <= 16384) m_.DriverExtra = static_cast<uint16_t>(v);
    else if (key == "Colour") m_.Colour = v != 0;
    else if (key == "Language" && v >= 0 && v <= 0xFFFF) m_.Language = static_cast<uint16_t>(v);
    else if (key == "BandRows" && v >= 0 && v <= 32767) m_.BandRows = static_cast<int>(v);
    else return Bad("unknown key or value out of range: " + key);
    return true;
  }

  // Tries the forms of a key in turn: a raw offset, a named field of this block, then the keys
  // that fill a list or a table inside it.
  bool BlockKey(const std::string& key, const std::string& value) {
    auto& b = m_.Blocks[function_];
    bool handled = false;
    if (!OffsetKey(b, key, value, &handled)) return false;
    if (handled) {
      // A count written through its raw offset is as deliberate as one written by name, so it too
      // keeps Finish from replacing it.
      if (function_ == 14 && (key == "i16@4" || key == "u16@4")) dateCountSet_ = true;
      if (function_ == 14 && (key == "i16@6" || key == "u16@6")) timeCountSet_ = true;
      if (function_ == 6134 && (key == "i16@66" || key == "u16@66")) locationCountSet_ = true;
      return true;
    }
    for (const auto& f : NamedFields)
      if (f.function == function_ && key == f.key) {
        long long v;
        if (!Number(value, &v)) return false;
        if (function_ == 14 && key == "DateCount") dateCountSet_ = true;
        if (function_ == 14 && key == "TimeCount") timeCountSet_ = true;
        if (function_ == 6134 && key == "Count") locationCountSet_ = true;
        return PutField(b, f.offset, f.type, v);
      }
    if (function_ == 6100 && key == "Name") {
      // Names lie 33 bytes apart from offset 2: the third goes to 2 + 33 * 2 = 68, and the eighth
      // ends before 266. The counter runs through the whole text, so a section opened again goes
      // on behind the names already stored.
      if (names_ >= 8) return Bad("at most eight names");
      PutText(b, 2 + 33 * names_++, 33, value);
      return true;
    }
    if (function_ == 6112 && (key == "Sizes1" || key == "Sizes2")) {
      std::vector<long long> v;
      if (!Numbers(value, &v)) return false;
      if (v.size() > 12) return Bad("at most twelve sizes");
      // Both lists are a count followed by up to twelve words. Sizes1 has its count at 4 and its
      // sizes in 6 to 29; Sizes2 has its count at 30 and its sizes in 32 to 55. A thirteenth size
      // would run into what follows, the second list's count or Capabilities at 56.
      const size_t countAt = key == "Sizes1" ? 4 : 30;
      PutI16(b, countAt, static_cast<int16_t>(v.size()));
      for (size_t i = 0; i < v.size(); ++i) PutI16(b, countAt + 2 + 2 * i, static_cast<int16_t>(v[i]));
      return true;
    }
    if (function_ == 6134 && key == "ExportKinds") {
      std::vector<long long> v;
      if (!Numbers(value, &v)) return false;
      if (v.size() > 15) return Bad("at most fifteen function kinds");
      for (size_t i = 0; i < v.size(); ++i) PutI16(b, 2 + 2 * i, static_cast<int16_t>(v[i]));
      return true;
    }
    if (function_ == 6134 && key == "Location") {
      const auto parts = SplitList(value);
      long long flags = 0;
      if (parts.size() != 2 || !Number(parts[1], &flags)) return Bad("Location = name, flags");
      if (locations_.size() >= 8) return Bad("at most eight storage locations");
      // The index is taken before the name is added. The second location, i = 1, has its name at
      // 68 + 64 = 132 and its flags at 583; the eighth name ends before 580, so names and flags do
      // not meet.
      const size_t i = locations_.size();
      locations_.push_back(parts[0]);
      PutText(b, 68 + 64 * i, 64, CutUtf8(parts[0], 63));
      b[582 + i] = static_cast<uint8_t>(flags);
      return true;
    }
    return Bad("unknown key " + key);
  }

  bool ElementKey(const std::string& key, const std::string& value) {
    if (key != "Element") return Bad("unknown key " + key);
    const auto parts = SplitList(value);
    if (parts.size() != 5) return Bad("Element = name, flag, kind, count, value");
    long long flag, kind, count, v;
    if (!Number(parts[1], &flag) || !Number(parts[2], &kind) || !Number(parts[3], &count) || !Number(parts[4], &v))
      return false;
    // The record holds its own size, 26, then the name in 16 bytes from 2, then four words at 18,
    // 20, 22 and 24 in the order of the line. A name that is too long is cut here, where a
    // format's name would be refused.
    std::array<uint8_t, 26> e{};
    PutU16(e, 0, 26);
    PutText(e, 2, 16, CutUtf8(parts[0], 15));
    PutU16(e, 18, static_cast<uint16_t>(flag));
    PutU16(e, 20, static_cast<uint16_t>(kind));
    PutI16(e, 22, static_cast<int16_t>(count));
    PutI16(e, 24, static_cast<int16_t>(v));
    m_.Elements.push_back(e);
    return true;
  }

  // Collects the keys in query_; nothing reaches the model until FlushQuery. List is kept as the
  // text it is, without being split or checked here.
  bool QueryKey(const std::string& key, const std::string& value) {
    if (key == "Unit") {
      query_.Unit = value;
      return true;
    }
    if (key == "List") {
      query_.List = value;
      return true;
    }
    long long v;
    if (!Number(value, &v)) return false;
    if (key == "Code") query_.Code = static_cast<int16_t>(v);
    else if (key == "Kind") query_.Kind = static_cast<uint16_t>(v);
    else if (key == "Value") query_.Value = static_cast<int32_t>(v);
    else if (key == "Position") query_.Position = static_cast<int16_t>(v);
    else if (key == "Bytes" && (v == 2 || v == 4)) query_.Bytes = static_cast<int>(v);
    else return Bad("unknown key or value out of range: " + key);
    return true;
  }

  bool FontKey(const std::string& key, const std::string& value) {
    // StartSection has appended this font at the heading, so there is a last one to fill.
    LabelPrinterFont& f = m_.Fonts.back();
    if (key == "Face") {
      f.Face = value;
      return true;
    }
    if (key == "DriverName") {
      f.DriverName = value;
      return true;
    }
    if (key == "Widths" || key == "Heights") {
      std::vector<long long> v;
      if (!Numbers(value, &v)) return false;
      if (v.size() > 15) return Bad("at most fifteen multipliers");
      auto& list = key == "Widths" ? f.Widths : f.Heights;
      // Multipliers are kept as bytes, so a value above 255 loses its higher bits.
      for (long long m : v) list.push_back(static_cast<uint8_t>(m));
      return true;
    }
    long long v;
    if (!Number(value, &v)) return false;
    // One conversion serves all the number keys below; 65535 becomes -1.
    const auto i16 = static_cast<int16_t>(v);
    if (key == "Code") f.Code = i16;
    else if (key == "Scalable") f.Scalable = i16;
    else if (key == "Value") f.Value = i16;
    else if (key == "SingleSize") f.SingleSize = i16;
    else if (key == "Spacing1") f.Spacing1 = i16;
    else if (key == "Spacing2") f.Spacing2 = i16;
    else if (key == "SpacingFlag") f.SpacingFlag = i16;
    else if (key == "BaseWidth") f.BaseWidth = i16;
    else if (key == "BaseHeight") f.BaseHeight = i16;
    else if (key == "HeightCorrection") f.HeightCorrection = i16;
    else if (key == "Extra1") f.Extra1 = i16;
    else if (key == "Extra2") f.Extra2 = i16;
    else if (key == "Status") f.Status = i16;
    else return Bad("unknown key " + key);
    return true;
  }

  bool FaultKey(const std::string& key, const std::string& value) {
    // Adds the line's codes to a set, so repeated lines add up and a code given twice counts once.
    auto codes = [&](std::set<int>& out) {
      std::vector<long long> v;
      if (!Numbers(value, &v)) return false;
      for (long long c : v) out.insert(static_cast<int>(c));
      return true;
    };
    // Reads "code/number" pairs: "6117/3, 10/1" maps 6117 to 3 and 10 to 1. A code given again
    // takes the later number.
    auto pairs = [&](std::map<int, int>& out) {
      for (const std::string& part : SplitList(value)) {
        const auto pair = SplitList(part, '/');
        long long a, b;
        if (pair.size() != 2 || !Number(pair[0], &a) || !Number(pair[1], &b)) return Bad("expected code/number");
        out[static_cast<int>(a)] = static_cast<int>(b);
      }
      return true;
    };
    long long v;
    if (key == "Fail") return codes(m_.Faults.Fail);
    if (key == "FailFirst") return codes(m_.Faults.FailFirst);
    if (key == "Short") return pairs(m_.Faults.Short);
    if (key == "Count") return pairs(m_.Faults.Count);
    if (key == "FailAfter") return pairs(m_.Faults.FailAfter);
    if (key == "EndlessTagTypes" && Number(value, &v)) {
      m_.Faults.EndlessTagTypes = v != 0;
      return true;
    }
    if (key == "ZeroPage" && Number(value, &v)) {
      m_.Faults.ZeroPage = v != 0;
      return true;
    }
    // The back end asks this before it makes a driver and then aborts the process.
    if (key == "Crash" && Number(value, &v)) {
      m_.Faults.Crash = v != 0;
      return true;
    }
    if (key == "FailRelease" && Number(value, &v)) {
      m_.Faults.FailRelease = v != 0;
      return true;
    }
    return Bad("unknown key " + key);
  }

  // A reference, not a copy: the model has to outlive the parser.
  LabelPrinterModel& m_;
  int line_ = 0;
  std::string section_;
  // The number of the block the open section fills, or 0 when the section is not a block.
  int function_ = 0;
  // The reason Bad noted last; Run reads it right after a handler has returned false.
  std::string message_;
  LabelPrinterQuery query_;
  bool inQuery_ = false;
  bool pendingQuery_ = false;
  int names_ = 0;
  std::vector<std::string> locations_;
  // These three record that the model gave a count itself, which Finish then leaves alone.
  bool dateCountSet_ = false;
  bool timeCountSet_ = false;
  bool locationCountSet_ = false;
};

}  // namespace

// Answers from the fixed table, without a model; 0 means that the function has no block here.
int LabelDriverBlockSize(int function) {
  for (const auto& b : BlockSections)
    if (b.function == function) return b.size;
  return 0;
}

// Null when the model has no such block, which callers must check. The pointer leads into the
// model's own map and is good only while the model lives and keeps the block.
const std::vector<uint8_t>* LabelPrinterModel::Block(int function) const {
  const auto it = Blocks.find(function);
  return it == Blocks.end() ? nullptr : &it->second;
}

// Upper and lower case do not matter; when two fonts have the same face, the one that stands first
// in the model is found.
const LabelPrinterFont* LabelPrinterModel::FindFont(const std::string& face) const {
  for (const auto& f : Fonts)
    if (EqualsNoCase(f.Face, face)) return &f;
  return nullptr;
}

const LabelPrinterQuery* LabelPrinterModel::FindQuery(int code) const {
  const auto it = Queries.find(code);
  return it == Queries.end() ? nullptr : &it->second;
}

std::optional<LabelPrinterModel> ParseLabelPrinterModel(const std::string& text, std::string* error) {
  LabelPrinterModel model;
  Parser parser(model);
  if (!parser.Run(text, error)) return std::nullopt;
  // The printer's name is the one key a model must have. This error carries no line number, since
  // no line is to blame.
  if (model.Name.empty()) {
    if (error) *error = "the model has no [Printer] Name";
    return std::nullopt;
  }
  return model;
}

// A name with a slash is taken as a path and used as it is; a bare name such as "a.model" is
// looked up in the printers folder of the program's data.
std::string LabelPrinterModelPath(const std::string& file) {
  if (file.find('/') != std::string::npos) return file;
  return JoinPath(JoinPath(ProgramDataDir(), "printers"), file);
}

std::optional<LabelPrinterModel> LoadLabelPrinterModel(const std::string& file, std::string* error) {
  const std::string path = LabelPrinterModelPath(file);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto model = ParseLabelPrinterModel(text.str(), error);
  // Keeps the name as the caller gave it, not the path made from it, so that it can be used to
  // load the model again.
  if (model) model->FileName = file;
  if (!model && error) *error = path + ": " + *error;
  return model;
}

std::vector<std::string> ListLabelPrinterModels() {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code a missing or unreadable folder gives an iterator already at its end, and so
  // an empty list, where the other constructor would throw.
  for (const auto& entry : std::filesystem::directory_iterator(JoinPath(ProgramDataDir(), "printers"), ec))
    if (entry.is_regular_file() && entry.path().extension() == ".model") names.push_back(entry.path().filename());
  // A directory is read in no particular order; sorting makes the list the same each time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kadro::platform
