// Field definitions of a text table that has no schema file: the lines of a schema section,
// as the engine's field-definition editor writes them and the text backend reads them.
//
//   Table=orders                      the table they describe
//   Field1=Code,CHAR,4,0,0            name, type, width, decimals, offset (one per field, from 1)
//   FileType=VARYING                  VARYING (delimited) or FIXED
//   Delimiter="
//   Separator=,                       "\t" for a tab, "\s" for a blank
//   FirstLine=NAMES                   the first line names the fields and is no record (else DATA)
//
// Lines end with CR LF. Types: CHAR, INTEGER, LONGINT, SHORTINT, FLOAT, NUMBER, BOOL, DATE, TIME,
// TIMESTAMP. A delimited table's offsets run on (width + 1 per field).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform::dbengine {

struct TextFieldDef {
  std::string Name;
  std::string Type = "CHAR";
  int32_t Width = 0;
  int32_t Offset = 0;
  bool operator==(const TextFieldDef&) const = default;
};

struct TextFieldDefs {
  std::string Table;
  bool Delimited = true;
  char Separator = ',';
  char Delimiter = '"';
  bool FirstLineNames = false;
  std::vector<TextFieldDef> Fields;

  // The definition lines; offsets of a delimited table are written running.
  std::string Text() const;
  // Reads definition lines (keys without regard to case, unknown keys ignored). False with an
  // error when a field line does not read or no field is defined.
  static bool Parse(const std::string& text, TextFieldDefs& out, std::string& error);
  bool operator==(const TextFieldDefs&) const = default;
};

// The schema's form of a separator or delimiter character, and back.
std::string SchemaCharText(char c);
char SchemaCharValue(const std::string& value, char fallback);

}  // namespace kadro::platform::dbengine
