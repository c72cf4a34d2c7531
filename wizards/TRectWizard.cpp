#include "wizards/TRectWizard.h"

#include <fcntl.h>
#include <unistd.h>

#include "labelfile/TIO.h"
#include "objects/TObject.h"
#include "objects/TObjectDefaults.h"

void SaveObjectDefaults(TObject& object) {
  // The default-object file: created or emptied; skipped when it cannot be opened.
  const std::string path = KindDefaultsFilePath(object.Kind);
  if (!path.empty()) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      try {
        TIO io;
        io.SetFileHandle(fd);
        io.Open();
        object.Save(io, true);
        io.Close();
      } catch (const TXIO&) {
        // A file that cannot be written is skipped; the block below is written all the same.
      }
      ::close(fd);
    }
  }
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
