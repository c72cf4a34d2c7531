/*
 * Turns paths with drive letters and backslashes into local ones, first as text alone, then on
 * request against the disk. ResolveLocalPath takes the text form and, when nothing exists there,
 * rebuilds it from the left, using the spelling found on disk for each part that is missing as
 * written.
 */
#include "platform/core/LocalPath.h"

#include "platform/core/TextConv.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace kadro::platform {

namespace {

bool HasDrive(std::string_view p) {
  // The cast matters because isalpha is undefined for negative char values, as in UTF-8 text.
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

bool Exists(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0;
}

std::string DriveFolder(char letter) {
  std::string var = "KADRO_DRIVE_";
  var += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char* v = std::getenv(var.c_str());
  // An unset and an empty variable both give the root. The result always ends in a slash, so
  // callers append to it directly.
  std::string folder = (v && *v) ? v : "/";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

bool IsWindowsPath(std::string_view path) {
  if (path.empty() || path[0] == '/') return false;
  return HasDrive(path) || path.find('\\') != std::string_view::npos;
}

std::string ToLocalPath(std::string_view path) {
  if (path.empty() || path[0] == '/') return std::string(path);
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (HasDrive(p)) {
    std::string rest = p.substr(2);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    // "C:\labels\a.bmp" leaves "labels/a.bmp" here; with drive C at "/mnt/c" that gives
    // "/mnt/c/labels/a.bmp".
    return DriveFolder(p[0]) + rest;
  }
  // Only backslashes can have made these slashes, since a path beginning with "/" has already
  // returned.
  if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
    size_t i = 0;
    while (i < p.size() && p[i] == '/') ++i;
    return "/" + p.substr(i);
  }
  return p;
}

std::string ResolveLocalPath(std::string_view path) {
  const std::string local = ToLocalPath(path);
  if (local.empty() || Exists(local)) return local;
  // Walk the parts; keep each one that exists as it is, else look for it without case.
  std::vector<std::string> parts;
  size_t pos = 0;
  const bool absolute = local[0] == '/';
  // Empty parts are dropped, so "/a//b/" gives "a" and "b".
  while (pos <= local.size()) {
    const size_t end = local.find('/', pos);
    const std::string part = local.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  std::string current = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = current + part;
    if (!Exists(candidate)) {
      std::string found;
      if (part != "." && part != "..") {
        DIR* dir = ::opendir(current.empty() ? "." : current.c_str());
        if (dir) {
          while (dirent* e = ::readdir(dir)) {
            if (EqualsNoCase(e->d_name, part)) {
              found = e->d_name;
              break;
            }
          }
          ::closedir(dir);
        }
      }
      // One part without a match ends the search, and no half-corrected path is returned.
      if (found.empty()) return local;
      candidate = current + found;
    }
    current = candidate;
    if (i + 1 < parts.size()) current += '/';
  }
  return current;
}

}  // namespace kadro::platform
