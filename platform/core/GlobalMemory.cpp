/*
 * Hands out heap memory behind opaque handles: a handle is the address of a small record holding
 * the size, the bytes and a lock count. Allocation enters the record in a set of live blocks, and
 * every other call looks the handle up there, under one mutex, before touching the record.
 */
#include "platform/core/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct Block {
  size_t size = 0;
  unsigned char* data = nullptr;
  int locks = 0;
};

// Handles are checked against the live set so that a stale or made-up handle is refused
// instead of being dereferenced.
std::mutex& LiveMutex() {
  static std::mutex m;
  return m;
}
std::unordered_set<Block*>& Live() {
  // Never deleted, so no static destructor takes the set away while the program exits.
  static auto* live = new std::unordered_set<Block*>();
  return *live;
}

// Compares the address only and reads nothing through it. The caller must hold LiveMutex for as
// long as it uses the block.
Block* Find(HGLOBAL handle) {
  auto* block = reinterpret_cast<Block*>(handle);
  return Live().count(block) ? block : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* block = new (std::nothrow) Block();
  if (!block) return 0;
  // Zero-sized blocks still get a valid allocation so that GlobalLock answers a pointer.
  block->data = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!block->data) {
    delete block;
    return 0;
  }
  block->size = bytes;
  if (flags & GMEM_ZEROINIT) std::memset(block->data, 0, bytes);
  std::lock_guard lock(LiveMutex());
  Live().insert(block);
  return reinterpret_cast<HGLOBAL>(block);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT flags) {
  std::lock_guard lock(LiveMutex());
  Block* block = Find(handle);
  if (!block) return 0;
  auto* data = static_cast<unsigned char*>(std::realloc(block->data, bytes ? bytes : 1));
  // A failed realloc leaves the old bytes in place, so the record is changed only after this
  // check.
  if (!data) return 0;
  // Needs the old size: growing from 10 to 16 bytes clears bytes 10 to 15.
  if ((flags & GMEM_ZEROINIT) && bytes > block->size)
    std::memset(data + block->size, 0, bytes - block->size);
  block->data = data;
  block->size = bytes;
  return handle;
}

size_t GlobalSize(HGLOBAL handle) {
  std::lock_guard lock(LiveMutex());
  Block* block = Find(handle);
  return block ? block->size : 0;
}

void* GlobalLock(HGLOBAL handle) {
  std::lock_guard lock(LiveMutex());
  Block* block = Find(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard lock(LiveMutex());
  Block* block = Find(handle);
  if (!block || block->locks == 0) return FALSE;
  // TRUE means still locked: after two locks, the first unlock answers TRUE and the second FALSE.
  return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard lock(LiveMutex());
  Block* block = Find(handle);
  if (!block) return handle;
  Live().erase(block);
  std::free(block->data);
  delete block;
  return 0;
}
