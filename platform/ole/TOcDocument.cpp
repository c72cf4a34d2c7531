/*
 * Keeps the OLE parts of a compound-file document as trees in memory, draws the picture found in
 * them and writes the trees back. Load copies a part's sub-storage through PartCopyIn, then
 * ReadPresentation picks out the picture that Draw plays; Save sends the same tree through
 * PartCopyOut. Load reads from the document's current storage, so that has to be set first. The
 * document holds shared references to its parts, while a part has only a plain pointer back, which
 * is cleared when the two separate.
 */
#include "platform/ole/TOcDocument.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/gdi/MetafilePlayer.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"

namespace {

constexpr DWORD kPartRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kPartWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
// The presentation stream a server leaves in its part's storage.
const char* const kPartPresStream = "\x02OlePres000";
const char* const kPartNoServer = "This object's program is not available here: it can be shown and printed, not edited.";
const char* const kPartNoInsert = "No program for new objects is available here.";

// Copies a storage's elements into `into`; false when an element cannot be opened.
bool PartCopyIn(TOcStorage& storage, TOcElementCopy& into) {
  for (const STATSTG& e : storage.EnumElements()) {
    TOcElementCopy child;
    child.Name = e.name;
    if (e.type == STGTY_STORAGE) {
      child.IsStorage = true;
      auto sub = storage.OpenStorage(e.name, kPartRead);
      if (!sub || !PartCopyIn(*sub, child)) return false;
    } else {
      auto s = storage.OpenStream(e.name, kPartRead);
      if (!s) return false;
      child.Bytes.assign(std::istreambuf_iterator<char>(*s), std::istreambuf_iterator<char>());
    }
    // Added only once it is complete, so a failure above leaves no half-read child here; Load
    // drops the siblings already copied.
    into.Children.push_back(std::move(child));
  }
  return true;
}

// Mirror of PartCopyIn. It stops at the first element that cannot be created or written and does
// not undo what went out before.
bool PartCopyOut(TOcStorage& storage, const TOcElementCopy& from) {
  for (const TOcElementCopy& e : from.Children) {
    if (e.IsStorage) {
      auto sub = storage.CreateStorage(e.Name, kPartWrite);
      if (!sub || !PartCopyOut(*sub, e)) return false;
    } else {
      auto s = storage.CreateStream(e.Name, kPartWrite);
      if (!s) return false;
      s->write(e.Bytes.data(), static_cast<std::streamsize>(e.Bytes.size()));
      // The flush makes a write still held in the stream's buffer show its failure in the test
      // below.
      s->flush();
      if (!*s) return false;
    }
  }
  return true;
}

// Reads in the host's byte order, which suits the format on a little-endian machine; memcpy
// because `at` need not be aligned. The caller checks that four bytes are there.
uint32_t PresU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TOcPart::TOcPart(TOcDocument* document, std::string name) : document_(document), name_(std::move(name)) {
  Contents.Name = name_;
  Contents.IsStorage = true;
}

bool TOcPart::Activate(std::string& message) {
  message = kPartNoServer;
  return false;
}

bool TOcPart::Load() {
  if (loaded_) return true;
  TOcStorage* root = document_ != nullptr ? document_->GetStorage() : nullptr;
  if (root == nullptr) return false;
  Contents.Children.clear();
  std::unique_ptr<TOcStorage> own = root->OpenStorage(name_, kPartRead);
  // A null sub-storage is no error: the part counts as loaded with an empty tree, and Save uses
  // stored_ to leave it out.
  stored_ = own != nullptr;
  if (own && !PartCopyIn(*own, Contents)) {
    // A half-copied tree must not be saved; loaded_ stays false, so the next call tries again.
    Contents.Children.clear();
    return false;
  }
  loaded_ = true;
  ReadPresentation();
  return true;
}

bool TOcPart::Save(TOcStorage& storage, bool sameStorage, bool) {
  if (sameStorage) return true;
  // Has to run while the document's storage is still the one that holds the part, since Load reads
  // from there.
  if (!loaded_ && !Load()) return false;
  // A part that never stored anything leaves no empty storage behind.
  if (!stored_) return true;
  auto sub = storage.CreateStorage(name_, kPartWrite);
  return sub && PartCopyOut(*sub, Contents);
}

// The presentation stream: a clipboard format (-1 then the number), a target device (its size
// and bytes), aspect, index, advise flags, a reserved field, the extent in 0.01 mm, the data size
// and the data. Anything that does not add up leaves the part without presentation.
void TOcPart::ReadPresentation() {
  presFormat_ = 0;
  presData_.clear();
  auto it = std::find_if(Contents.Children.begin(), Contents.Children.end(),
                         [](const TOcElementCopy& e) { return !e.IsStorage && e.Name == kPartPresStream; });
  if (it == Contents.Children.end()) return;
  const std::string& b = it->Bytes;
  if (b.size() < 12 || PresU32(b, 0) != 0xFFFFFFFFu) return;
  const uint32_t format = PresU32(b, 4);
  const uint64_t deviceSize = PresU32(b, 8);
  // The device size counts its own four bytes, so 0 and 4 both give head 12: the extent then lies
  // at 28 and 32, the data size at 36 and the data at 40. The sums are 64-bit, so a huge size
  // cannot wrap past the checks.
  const uint64_t head = 8 + (deviceSize < 4 ? 4 : deviceSize);
  if (head + 28 > b.size()) return;
  const uint32_t width = PresU32(b, head + 16), height = PresU32(b, head + 20), size = PresU32(b, head + 24);
  if (head + 28 + size > b.size()) return;
  presFormat_ = format;
  presData_ = b.substr(head + 28, size);
  if (size_.cx == 0 && size_.cy == 0)
    size_ = SIZE{static_cast<LONG>(width / 10), static_cast<LONG>(height / 10)};
}

bool TOcPart::Draw(TDC& dc, const RECT& r) const {
  const auto* data = reinterpret_cast<const uint8_t*>(presData_.data());
  if (presFormat_ == kPresDib) {
    std::optional<TDib> dib = TDib::FromPacked(data, presData_.size());
    if (!dib) return false;
    dc.StretchDIBits(r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, dib->Width(), dib->Height(),
                     *dib, SRCCOPY);
    return true;
  }
  if (presFormat_ == kPresEnhMetafile || presFormat_ == kPresMetafilePict)
    return kadro::platform::PlayMetafile(dc, std::vector<uint8_t>(data, data + presData_.size()), r);
  return false;
}

void TOcPart::Close() {
  if (document_ == nullptr) return;
  TOcDocument* d = document_;
  // Cleared before the call, because RemovePart may drop the last reference and destroy this part;
  // no member is touched after it.
  document_ = nullptr;
  d->RemovePart(this);
}

TOcDocument::~TOcDocument() { ClearParts(); }

// With the counter at 0 the first name is OcPart.1. A document read from a file needs its counter
// restored through SetPartCounter, or names already in use come up again.
std::string TOcDocument::NewPartName() { return "OcPart." + std::to_string(++partCounter_); }

TOcPart* TOcDocument::MakePart(const std::string& name) {
  parts_.push_back(std::make_shared<TOcPart>(this, name));
  return parts_.back().get();
}

bool TOcDocument::RemovePart(TOcPart* part) {
  auto at = std::find_if(parts_.begin(), parts_.end(), [part](const auto& p) { return p.get() == part; });
  if (at == parts_.end()) return false;
  (*at)->ForgetDocument();
  parts_.erase(at);
  return true;
}

void TOcDocument::ClearParts() {
  // Holders may keep a part longer than the document does, so its pointer back is cleared before
  // the list lets go.
  for (auto& p : parts_) p->ForgetDocument();
  parts_.clear();
}

bool TOcDocument::InsertPart(std::string& message) {
  message = kPartNoInsert;
  return false;
}
