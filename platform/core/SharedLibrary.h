// A shared library loaded into the process from one exact path, and the symbols it exports.
#pragma once

#include <memory>
#include <string>

namespace kadro::platform {

class SharedLibrary {
 public:
  // Loads the library at `path`, which must be absolute and name a regular file: the search
  // path of the system loader is never consulted. Null with the reason in *error otherwise.
  static std::shared_ptr<SharedLibrary> Open(const std::string& path, std::string* error);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of an exported symbol, or null with the reason in *error.
  void* Symbol(const std::string& name, std::string* error) const;
  const std::string& Path() const { return path_; }

 private:
  SharedLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace kadro::platform
