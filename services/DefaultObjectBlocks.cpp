#include "services/DefaultObjectBlocks.h"

#include "services/DataFiles.h"
#include "platform/core/GlobalMemory.h"

#include "platform/core/FileAccess.h"

#include <cstdio>

namespace {

const char* const kFiles[DefaultObjectKinds] = {"DR.DOB", "DL.DOB", "DE.DOB", "DI.DOB", "DT.DOB",
                                                "DG.DOB", "DB.DOB", "DP.DOB", "DRTF.DOB"};

// Read-and-write access, as the blocks are opened: a file the user may not change gives no
// block, so nobody starts from defaults they could never save.
kadro::platform::TFile OpenReadWrite(const std::string& path) {
  return kadro::platform::TFile(path, kadro::platform::TFile::Mode::ReadWrite);
}

uint32_t ReadVersion(const std::string& path) {
  uint32_t version = 0;
  auto file = OpenReadWrite(path);
  if (!file.IsOpen()) return 0;
  unsigned char b[4] = {};
  if (file.Read(b, 4) == 4) version = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return version;
}

void WriteVersion(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;  // the old files go again at the next start
  const unsigned char b[4] = {kDefaultObjectsVersion & 0xFF, (kDefaultObjectsVersion >> 8) & 0xFF,
                              (kDefaultObjectsVersion >> 16) & 0xFF, (kDefaultObjectsVersion >> 24) & 0xFF};
  std::fwrite(b, 1, 4, f);
  std::fclose(f);
}

}  // namespace

const char* DefaultObjectFileName(int kind) {
  return kind >= 0 && kind < DefaultObjectKinds ? kFiles[kind] : "";
}

size_t DefaultObjectBlockSize(int kind) { return kind == DefaultBarcode ? 1024 : 512; }

void ReadDefaultObjectBlocks(const std::string& systemFolder, HGLOBAL* blocks) {
  FreeDefaultObjectBlocks(blocks);
  const std::string versionFile = FindDataFile(systemFolder, "DEFVER.DV");
  if (ReadVersion(versionFile) != kDefaultObjectsVersion) {
    for (int kind : {DefaultRectangle, DefaultLine, DefaultInverse, DefaultText, DefaultPicture, DefaultBarcode,
                     DefaultParagraph})
      std::remove(FindDataFile(systemFolder, kFiles[kind]).c_str());
    WriteVersion(versionFile);
  }
  for (int kind = 0; kind < DefaultObjectKinds; ++kind) {
    auto file = OpenReadWrite(FindDataFile(systemFolder, kFiles[kind]));
    if (!file.IsOpen()) continue;
    const size_t size = DefaultObjectBlockSize(kind);
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (auto* p = static_cast<unsigned char*>(GlobalLock(block))) {
      size_t got = 0;
      while (got < size) {
        const long n = file.Read(p + got, size - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      GlobalUnlock(block);
    }
    blocks[kind] = block;
  }
}

void FreeDefaultObjectBlocks(HGLOBAL* blocks) {
  for (int kind = 0; kind < DefaultObjectKinds; ++kind) {
    if (blocks[kind]) GlobalFree(blocks[kind]);
    blocks[kind] = 0;
  }
}
