/*
 * Gives a fuzz process one temporary home folder, made at the first request and kept in a static
 * path that input writing and the removal at exit share.
 */
#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kadro::fuzz {

namespace {

std::string& HomePath() {
  static std::string path;
  return path;
}

void RemoveHome() {
  std::error_code ec;
  if (!HomePath().empty()) std::filesystem::remove_all(HomePath(), ec);
}

}  // namespace

const std::string& FuzzHome() {
  std::string& path = HomePath();
  if (!path.empty()) return path;
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "kadro-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path = pattern;
  ::setenv("KADRO_HOME", path.c_str(), 1);
  // Registered after the static path was constructed, so the handler runs before that string is
  // destroyed.
  std::atexit(RemoveHome);
  return path;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = FuzzHome() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace kadro::fuzz
