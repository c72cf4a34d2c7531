#include "platform/core/HeapTuning.h"

#include <mutex>

#include <malloc.h>

namespace kadro::platform {

void KeepFreedMemoryForPages() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Fixing either threshold stops the library's own adjustment of both: blocks up to 16 MiB
    // (a label printer's page of dots among them) come from the heap and are used again page
    // after page, and the heap's top is trimmed only beyond 16 MiB of free memory.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
  });
}

}  // namespace kadro::platform
