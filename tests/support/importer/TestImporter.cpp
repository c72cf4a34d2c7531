// A foreign-format importer for the tests, built in several kinds (IMPORTER_KIND):
//   2: two formats; 3: three formats whose second name and mask fill their fields without a zero;
//   300: claims 300 formats; 0: claims none; 9: lacks GetFileMasks.
// ConvertFile writes "kind format source-text" into the target; a source whose text starts
// with "fail" gives -7 (error text "broken input"), with "msg" our message 1140; one that starts
// with "[" (a text-form label) is written unchanged.
// ShowErrorMsg appends its texts to the file named by KADRO_TEST_IMPORTER_LOG.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr int kKind = IMPORTER_KIND;
constexpr int kCount = kKind == 9 ? 2 : kKind;
}  // namespace

EXPORT int GetFormatNames(char* names) {
  if (!names) return kCount;
  for (int i = 0; i < kCount; ++i) {
    if (kKind == 3 && i == 1) {
      std::memset(names + 32 * i, 'N', 32);
    } else {
      const std::string name = "Kind " + std::to_string(kKind) + " format " + std::to_string(i + 1);
      std::memcpy(names + 32 * i, name.c_str(), std::min<size_t>(name.size() + 1, 32));
    }
  }
  return kCount;
}

#if IMPORTER_KIND != 9
EXPORT void GetFileMasks(char* masks) {
  for (int i = 0; i < kCount; ++i) {
    if (kKind == 3 && i == 1) {
      std::memset(masks + 10 * i, 'm', 10);
    } else {
      const std::string mask = "*.k" + std::to_string(kKind) + std::to_string(i + 1);
      std::memcpy(masks + 10 * i, mask.c_str(), std::min<size_t>(mask.size() + 1, 10));
    }
  }
}
#endif

EXPORT int ConvertFile(const char* source, const char* target, int format) {
  std::ifstream in(source, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().rfind("fail", 0) == 0) return -7;
  if (text.str().rfind("msg", 0) == 0) return 1140;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  // A source that is already a label of the program's text form passes unchanged.
  if (text.str().rfind("[", 0) == 0) {
    out << text.str();
    return 0;
  }
  out << kKind << ' ' << format << ' ' << text.str();
  return 0;
}

EXPORT void ShowErrorMsg(uintptr_t, const char* text, const char* caption) {
  if (const char* log = std::getenv("KADRO_TEST_IMPORTER_LOG")) {
    std::ofstream out(log, std::ios::app);
    out << "box|" << (text ? text : "") << '|' << (caption ? caption : "") << '\n';
  }
}

EXPORT void GetErrorMsg(char* buffer, int size) {
  if (size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", "broken input");
}
