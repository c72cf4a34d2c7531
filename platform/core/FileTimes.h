// The times and size of a file as a properties page shows them. The creation (birth) time is
// there only where the file system keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kadro::platform {

struct FileTimes {
  uint64_t size = 0;
  // Milliseconds since the Unix epoch, UTC.
  std::optional<int64_t> created;
  int64_t modified = 0;
  int64_t accessed = 0;
  // Whether this user may write the file.
  bool writable = false;
};

// Nothing when the file cannot be looked at.
std::optional<FileTimes> GetFileTimes(const std::string& path);

}  // namespace kadro::platform
