/*
 * Opens, saves and checks documents by path for callers that expect a numeric result, where 0
 * means success. Paths arrive as UTF-16, are converted to UTF-8 and resolved to local ones; web
 * addresses are refused with code 12. One LibraryState for the process holds the parent window,
 * the silent mode and the last error text. Fail and Succeed set or clear that text, and
 * KGetLastError hands it out, so it should be read before the next call changes it.
 */
#include "platform/filelib/DocFileLibrary.h"

#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/core/TextConv.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kadro::platform::filelib {

namespace {

struct LibraryState {
  bool initialised = false;
  HWND parent = 0;
  long silent = 0;
  std::u16string lastError;
};

LibraryState& State() {
  static LibraryState state;
  return state;
}

long Fail(long code, const std::string& text) {
  State().lastError = Utf8ToUtf16(text);
  return code;
}

long Succeed() {
  State().lastError.clear();
  return 0;
}

bool IsWebAddress(const std::string& path) {
  const std::string lower = ToLowerAscii(path);
  return lower.find("http://") != std::string::npos || lower.find("https://") != std::string::npos ||
         lower.find("ftp://") != std::string::npos;
}

long RefuseWeb(const std::string& path) {
  return Fail(12, "Web addresses are not supported; only local files can be used: " + path);
}

// A file that doesn't exist yet is judged by its folder, since creating it needs write access
// there. A bare name such as "report.txt" has no folder part and is judged by the current one.
bool WritableFileOrFolder(const std::string& local) {
  if (FileExists(local)) return ::access(local.c_str(), W_OK) == 0;
  std::filesystem::path folder = std::filesystem::path(local).parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

long Init(long /*applicationCode*/, long /*languageId*/, const std::u16string& /*helpFile*/) {
  State().initialised = true;
  return 0;
}

// Puts all of the state back to its defaults, including the parent window, the silent mode and the
// last error.
void DOvidRelease() { State() = LibraryState(); }

void KSetParent(HWND parent) { State().parent = parent; }

void KSetSilentMode(long silent) { State().silent = silent; }

HWND CurrentParent() { return State().parent; }
long CurrentSilentMode() { return State().silent; }
bool IsInitialised() { return State().initialised; }

// flags is optional and works both ways: it carries the wanted mode in, and comes back as
// OpenReadOnly when writing was asked for but isn't allowed. localPath is set only on success.
long KadroFileOpen(const std::u16string& path, std::u16string& localPath, long* flags) {
  const std::string p = Utf16ToUtf8(path);
  if (p.empty()) return Fail(2, "No file name was given.");
  if (IsWebAddress(p)) return RefuseWeb(p);
  const std::string local = ResolveLocalPath(p);
  // A look-up only resolves the path, so it succeeds for a file that doesn't exist.
  if (flags && *flags == LookUpOnly) {
    localPath = Utf8ToUtf16(local);
    return Succeed();
  }
  if (!FileExists(local)) return Fail(2, "The file " + p + " does not exist.");
  if (::access(local.c_str(), R_OK) != 0) return Fail(5, "The file " + p + " can not be read.");
  // A file this user may only read opens all the same: the caller learns it from the mode.
  if (flags && *flags == OpenForWriting && ::access(local.c_str(), W_OK) != 0) *flags = OpenReadOnly;
  localPath = Utf8ToUtf16(local);
  return Succeed();
}

long KadroFileOpenEx(const std::u16string& path, std::u16string& localPath, long* flags, long* version) {
  const long result = KadroFileOpen(path, localPath, flags);
  // Local files keep no versions.
  if (version) *version = NoVersion;
  return result;
}

long KadroFileSave(const std::u16string& location, const std::u16string& localPath) {
  const std::string where = Utf16ToUtf8(location);
  const std::string from = Utf16ToUtf8(localPath);
  if (IsWebAddress(where)) return RefuseWeb(where);
  if (where.empty() || from.empty()) return Fail(2, "No file name was given.");
  const std::string target = ToLocalPath(where);
  const std::string source = ResolveLocalPath(from);
  if (!FileExists(source)) return Fail(2, "The file " + from + " does not exist.");
  std::error_code ec;
  // Saving a file onto itself needs no copy. A target that doesn't exist yet compares as different
  // and goes on to be copied.
  if (std::filesystem::equivalent(source, target, ec)) return Succeed();
  // Copy beside the target and rename over it, so that a failed copy never leaves half a file.
  const std::string temp = target + ".kadro-save";
  std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return Fail(29, "The file " + where + " can not be written: " + ec.message());
  }
  return Succeed();
}

long KadroFileClose(const std::u16string& /*path*/, const std::u16string& /*unused*/) { return 0; }

// An absent file is an ordinary answer here: 2 comes back without changing the last error.
long KadroFileExists(const std::u16string& path) {
  const std::string p = Utf16ToUtf8(path);
  if (p.empty()) return 2;
  if (IsWebAddress(p)) return RefuseWeb(p);
  return FileExists(ResolveLocalPath(p)) ? 0 : 2;
}

long KadroGetAccess(const std::u16string& path, long mode) {
  const std::string p = Utf16ToUtf8(path);
  if (IsWebAddress(p)) return RefuseWeb(p);
  const std::string local = ResolveLocalPath(p);
  if (mode & AccessWrite) {
    if (!WritableFileOrFolder(local)) return Fail(5, "The file " + p + " can not be written.");
  } else if (FileExists(local) && ::access(local.c_str(), R_OK) != 0) {
    return Fail(5, "The file " + p + " can not be read.");
  }
  return Succeed();
}

// Returns the length without the closing zero. A call with a null buffer gives the size to
// provide: for a result of 30 the buffer needs 31 characters.
long KGetLastError(char16_t* buffer) {
  const std::u16string& text = State().lastError;
  if (buffer) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
  }
  return static_cast<long>(text.size());
}

}  // namespace kadro::platform::filelib
