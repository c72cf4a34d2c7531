/*
 * Reads the title, description, author and preview picture of a label or stock file without
 * loading the label itself. Label files are compound storages with the texts and the preview in
 * separate streams; stock files are plain files with everything in one. Both go through the same
 * header and text readers, and the header's version decides whether a stock file has a preview.
 */
#include "labelfile/TKadroLoader.h"

#include "services/TIO.h"
#include "platform/framework/TXOwl.h"
#include "platform/ole/OleTypes.h"
#include "platform/ole/TOcStorage.h"
#include "services/ErrorReport.h"

#include <fstream>
#include <memory>

namespace {

constexpr const char* kLoaderMagic = "KadroPowr";
constexpr int kTextCapacity = 255;
constexpr int kStockPreviewVersion = 20;
constexpr unsigned kLoaderFileUnavailable = 1017;

std::string ReadLoaderText(TIO& io, int capacity) {
  std::string buffer(static_cast<size_t>(capacity), '\0');
  io.ReadText(buffer.data(), capacity);
  // Keeps what stands before the first zero byte, or the whole buffer if there is none.
  buffer.resize(buffer.find('\0') == std::string::npos ? buffer.size() : buffer.find('\0'));
  return buffer;
}

// Magic and version; a stream without the magic is read again from its first byte as version 0.
int ReadLoaderHeader(TIO& io) {
  bool hasMagic = false;
  try {
    // Ten bytes hold the nine characters of the magic and its closing zero.
    hasMagic = ReadLoaderText(io, 10) == kLoaderMagic;
  } catch (const TXIO&) {
    hasMagic = false;
  }
  if (!hasMagic) {
    io.ResetCurrentStream();
    io.Rewind();
    return 0;
  }
  int version = 0;
  io.ReadInt(version);
  return version;
}

template <class Loader>
void ReadLoaderTexts(TIO& io, Loader& loader) {
  loader.Title = ReadLoaderText(io, kTextCapacity);
  loader.Description = ReadLoaderText(io, kTextCapacity);
  loader.Author = ReadLoaderText(io, kTextCapacity);
}

}  // namespace

// The stream must be the one attached to io: the count is read through io, the remaining length is
// measured on the stream itself.
std::optional<TDib> ReadPreviewBlock(TIO& io, std::istream& stream) {
  unsigned long count = 0;
  io.ReadULong(count);
  if (count == 0) return std::nullopt;
  // The stored block carries a length header of its own: at least the count must still follow.
  const std::streampos here = stream.tellg();
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  stream.seekg(here);
  // Checked before the block is read, so that a damaged count cannot ask for more than the file
  // holds. A negative position means that tellg failed.
  if (here < 0 || end < here || count > PreviewByteCap || count > static_cast<unsigned long>(end - here))
    return std::nullopt;
  std::string bytes;
  io.ReadBlock(bytes);
  if (bytes.size() != count) return std::nullopt;
  return TDib::FromPacked(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool TKadroLoader::Open(int, const std::string& path) {
  const std::string file = path.empty() ? GetDocPath() : path;
  std::unique_ptr<TOcStorage> storage = TOcStorage::Open(file, STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED);
  if (!storage) return false;
  bool result = false;
  if (std::unique_ptr<TOcStream> contents = storage->OpenStream("Contents", STGM_READ | STGM_SHARE_EXCLUSIVE)) {
    TIO io;
    io.AttachInStream(0, contents.get());
    try {
      ReadLoaderHeader(io);
      ReadLoaderTexts(io, *this);
      result = true;
    } catch (const TXOwl&) {
      result = false;
    }
    // Detached before the stream is destroyed at the end of the block, since io was given only a
    // bare pointer to it.
    io.AttachInStream(0, nullptr);
  }
  if (!result) return false;
  // A file without this stream still opens, just without a picture. A preview that throws while
  // being read makes the result false, though the texts are already filled in.
  if (std::unique_ptr<TOcStream> preview = storage->OpenStream("KADRO Preview", STGM_READ | STGM_SHARE_EXCLUSIVE)) {
    TIO io;
    io.AttachInStream(0, preview.get());
    try {
      Preview = ReadPreviewBlock(io, *preview);
    } catch (const TXOwl&) {
      Preview.reset();
      result = false;
    }
    io.AttachInStream(0, nullptr);
  }
  return result;
}

bool TStockLoader::Open(int, const std::string& path) {
  std::ifstream in(path.empty() ? GetDocPath() : path, std::ios::binary);
  // A missing file throws here, whereas TKadroLoader::Open returns false for a storage it cannot
  // open.
  if (!in) throw TXOwl(kLoaderFileUnavailable);
  TIO io;
  io.AttachInStream(0, &in);
  bool result = false;
  try {
    // The preview stands between the header and the texts, so it has to be read first. A file
    // without the magic counts as version 0 and goes straight to the texts.
    if (ReadLoaderHeader(io) > kStockPreviewVersion) Preview = ReadPreviewBlock(io, in);
    ReadLoaderTexts(io, *this);
    result = true;
  } catch (const TXOwl& e) {
    ReportError(nullptr, e.ResId() != 0 ? static_cast<int>(e.ResId()) : -2);
    result = false;
  }
  io.AttachInStream(0, nullptr);
  return result;
}
