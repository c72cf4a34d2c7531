// The heap's handling of freed memory during long print runs.
#pragma once

namespace kadro::platform {

// Each printed page takes and frees a few hundred kilobytes (compression state, page buffers).
// By default the C library hands that freed top of the heap back to the kernel on every page and
// faults it in again, zero-filled, on the next: a third of a PDF run's time. From the first call
// on, up to 16 MiB of freed memory stay with the process. Safe to call more than once.
void KeepFreedMemoryForPages();

}  // namespace kadro::platform
