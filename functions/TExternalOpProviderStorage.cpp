/*
 * Carries a provider's temporary file into and out of a label stream as a size followed by the
 * bytes; when the constructor can't make the file, the empty FileName makes Read and Write return
 * false without touching the stream.
 */
#include "functions/TExternalOpProviderStorage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "services/TIO.h"
#include "platform/core/Folders.h"

TExternalOpProviderStorage::TExternalOpProviderStorage() {
  try {
    FileName = kadro::platform::MakeTempFile(kadro::platform::TempDir(), "cpstg");
  } catch (...) {
    FileName.clear();
  }
  if (FileName.empty()) return;
  std::ofstream create(FileName, std::ios::binary | std::ios::trunc);
  if (!create) FileName.clear();
}

TExternalOpProviderStorage::~TExternalOpProviderStorage() {
  if (!FileName.empty()) std::remove(FileName.c_str());
}

bool TExternalOpProviderStorage::Read(TIO& io) {
  if (FileName.empty()) return false;
  int size = 0;
  try {
    io.ReadInt(size);
  } catch (const TXIO&) {
    size = 0;
  }
  Size = size;
  if (Size <= 0) {
    Size = 0;
    return true;
  }
  // Checked before the file is opened, so a damaged size neither empties the file nor reserves
  // memory.
  if (Size > kMaxSize) throw TXIO("provider storage of " + std::to_string(Size) + " bytes");
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::vector<char> bytes(static_cast<size_t>(Size));
  io.ReadBytes(bytes.data(), Size);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool TExternalOpProviderStorage::Write(TIO& io) {
  if (FileName.empty()) return false;
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Counted afresh from the file, since the provider may have changed it after Read.
  Size = static_cast<int32_t>(bytes.size());
  io.WriteInt(Size);
  if (Size > 0) io.WriteBytes(bytes.data(), Size);
  return true;
}
