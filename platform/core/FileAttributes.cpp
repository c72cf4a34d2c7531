/*
 * Derives Windows-style attributes from stat and access, and cuts a path down to its last part.
 */
#include "platform/core/FileAttributes.h"

#include <sys/stat.h>
#include <unistd.h>

DWORD GetFileAttributes(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const size_t slash = path.find_last_of('/');
  // The folder is "." for "a.txt", "/" for "/a.txt" and "/d" for "/d/a.txt".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0) attributes = FILE_ATTRIBUTE_READONLY;
  return attributes;
}

std::string GetFileTitle(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
