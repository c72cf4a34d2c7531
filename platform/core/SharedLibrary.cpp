/*
 * Loads a library from one exact path and ties its lifetime to a shared object whose destructor
 * closes it. Addresses from Symbol must not be used after the last shared pointer is gone.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace kadro::platform {

std::shared_ptr<SharedLibrary> SharedLibrary::Open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::shared_ptr<SharedLibrary>();
  };
  // A name without a slash would make the loader search its own folders.
  if (path.empty() || path.front() != '/') return fail("not an absolute path: " + path);
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("no such file: " + path);
  // Clears any older message, so the one read after a failure belongs to this load.
  dlerror();
  // RTLD_NOW makes unresolved functions fail here instead of at their first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(why ? why : "cannot load " + path);
  }
  return std::shared_ptr<SharedLibrary>(new SharedLibrary(handle, path));
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Symbol(const std::string& name, std::string* error) const {
  dlerror();
  void* address = dlsym(handle_, name.c_str());
  if (!address && error) {
    const char* why = dlerror();
    *error = why ? why : "no symbol " + name;
  }
  return address;
}

}  // namespace kadro::platform
