// Movable global memory blocks as the Windows heap hands them out: the clipboard and the
// per-kind default blocks travel as such handles, and the typed stream's memory form grows one.
// A handle stays valid until GlobalFree; a handle that was never issued (or already freed) is
// answered with 0 / nullptr instead of touching memory.
#pragma once

#include <cstddef>

#include "platform/core/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of `bytes` bytes (zero-filled with GMEM_ZEROINIT), or 0 when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Resizes a block, keeping its contents (new bytes zero-filled with GMEM_ZEROINIT). Answers the
// handle to use from now on, or 0 when the block was left unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
// The size of a block in bytes; 0 for an unknown handle.
size_t GlobalSize(HGLOBAL block);
// The block's bytes; nullptr for an unknown handle. Pointers stay valid until the block is resized
// or freed.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// Frees a block; answers 0 on success and the handle itself when it was unknown.
HGLOBAL GlobalFree(HGLOBAL block);
