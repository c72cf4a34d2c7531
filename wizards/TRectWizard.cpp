#include "wizards/TRectWizard.h"

#include <fstream>
#include <vector>

#include "labelfile/TIO.h"
#include "objects/TObject.h"
#include "objects/TObjectDefaults.h"

void SaveObjectDefaults(TObject& object) {
  std::vector<uint8_t>* block = object.GetDefaultsBlock(true);
  if (block == nullptr) return;
  TIO io;
  io.SetMemoryHandle(block);
  io.Open();
  io.Rewind();
  object.Save(io, true);
  io.Close();
  // The file holds the same bytes as the block, so that the start-up loader can copy it back.
  const std::string path = KindDefaultsFilePath(object.Kind);
  if (path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.write(reinterpret_cast<const char*>(block->data()), static_cast<std::streamsize>(block->size()));
}
