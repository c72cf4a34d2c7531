/*
 * Wraps the file library behind functions that take and give the program's own text types. Opening
 * a file runs from the hand-over of window and silent flag through the split of the version query
 * to the library call, and a lookup is the same open in another mode. Results pass back as the
 * library's own numbers, where 0 is success for an open.
 */
#include "services/DocFileAccess.h"

#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/DocFileLibrary.h"
#include "platform/filelib/FileDialogs.h"

#include <vector>

namespace lib = kadro::platform::filelib;

namespace {

// Without a main window nothing is handed over, the silent flag included, so the library keeps
// whatever it had before.
void HandOverParentAndSilentMode() {
  const HWND main = MainWindowHandle();
  if (!main) return;
  lib::KSetParent(main);
  lib::KSetSilentMode(SilentMode ? 1 : 0);
}

}  // namespace

long InitDocFileLibrary() {
  return lib::Init(6, DeskTop.CurrentLanguageId(), kadro::platform::Utf8ToUtf16(HelpFilePath));
}

void ReleaseDocFileLibrary() { lib::DOvidRelease(); }

long DocFileClose(const std::u16string& path) { return lib::KadroFileClose(path, u""); }

long DocFileExists(const std::u16string& path) { return lib::KadroFileExists(path); }

void SplitVersionQuery(const std::u16string& path, std::u16string& out, long* version) {
  const size_t q = path.find(u'?');
  out = path.substr(0, q);
  if (q == std::u16string::npos || !version) return;
  const std::u16string query = path.substr(q + 1);
  const size_t v = query.find(u"v=");
  if (v == std::u16string::npos) return;
  // At most 64 characters are looked at; the leading digits make the number.
  const std::u16string digits = query.substr(v + 2, 64);
  long value = 0;
  bool any = false;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') break;
    any = true;
    // Tested before multiplying, so value cannot overflow: 214748364 followed by 8 exceeds
    // (2147483647 - 8) / 10 = 214748363 and is held at NoDocFileVersion.
    if (value > (NoDocFileVersion - (c - u'0')) / 10) {
      value = NoDocFileVersion;
      break;
    }
    value = value * 10 + (c - u'0');
  }
  *version = any ? value : 0;
}

long OpenDocFile(const std::u16string& path, std::u16string& localPath, long* flags, long* version) {
  HandOverParentAndSilentMode();
  if (path.empty()) return -1;
  // Saved before the split, which may overwrite *version with the number from the query; the value
  // put back below is therefore the caller's own.
  const long callersVersion = version ? *version : -1;
  std::u16string stripped;
  SplitVersionQuery(path, stripped, version);
  long result = 0;
  if (version) {
    result = lib::KadroFileOpenEx(stripped, localPath, flags, version);
    if (*version == NoDocFileVersion) *version = callersVersion;
  } else {
    result = lib::KadroFileOpen(stripped, localPath, flags);
  }
  return result;
}

std::string LookUpDocFile(const std::string& path) {
  std::u16string local;
  long mode = lib::LookUpOnly;
  // With no version pointer a "?v=3" is cut off and ignored; on failure the path goes back with
  // its query intact.
  if (OpenDocFile(kadro::platform::Utf8ToUtf16(path), local, &mode, nullptr) != 0 || local.empty()) return path;
  return kadro::platform::Utf16ToUtf8(local);
}

long DocFileOpenDialog(std::vector<uint8_t>& block) {
  HandOverParentAndSilentMode();
  return lib::KadroFileOpenDialog(block);
}

long DocFileSaveDialog(std::vector<uint8_t>& block, const std::string& title) {
  HandOverParentAndSilentMode();
  return lib::KadroFileSaveDialog(block, title);
}

long SaveDocFile(const std::u16string& location, const std::u16string& localPath) {
  HandOverParentAndSilentMode();
  return lib::KadroFileSave(location, localPath);
}

bool IsHttpPath(const std::string& text) {
  return kadro::platform::ToLowerAscii(text).find("http://") != std::string::npos;
}

bool IsHttpPathW(const std::u16string& text) { return IsHttpPath(kadro::platform::Utf16ToUtf8(text)); }

long GetDocFileError(TKadroContents& out) {
  const long length = lib::KGetLastError(nullptr);
  if (length < 1) return 0;
  // The first call gave the length; one zero more ends the text even if the library writes none.
  std::vector<char16_t> buffer(static_cast<size_t>(length) + 1, u'\0');
  const long result = lib::KGetLastError(buffer.data());
  out = TKadroContents(std::u16string(buffer.data()));
  return result;
}

long GetDocFileAccess(long mode, const TKadroContents& path) {
  if (path.IsEmpty()) return -1;
  return lib::KadroGetAccess(path.Wide(), mode);
}
