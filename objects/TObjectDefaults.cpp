#include "objects/TObjectDefaults.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "objects/ObjectKind.h"
#include "platform/core/Folders.h"
#include "platform/core/GlobalMemory.h"

namespace {

std::array<HGLOBAL, 10>& Blocks() {
  static std::array<HGLOBAL, 10> blocks{};
  return blocks;
}

HGLOBAL* SlotOf(uint32_t kind, int* size) {
  const TObjectKindInfo* info = FindObjectKind(kind);
  if (info == nullptr || info->BlockIndex < 0) return nullptr;
  if (size) *size = info->BlockSize;
  return &Blocks()[static_cast<size_t>(info->BlockIndex)];
}

}  // namespace

HGLOBAL GetKindDefaultsBlock(uint32_t kind, bool create) {
  int size = 0;
  HGLOBAL* slot = SlotOf(kind, &size);
  if (slot == nullptr) return 0;
  if (*slot == 0 && create) *slot = GlobalAlloc(GHND, static_cast<size_t>(size));
  return *slot;
}

void SetKindDefaultsBlock(uint32_t kind, HGLOBAL block) {
  HGLOBAL* slot = SlotOf(kind, nullptr);
  if (slot == nullptr || *slot == block) return;
  if (*slot != 0) GlobalFree(*slot);
  *slot = block;
}

void ClearKindDefaultsBlocks() {
  for (HGLOBAL& block : Blocks()) {
    if (block != 0) GlobalFree(block);
    block = 0;
  }
}

bool LoadKindDefaultsFile(uint32_t kind, const std::string& path) {
  HGLOBAL block = GetKindDefaultsBlock(kind, true);
  if (block == 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto* data = static_cast<char*>(GlobalLock(block));
  if (data == nullptr) return false;
  const size_t size = GlobalSize(block);
  std::memset(data, 0, size);
  std::memcpy(data, bytes.data(), std::min(size, bytes.size()));
  GlobalUnlock(block);
  return true;
}

std::string KindDefaultsFilePath(uint32_t kind) {
  const TObjectKindInfo* info = FindObjectKind(kind);
  if (info == nullptr || info->DefaultsFile[0] == '\0') return {};
  return kadro::platform::JoinPath(kadro::platform::UserConfigDir(), info->DefaultsFile);
}
