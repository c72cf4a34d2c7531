#include "printrun/PrintTarget.h"

#include "functions/TSubsetOperator.h"
#include "platform/core/TextConv.h"

TPrintTarget ParsePrintTarget(const char* output) {
  TPrintTarget out;
  if (output == nullptr) return out;
  const std::string text(output);
  out.File = ExtractDelimitedField(text, 1, '"', ',');
  for (int n = 2;; ++n) {
    int start = 0, end = 0;
    const std::string field = ExtractDelimitedField(text, n, '"', ',', &start, &end);
    if (start == 0 && end == 0 && field.empty()) break;
    if (kadro::platform::ToUpperAscii(field) == "APPEND") out.Append = true;
  }
  return out;
}

std::string FormatPrintTarget(const std::string& file, bool append) {
  std::string text;
  if (file.find_first_of("\",\r") == std::string::npos) {
    text = file;
  } else {
    // Quoted, with a quote inside doubled (the reader cannot give back a quote as the very first
    // character; the files named here are absolute paths).
    text = "\"";
    for (char c : file) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += "\"";
  }
  return append ? text + ",APPEND" : text;
}
