// The per-kind default-object blocks: the first bytes of each kind's default-object file
// (".DOB") in the system folder, read at start-up into movable global memory, under the version
// file "DEFVER.DV" that retires files of an older layout.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

// Kinds in block order.
enum TDefaultObjectKind {
  DefaultRectangle, DefaultLine, DefaultEllipse, DefaultInverse, DefaultText, DefaultPicture,
  DefaultBarcode, DefaultParagraph, DefaultRichText, DefaultObjectKinds
};

// The version of the default-object files this program writes.
constexpr uint32_t kDefaultObjectsVersion = 260;

// The file of a kind ("DR.DOB" ...) and the size of its block (1024 for barcodes, else 512).
const char* DefaultObjectFileName(int kind);
size_t DefaultObjectBlockSize(int kind);

// What the version file held: the current version, an older one (or none: the files of that
// older layout were retired), or something that is no version at all.
enum class DefaultObjectsVersionState { Current, Retired, Damaged };

// Checks "DEFVER.DV" (a 4-byte little-endian version): a missing or unreadable file or an older
// version deletes the default-object files of rectangle, line, inverse box, text, picture, barcode
// and paragraph; a damaged one (not 4 bytes, 0, or newer than ours) deletes nothing. Either way
// the current version is written. Then reads each kind's file that opens for reading and writing
// into a new zero-filled block; blocks[kind] is 0 for a file that does not open.
// blocks holds DefaultObjectKinds handles; any it held before are freed.
DefaultObjectsVersionState ReadDefaultObjectBlocks(const std::string& systemFolder, HGLOBAL* blocks);
// Frees the blocks and sets them to 0.
void FreeDefaultObjectBlocks(HGLOBAL* blocks);
