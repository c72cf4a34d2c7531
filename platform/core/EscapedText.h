// Short settings such as a separator may hold control characters written as "#" and one or two
// hexadecimal digits ("#0D#0A" is CR LF); "##" is one "#". The program decodes them where it
// uses the setting, a label printer where it composes a value from a definition that carries
// the setting as stored.
#pragma once

#include <cstddef>
#include <string>

namespace kadro::platform {

// One decoded character of a NUL-terminated text at i; moves i past what it used. A "#" before a
// character that is neither "#" nor a hexadecimal digit stays a "#" and that character is read
// next.
inline char DecodeEscapedChar(const char* text, size_t& i) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  const char c = text[i++];
  if (c != '#' || text[i] == '\0') return c;
  if (text[i] == '#') {
    ++i;
    return '#';
  }
  if (hex(text[i]) < 0) return '#';
  int code = hex(text[i++]);
  if (hex(text[i]) >= 0) code = code * 16 + hex(text[i++]);
  return static_cast<char>(code);
}

// The whole text decoded.
inline std::string DecodeEscapes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\0';) out += DecodeEscapedChar(text.c_str(), i);
  return out;
}

}  // namespace kadro::platform
