/*
 * Works on file names as plain text and never touches the disk. Lower-casing goes through UTF-16
 * with fixed ranges instead of the locale, so a name comes out the same whatever the user's
 * settings; label names are lowered first and then tested for their extension. Picking a path from
 * a dialog selection is separate and keeps the letter case.
 */
#include "services/FileNames.h"

#include "services/DocFileAccess.h"
#include "platform/core/TextConv.h"

#include <vector>

std::string LowerFileText(std::string_view text) {
  std::u16string w = kadro::platform::Utf8ToUtf16(text);
  for (char16_t& c : w) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      // U+00D7, the multiplication sign, sits among the capitals and has no lower case.
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0x100 && c <= 0x137 && (c % 2) == 0) {
      // Capital and small letter alternate here, the capital on the even code point: U+0100
      // becomes U+0101. From U+0139 to U+0148 the capital is on the odd one.
      c = static_cast<char16_t>(c + 1);
    } else if (c >= 0x139 && c <= 0x148 && (c % 2) == 1) {
      c = static_cast<char16_t>(c + 1);
    } else if (c >= 0x14A && c <= 0x177 && (c % 2) == 0) {
      c = static_cast<char16_t>(c + 1);
    } else if (c == 0x178) {
      c = 0xFF;
    } else if (c >= 0x179 && c <= 0x17E && (c % 2) == 1) {
      c = static_cast<char16_t>(c + 1);
    } else if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0x410 && c <= 0x42F) {
      c = static_cast<char16_t>(c + 32);
    } else if (c >= 0x400 && c <= 0x40F) {
      c = static_cast<char16_t>(c + 80);
    }
  }
  return kadro::platform::Utf16ToUtf8(w);
}

void NormalizeLabelFileName(std::string& name, std::string& out) {
  name = LowerFileText(name);
  out = name;
  if (name.find(".lbl") == std::string::npos && name.find(".lbt") == std::string::npos) out += ".lbl";
}

void GetSelectedFilePath(std::string& out, std::string_view selection, int index) {
  // Split at zeros; the list ends at the first empty entry.
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos < selection.size()) {
    const size_t end = selection.find('\0', pos);
    const std::string_view part = selection.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (part.empty()) break;
    parts.push_back(part);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  if (parts.empty()) {
    out.clear();
    return;
  }
  const std::string folder(parts[0]);
  if (parts.size() == 1) {
    out = folder;
    return;
  }
  if (index < 0 || static_cast<size_t>(index) + 1 >= parts.size()) {
    out = folder;
    return;
  }
  // A folder in Windows form goes on with "\\", a local one or a web address with "/".
  const char sep = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
  out = folder;
  // A root such as "C:\" already ends in the separator and must not get a second.
  if (out.empty() || out.back() != sep) out += sep;
  // parts[0] is the folder, so index 1 is parts[2]: "C:\a", "x.lbl", "y.lbl" gives "C:\a\y.lbl".
  out += parts[static_cast<size_t>(index) + 1];
}
