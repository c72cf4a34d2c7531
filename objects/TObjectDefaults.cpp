#include "objects/TObjectDefaults.h"

#include "services/DataFiles.h"
#include "objects/ObjectKind.h"
#include "services/TIO.h"
#include "objects/TObject.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/GlobalMemory.h"

namespace {

HGLOBAL gBlocks[DefaultObjectKinds] = {};
// The curved text's block: its file is one of the text kinds' that start-up does not read.
HGLOBAL gCurvedTextBlock = 0;

HGLOBAL* SlotOf(uint32_t kind, size_t* size) {
  int index = -1;
  switch (kind) {
    case KindRectangle: index = DefaultRectangle; break;
    case KindLine: index = DefaultLine; break;
    case KindEllipse: index = DefaultEllipse; break;
    case KindInverseBox: index = DefaultInverse; break;
    case KindText: index = DefaultText; break;
    case KindPicture: index = DefaultPicture; break;
    case KindBarcode: index = DefaultBarcode; break;
    case KindParagraph: index = DefaultParagraph; break;
    case KindRichText: index = DefaultRichText; break;
    case KindCurvedText:
      if (size) *size = 512;
      return &gCurvedTextBlock;
    default: return nullptr;
  }
  if (size) *size = DefaultObjectBlockSize(index);
  return &gBlocks[index];
}

}  // namespace

HGLOBAL* DefaultObjectBlocks() { return gBlocks; }

HGLOBAL GetKindDefaultsBlock(uint32_t kind, bool create) {
  size_t size = 0;
  HGLOBAL* slot = SlotOf(kind, &size);
  if (slot == nullptr) return 0;
  if (*slot == 0 && create) *slot = GlobalAlloc(GHND, size);
  return *slot;
}

void SetKindDefaultsBlock(uint32_t kind, HGLOBAL block) {
  HGLOBAL* slot = SlotOf(kind, nullptr);
  if (slot == nullptr || *slot == block) return;
  if (*slot != 0) GlobalFree(*slot);
  *slot = block;
}

void ClearKindDefaultsBlocks() {
  FreeDefaultObjectBlocks(gBlocks);
  if (gCurvedTextBlock != 0) GlobalFree(gCurvedTextBlock);
  gCurvedTextBlock = 0;
}

static std::string& ObjectsFolder() {
  static std::string folder;
  return folder;
}

std::string DefaultObjectsFolder() {
  return ObjectsFolder().empty() ? kadro::platform::SystemDataDir() : ObjectsFolder();
}

void SetDefaultObjectsFolder(const std::string& folder) { ObjectsFolder() = folder; }

std::string KindDefaultsFilePath(uint32_t kind) {
  const TObjectKindInfo* info = FindObjectKind(kind);
  if (info == nullptr || info->DefaultsFile[0] == '\0') return {};
  return FindDataFile(DefaultObjectsFolder(), info->DefaultsFile);
}

void SaveObjectDefaults(TObject& object) {
  // The default-object file: created or emptied; skipped when it cannot be opened.
  const std::string path = KindDefaultsFilePath(object.Kind);
  if (!path.empty()) {
    kadro::platform::TFile file(path, kadro::platform::TFile::Mode::CreateReadWrite);
    if (file.IsOpen()) {
      try {
        TIO io;
        io.SetFileHandle(file.Handle());
        io.Open();
        object.Save(io, true);
        io.Close();
      } catch (const TXIO&) {
        // A file that cannot be written is skipped; the block below is written all the same.
      }
    }
  }
  SaveObjectDefaultsBlock(object);
}

void SaveObjectDefaultsBlock(TObject& object) {
  // The kind's block, made when missing.
  HGLOBAL block = object.GetDefaultsBlock(true);
  if (block == 0) return;
  HGLOBAL handle = block;
  TIO io;
  io.SetMemoryHandle(&handle);
  io.Open();
  io.Rewind();
  object.Save(io, true);
  io.Close();
  // A record that outgrew the block moved it: the kind keeps the new handle.
  if (handle != block) SetKindDefaultsBlock(object.Kind, handle);
}
