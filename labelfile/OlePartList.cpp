/*
 * Saves and restores the list of a document's OLE parts as a small little-endian stream. Saving
 * writes the counter, the part count and then each name, letting each part store its own data
 * along the way. Loading reads the same order back and makes and loads a part for each name.
 */
#include "labelfile/OlePartList.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/ole/TOcDocument.h"
#include "platform/ole/TOcStorage.h"

namespace {

constexpr const char* kStreamName = "OcDocument";
constexpr int kMaxNameLength = 32;

bool WriteLE(std::ostream& out, uint64_t value, int bytes) {
  char b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  out.write(b, bytes);
  return static_cast<bool>(out);
}

bool ReadLE(std::istream& in, int bytes, int64_t& value) {
  unsigned char b[8] = {};
  in.read(reinterpret_cast<char*>(b), bytes);
  if (in.gcount() != bytes) return false;
  uint64_t v = 0;
  // The lowest byte comes first, whatever the machine's own byte order.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
  // Sign-extend from the stored width.
  const uint64_t sign = uint64_t{1} << (8 * bytes - 1);
  // For two bytes FF FF, v is 65535 and sign 32768; the exclusive or gives 32767, and taking away
  // 32768 leaves -1.
  value = static_cast<int64_t>((v ^ sign) - sign);
  return true;
}

DWORD StreamMode(const TOcStorage& storage) {
  return (storage.Stat().mode & (STGM_READ | STGM_WRITE | STGM_READWRITE)) | STGM_SHARE_EXCLUSIVE;
}

}  // namespace

bool SaveOlePartList(TOcDocument& document, TOcStorage& storage, bool sameStorage, bool remember) {
  if (document.GetStorage() == nullptr) return true;
  TOcStorage* kept = document.GetStorage();
  if (!sameStorage) {
    // Parts not yet in memory are loaded while the document still has its old storage, before
    // anything is written to the new one.
    for (const auto& part : document.GetParts())
      if (!part->IsLoaded()) part->Load();
  }
  bool ok = false;
  {
    // The stream lives only in this block, so it is closed before the document is given another
    // storage.
    std::unique_ptr<TOcStream> stream = storage.CreateStream(kStreamName, StreamMode(storage));
    if (stream) {
      ok = WriteLE(*stream, static_cast<uint16_t>(document.GetPartCounter()), 2) &&
           WriteLE(*stream, static_cast<uint32_t>(document.GetParts().size()), 4);
      for (const auto& part : document.GetParts()) {
        if (!ok) break;
        const std::string& name = part->GetName();
        // Cut to the length LoadOlePartList accepts; a longer name would make it give up on the
        // whole list.
        const size_t length = std::min<size_t>(name.size(), kMaxNameLength);
        ok = WriteLE(*stream, length, 2);
        if (ok) {
          stream->write(name.data(), static_cast<std::streamsize>(length));
          ok = static_cast<bool>(*stream);
        }
        if (ok) ok = part->Save(storage, sameStorage, remember);
      }
    }
  }
  // If any write failed, the document stays with the storage it had.
  if (!sameStorage) document.SetStorage(ok ? &storage : kept);
  return ok;
}

bool LoadOlePartList(TOcDocument& document) {
  TOcStorage* storage = document.GetStorage();
  if (storage == nullptr) return true;
  std::unique_ptr<TOcStream> stream = storage->OpenStream(kStreamName, STGM_READ | STGM_SHARE_EXCLUSIVE);
  if (!stream) return true;
  int64_t counter = 0, count = 0;
  if (!ReadLE(*stream, 2, counter) || !ReadLE(*stream, 4, count)) return false;
  document.SetPartCounter(static_cast<int>(counter));
  // The old parts go only once both header fields have been read. A failure further on leaves the
  // parts made up to then.
  document.ClearParts();
  for (int64_t i = 0; i < count; ++i) {
    int64_t length = 0;
    if (!ReadLE(*stream, 2, length)) return false;
    if (length < 0 || length > kMaxNameLength) return false;
    std::string name(static_cast<size_t>(length), '\0');
    stream->read(name.data(), length);
    if (stream->gcount() != length) return false;
    // Read now, so that the part's presentation can be drawn and its size is known; a damaged
    // part is kept by name and drawn as a placeholder.
    document.MakePart(name)->Load();
  }
  return true;
}
