/*
 * Cuts a product version into three pieces and a remainder, then gives back one piece or joins
 * them with the build number. The module overload only fetches both values through
 * ProjectRCVersion; the text overload does all the cutting.
 */
#include "services/FormatVersionText.h"

#include "services/ProjectRCVersion.h"

#include <array>

namespace {

// Cuts to at most `limit` bytes without splitting a UTF-8 character.
std::string CutPiece(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s;
  // A two-byte character on bytes 8 and 9 with limit 9 is dropped whole: end steps back to 8.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

}  // namespace

std::string FormatVersionText(const std::string& version, long build, int part) {
  std::array<std::string, 4> pieces;
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = version.find_first_of(". ", pos);
    pieces[i] = version.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (end == std::string::npos) {
      pos = version.size();
      break;
    }
    pos = end + 1;
  }
  if (pos < version.size()) pieces[3] = version.substr(pos);
  for (int i = 0; i < 3; ++i) pieces[i] = CutPiece(pieces[i], 9);
  pieces[3] = CutPiece(pieces[3], 127);
  if (part >= 1 && part <= 3) return pieces[part - 1];
  if (part == 4) return std::to_string(build);
  std::string text = pieces[0] + "." + pieces[1] + "." + pieces[2] + "." + std::to_string(build);
  if (!pieces[3].empty()) text += " " + pieces[3];
  return text;
}

std::string FormatVersionText(HINSTANCE module, int part) {
  const ProjectRCVersion version(module);
  const char* text = "";
  long build = 0;
  version.GetProductVersion(text);
  version.GetBuildNumber(build);
  return FormatVersionText(text ? text : "", build, part);
}
