/*
 * Restores a label document's OLE parts from the root storage of its file and saves them again.
 * LoadOlePartList reads names from the list stream, makes a part for each and has it copy its own
 * sub-storage; SaveOlePartList writes the list and saves each part's tree as it goes. The name
 * ties the two together, being both the list entry and the name of the sub-storage. Draw uses the
 * picture taken from the tree at load time, so later changes to Contents do not reach it.
 */
#include "platform/ole/TOcPart.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/gdi/TMetaPlayer.h"
#include "platform/ole/TOcStorage.h"

namespace {

constexpr DWORD kPartRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kPartWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
// The presentation stream a server leaves in its part's storage.
const char* const kPartPresStream = "\x02OlePres000";
const char* const kPartNoServer = "This object's program is not available here: it can be shown and printed, not edited.";
const char* const kPartNoInsert = "No program for new objects is available here.";

// Unformatted iterators, so white space and zero bytes come through as they are.
std::string PartStreamBytes(TOcStream& s) {
  return std::string(std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>());
}

void PartCopyIn(TOcStorage& storage, TOcElementCopy& into) {
  for (const STATSTG& e : storage.EnumElements()) {
    TOcElementCopy child;
    child.Name = e.name;
    if (e.type == STGTY_STORAGE) {
      child.IsStorage = true;
      if (auto sub = storage.OpenStorage(e.name, kPartRead)) PartCopyIn(*sub, child);
    } else if (auto s = storage.OpenStream(e.name, kPartRead)) {
      child.Bytes = PartStreamBytes(*s);
    }
    into.Children.push_back(std::move(child));
  }
}

// Recreates the elements in the order they were read; STGM_CREATE lets each one replace an element
// of the same name.
bool PartCopyOut(TOcStorage& storage, const TOcElementCopy& from) {
  for (const TOcElementCopy& e : from.Children) {
    if (e.IsStorage) {
      auto sub = storage.CreateStorage(e.Name, kPartWrite);
      if (!sub || !PartCopyOut(*sub, e)) return false;
    } else {
      auto s = storage.CreateStream(e.Name, kPartWrite);
      if (!s) return false;
      s->write(e.Bytes.data(), static_cast<std::streamsize>(e.Bytes.size()));
      // Without the flush a failed write could still sit in the buffer when the state is tested.
      s->flush();
      if (!*s) return false;
    }
  }
  return true;
}

// Does no bounds check of its own: ReadPresentation compares the length before each group of
// reads.
uint32_t PresU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TOcPart::TOcPart(TOcDocument* document, const std::string& name) : document_(document), name_(name) {
  Contents.Name = name;
  Contents.IsStorage = true;
}

bool TOcPart::Activate(std::string& message) {
  message = kPartNoServer;
  return false;
}

bool TOcPart::Load(TOcStorage& root) {
  auto sub = root.OpenStorage(name_, kPartRead);
  // Tested before the tree is cleared, so a missing sub-storage leaves the earlier contents and
  // picture as they were.
  if (!sub) return false;
  Contents.Children.clear();
  PartCopyIn(*sub, Contents);
  loaded_ = true;
  // Searches the copied tree, so it has to follow PartCopyIn.
  ReadPresentation();
  return true;
}

bool TOcPart::Save(TOcStorage& root) const {
  auto sub = root.CreateStorage(name_, kPartWrite);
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
  // Twelve bytes cover the mark, the format number and the device size. Data that does not start
  // with -1 carries no numbered format and is not drawn.
  if (b.size() < 12 || PresU32(b, 0) != 0xFFFFFFFFu) return;
  const uint32_t format = PresU32(b, 4);
  const uint64_t deviceSize = PresU32(b, 8);
  // A device size of 20, its own field included, puts head at 28: the extent follows at 44 and 48,
  // the data size at 52 and the data at 56. A size under 4 counts as 4, the field itself.
  const uint64_t head = 8 + (deviceSize < 4 ? 4 : deviceSize);
  if (head + 28 > b.size()) return;
  const uint32_t width = PresU32(b, head + 16), height = PresU32(b, head + 20), size = PresU32(b, head + 24);
  if (head + 28 + size > b.size()) return;
  presFormat_ = format;
  presData_ = b.substr(head + 28, size);
  // Only a part without a size takes the stored extent, so one set earlier wins. An extent of 2540
  // (25.4 mm) becomes 254 part units.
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
  // The player gets the bare data, so the flag passes on which of the two metafile kinds it is.
  if (presFormat_ == kPresEnhMetafile || presFormat_ == kPresMetafilePict)
    return PlayPresentationMetafile(dc, data, presData_.size(), presFormat_ == kPresEnhMetafile, r);
  return false;
}

void TOcPart::Close() {
  if (document_ == nullptr) return;
  TOcDocument* d = document_;
  // Remove may release the last reference to this part, so the document is kept in a local and no
  // member is used afterwards.
  document_ = nullptr;
  d->Remove(this);
}

TOcDocument::~TOcDocument() {
  for (auto& p : parts_) p->ForgetDocument();
}

// The pointer stays good while the list or another holder keeps the part; growth of the vector
// moves the shared pointers, not the parts.
TOcPart* TOcDocument::AddPart(const std::string& name) {
  parts_.push_back(std::make_shared<TOcPart>(this, name));
  return parts_.back().get();
}

bool TOcDocument::Remove(TOcPart* part) {
  auto at = std::find_if(parts_.begin(), parts_.end(), [part](const auto& p) { return p.get() == part; });
  if (at == parts_.end()) return false;
  (*at)->ForgetDocument();
  // From here `part` may dangle, unless someone else holds it.
  parts_.erase(at);
  return true;
}

bool TOcDocument::InsertPart(std::string& message) {
  message = kPartNoInsert;
  return false;
}

bool TOcDocument::LoadOlePartList(TOcStorage& root) {
  auto s = root.OpenStream(kListStream, kPartRead);
  // Without a list stream the parts and the counter already in memory stay untouched.
  if (!s) return true;
  int16_t counter = 0;
  int32_t count = 0;
  if (!s->read(reinterpret_cast<char*>(&counter), 2) || !s->read(reinterpret_cast<char*>(&count), 4)) return false;
  PartCounter = counter;
  for (auto& p : parts_) p->ForgetDocument();
  parts_.clear();
  for (int32_t i = 0; i < count; ++i) {
    int16_t length = 0;
    if (!s->read(reinterpret_cast<char*>(&length), 2)) return false;
    // Checked before the length sizes a buffer. On a failure here the parts read so far stay in
    // the list.
    if (length < 0 || length > 32) return false;
    std::string name(static_cast<size_t>(length), '\0');
    if (length > 0 && !s->read(name.data(), length)) return false;
    TOcPart* part = AddPart(name);
    // The result is not used: a part whose sub-storage is missing stays listed, and IsLoaded tells
    // it apart.
    part->Load(root);
  }
  return true;
}

bool TOcDocument::SaveOlePartList(TOcStorage& root) const {
  auto s = root.CreateStream(kListStream, kPartWrite);
  if (!s) return false;
  const auto counter = static_cast<int16_t>(PartCounter);
  const auto count = static_cast<int32_t>(parts_.size());
  // The layout LoadOlePartList expects, in the host's byte order: a 6-byte head, then 2 bytes of
  // length and the name for each part. Two parts named OcPart.1 and OcPart.2 make 6 + 10 + 10 = 26
  // bytes.
  s->write(reinterpret_cast<const char*>(&counter), 2);
  s->write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& p : parts_) {
    const auto length = static_cast<int16_t>(std::min<size_t>(p->GetName().size(), 32));
    s->write(reinterpret_cast<const char*>(&length), 2);
    s->write(p->GetName().data(), length);
    if (!*s || !p->Save(root)) return false;
  }
  s->flush();
  return static_cast<bool>(*s);
}
