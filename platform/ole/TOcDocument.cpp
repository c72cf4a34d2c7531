#include "platform/ole/TOcDocument.h"

#include <algorithm>
#include <functional>

namespace {

constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

}  // namespace

TOcPart::TOcPart(TOcDocument& document, std::string name) : document_(document), name_(std::move(name)) {}

bool TOcPart::Load() {
  if (loaded_) return true;
  data_.clear();
  TOcStorage* root = document_.GetStorage();
  if (root == nullptr) return false;
  std::unique_ptr<TOcStorage> own = root->OpenStorage(name_, kRead);
  if (!own) {
    // A part that never stored anything has nothing to carry.
    loaded_ = true;
    return true;
  }
  std::function<bool(TOcStorage&, const std::string&)> walk = [&](TOcStorage& s, const std::string& prefix) {
    for (const STATSTG& e : s.EnumElements()) {
      const std::string path = prefix + e.name;
      if (e.type == STGTY_STORAGE) {
        auto child = s.OpenStorage(e.name, kRead);
        if (!child) return false;
        data_.push_back({path, true, {}});
        if (!walk(*child, path + "/")) return false;
      } else {
        auto stream = s.OpenStream(e.name, kRead);
        if (!stream) return false;
        std::string bytes(std::istreambuf_iterator<char>(*stream), {});
        data_.push_back({path, false, std::move(bytes)});
      }
    }
    return true;
  };
  loaded_ = walk(*own, "");
  return loaded_;
}

bool TOcPart::Save(TOcStorage& storage, bool sameStorage, bool) {
  if (sameStorage) return true;
  if (!loaded_ && !Load()) return false;
  if (data_.empty() && document_.GetStorage() != nullptr && !document_.GetStorage()->OpenStorage(name_, kRead))
    return true;
  std::unique_ptr<TOcStorage> own = storage.CreateStorage(name_, kWrite);
  if (!own) return false;
  for (const Element& e : data_) {
    // Walk down to the element's parent storage.
    std::vector<std::unique_ptr<TOcStorage>> chain;
    TOcStorage* at = own.get();
    size_t start = 0;
    for (size_t slash = e.path.find('/'); slash != std::string::npos; slash = e.path.find('/', start)) {
      chain.push_back(at->OpenStorage(e.path.substr(start, slash - start), kWrite));
      if (!chain.back()) return false;
      at = chain.back().get();
      start = slash + 1;
    }
    const std::string leaf = e.path.substr(start);
    if (e.storage) {
      if (!at->CreateStorage(leaf, kWrite)) return false;
    } else {
      auto stream = at->CreateStream(leaf, kWrite);
      if (!stream) return false;
      stream->write(e.bytes.data(), static_cast<std::streamsize>(e.bytes.size()));
      if (!*stream) return false;
    }
  }
  return true;
}

std::string TOcDocument::NewPartName() { return "OcPart." + std::to_string(++partCounter_); }

TOcPart* TOcDocument::MakePart(const std::string& name) {
  parts_.push_back(std::make_unique<TOcPart>(*this, name));
  return parts_.back().get();
}

void TOcDocument::RemovePart(TOcPart* part) {
  parts_.erase(std::remove_if(parts_.begin(), parts_.end(), [part](const auto& p) { return p.get() == part; }),
               parts_.end());
}
