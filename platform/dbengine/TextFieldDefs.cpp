/*
 * Turns the field definitions of a text table into schema lines and back. Text writes the lines
 * and Parse reads them, using the text backend's ParseDelimited for each field line, so names with
 * commas or quotes survive the round trip. The two character functions do the same for separators
 * and delimiters that would be hard to see in a line.
 */
#include "platform/dbengine/TextFieldDefs.h"

#include "platform/core/TextConv.h"
#include "platform/dbengine/TextBackend.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace kadro::platform::dbengine {

namespace {

// A field's name or type in double quotes when it holds a comma or a quote, so that it reads back
// as one value.
std::string DefinitionName(const std::string& name) {
  if (name.find_first_of(",\"") == std::string::npos) return name;
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string SchemaCharText(char c) {
  if (c == '\t') return "\\t";
  if (c == ' ') return "\\s";
  return std::string(1, c);
}

char SchemaCharValue(const std::string& value, char fallback) {
  if (value == "\\t") return '\t';
  if (value == "\\s") return ' ';
  return value.empty() ? fallback : value[0];
}

std::string TextFieldDefs::Text() const {
  std::string out;
  if (!Table.empty()) out += "Table=" + Table + "\r\n";
  int32_t running = 0;
  for (size_t i = 0; i < Fields.size(); ++i) {
    const TextFieldDef& f = Fields[i];
    // Offsets of a delimited table leave one place for the separator after each field: widths 4,
    // 20 and 8 give 0, 5 and 26. A fixed-width table keeps its own offsets, as they say where to
    // cut the line.
    const int32_t offset = Delimited ? running : f.Offset;
    running += f.Width + 1;
    out += "Field" + std::to_string(i + 1) + "=" + DefinitionName(f.Name) + "," + (f.Type.empty() ? "CHAR" : DefinitionName(f.Type)) +
           "," + std::to_string(f.Width) + ",0," + std::to_string(offset) + "\r\n";
  }
  out += std::string("FileType=") + (Delimited ? "VARYING" : "FIXED") + "\r\n";
  out += "Delimiter=" + SchemaCharText(Delimiter) + "\r\n";
  out += "Separator=" + SchemaCharText(Separator) + "\r\n";
  out += std::string("FirstLine=") + (FirstLineNames ? "NAMES" : "DATA") + "\r\n";
  return out;
}

// Builds the result in a local object and moves it to out only at the end, so a failed read leaves
// the caller's definitions as they were.
bool TextFieldDefs::Parse(const std::string& text, TextFieldDefs& out, std::string& error) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.empty() || line[0] == ';' || line[0] == '[') continue;
    // Only the first "=" splits the line, and a key given twice keeps its last value.
    keys[ToUpperAscii(line.substr(0, eq))] = line.substr(eq + 1);
  }
  auto get = [&](const std::string& key) {
    auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
  };
  TextFieldDefs d;
  d.Table = get("TABLE");
  d.Delimited = ToUpperAscii(get("FILETYPE")) != "FIXED";
  d.Separator = SchemaCharValue(get("SEPARATOR"), ',');
  d.Delimiter = SchemaCharValue(get("DELIMITER"), '"');
  d.FirstLineNames = ToUpperAscii(get("FIRSTLINE")) == "NAMES";
  // Field numbers run on from 1; a gap ends them, so a count never sizes anything.
  for (int n = 1;; ++n) {
    const std::string value = get("FIELD" + std::to_string(n));
    if (value.empty()) break;
    const auto records = ParseDelimited(value, ',', '"');
    if (records.empty() || records[0].size() < 3 || records[0][0].empty()) {
      error = "Field" + std::to_string(n) + " of the field definitions is not readable.";
      return false;
    }
    const auto& p = records[0];
    TextFieldDef f;
    f.Name = p[0];
    f.Type = ToUpperAscii(p[1]);
    // Text that is no number reads as 0, and the clamp keeps negative or huge widths out of the
    // later arithmetic.
    f.Width = std::clamp(std::atoi(p[2].c_str()), 0, 65535);
    f.Offset = p.size() > 4 ? std::clamp(std::atoi(p[4].c_str()), 0, 1 << 24) : 0;
    d.Fields.push_back(std::move(f));
  }
  if (d.Fields.empty()) {
    error = "The field definitions name no field.";
    return false;
  }
  out = std::move(d);
  return true;
}

}  // namespace kadro::platform::dbengine
