/*
 * Fills a FileTimes from one statx call and an access check, turning seconds and nanoseconds into
 * whole milliseconds.
 */
#include "platform/core/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kadro::platform {

namespace {
int64_t Milliseconds(const struct statx_timestamp& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000 + static_cast<int64_t>(t.tv_nsec) / 1000000;
}
}  // namespace

std::optional<FileTimes> GetFileTimes(const std::string& path) {
  struct statx st {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return std::nullopt;
  FileTimes t;
  t.size = st.stx_size;
  // The returned mask lacks this bit when there is no birth time to report; created then stays
  // empty instead of showing 1970.
  if (st.stx_mask & STATX_BTIME) t.created = Milliseconds(st.stx_btime);
  t.modified = Milliseconds(st.stx_mtime);
  t.accessed = Milliseconds(st.stx_atime);
  t.writable = access(path.c_str(), W_OK) == 0;
  return t;
}

}  // namespace kadro::platform
