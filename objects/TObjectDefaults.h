// The defaults blocks of the object kinds: per kind one movable memory block of 512 bytes (the
// barcode's 1024) holding the kind's defaults-only record. Start-up fills them from the ".DOB"
// files of the system folder (ReadDefaultObjectBlocks on DefaultObjectBlocks()); the wizards and
// the text bar replace them. They live for the whole run, as the preferences do.
#pragma once

#include <cstdint>
#include <string>

#include "services/DefaultObjectBlocks.h"
#include "platform/core/WinTypes.h"

// The process-wide blocks in the order of TDefaultObjectKind (DefaultObjectKinds handles).
HGLOBAL* DefaultObjectBlocks();
// The block of an object kind code; when there is none and create is set, a zero-filled block
// of the kind's size is made. 0 for kinds without defaults, when there is none and create is
// clear, or when the memory cannot be had.
HGLOBAL GetKindDefaultsBlock(uint32_t kind, bool create);
// Replaces a kind's block by another (the stream moves a block it has to enlarge).
void SetKindDefaultsBlock(uint32_t kind, HGLOBAL block);
// Frees every block (end of run, tests).
void ClearKindDefaultsBlocks();
// The folder of the default-object files: the system folder of the data files, which start-up
// sets; until then the default system folder.
std::string DefaultObjectsFolder();
void SetDefaultObjectsFolder(const std::string& folder);
// Path of a kind's default-object file there ("" for kinds without one).
std::string KindDefaultsFilePath(uint32_t kind);

class TObject;

// Saves an object in the defaults-only form into the kind's block (made when missing) and into
// its default-object file in the settings folder; a file that cannot be written is skipped. The
// rectangle and ellipse wizards keep their defaults this way, from one run to the next.
void SaveObjectDefaults(TObject& object);
// The block only: the defaults hold for the rest of the run, and the next start reads the files
// again. The text bar keeps the font chosen with nothing selected this way, so that a label's
// fonts never reach the files that every later run starts from.
void SaveObjectDefaultsBlock(TObject& object);
