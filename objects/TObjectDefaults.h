// The defaults blocks of the object kinds: per kind one movable memory block of 512 bytes (the
// barcode's 1024) holding the kind's defaults-only record, filled at start-up from the ".DOB"
// files and replaced by the wizards when they finish. They live for the whole run, as the
// preferences do.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/WinTypes.h"

// The block of a kind; when there is none and create is set, a zero-filled block of the kind's
// size is made. 0 for kinds without defaults, when there is none and create is clear, or when
// the memory cannot be had.
HGLOBAL GetKindDefaultsBlock(uint32_t kind, bool create);
// Replaces a kind's block by another (the stream may move a block it enlarges).
void SetKindDefaultsBlock(uint32_t kind, HGLOBAL block);
// Frees every block (end of run, tests).
void ClearKindDefaultsBlocks();
// Copies a default-object file's first bytes into its kind's block, cutting what does not fit;
// false when the file cannot be read.
bool LoadKindDefaultsFile(uint32_t kind, const std::string& path);
// Path of a kind's default-object file in the settings folder ("" for kinds without one).
std::string KindDefaultsFilePath(uint32_t kind);
