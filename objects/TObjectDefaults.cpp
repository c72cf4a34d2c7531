#include "objects/TObjectDefaults.h"

#include <array>
#include <fstream>
#include <iterator>
#include <memory>

#include "objects/ObjectKind.h"
#include "platform/core/Folders.h"

namespace {

std::array<std::unique_ptr<std::vector<uint8_t>>, 10>& Blocks() {
  static std::array<std::unique_ptr<std::vector<uint8_t>>, 10> blocks;
  return blocks;
}

}  // namespace

std::vector<uint8_t>* GetKindDefaultsBlock(uint32_t kind, bool create) {
  const TObjectKindInfo* info = FindObjectKind(kind);
  if (info == nullptr || info->BlockIndex < 0) return nullptr;
  auto& slot = Blocks()[static_cast<size_t>(info->BlockIndex)];
  if (!slot && create) slot = std::make_unique<std::vector<uint8_t>>(info->BlockSize, 0);
  return slot.get();
}

void ClearKindDefaultsBlocks() {
  for (auto& slot : Blocks()) slot.reset();
}

bool LoadKindDefaultsFile(uint32_t kind, const std::string& path) {
  std::vector<uint8_t>* block = GetKindDefaultsBlock(kind, true);
  if (block == nullptr) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fill(block->begin(), block->end(), 0);
  const size_t n = std::min(bytes.size(), block->size());
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(n), block->begin());
  return true;
}

std::string KindDefaultsFilePath(uint32_t kind) {
  const TObjectKindInfo* info = FindObjectKind(kind);
  if (info == nullptr || info->DefaultsFile[0] == '\0') return {};
  return kadro::platform::JoinPath(kadro::platform::UserConfigDir(), info->DefaultsFile);
}
