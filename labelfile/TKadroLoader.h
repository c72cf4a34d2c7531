// Light-weight readers of what the open dialog's preview shows of a file, without building a
// label: the preview picture and the title, description and author. TKadroLoader reads a label
// file (the compound file, read-only), TStockLoader a stock file (its one stream).
//
// The picture's byte count comes from the file: it is checked against the bytes left in the
// stream and against PreviewByteCap before anything is read, and the picture's header against
// the count, so a damaged or hostile file gives no preview rather than a large allocation.
#pragma once

#include "platform/framework/TDocManager.h"
#include "platform/gdi/TDib.h"

#include <istream>
#include <optional>
#include <string>

class TIO;

inline constexpr unsigned long PreviewByteCap = 64ul * 1024 * 1024;

// The preview block at the stream's position: a byte count and that many bytes of a packed DIB.
// Nothing (and the stream's position past the block when it was sound) for a count of 0, a count
// beyond the stream or the cap, or bytes that are no DIB. Throws the stream's error on a short
// or malformed block.
std::optional<TDib> ReadPreviewBlock(TIO& io, std::istream& stream);

class TKadroLoader : public TDocument {
 public:
  // Reads the texts from the default stream and the picture from "KADRO Preview"; the mode is
  // not used (the file is opened read-only).
  bool Open(int mode, const std::string& path = std::string()) override;

  std::optional<TDib> Preview;
  std::string Title, Description, Author;
};

class TStockLoader : public TDocument {
 public:
  // Reads magic, version, the preview block of versions above 20 and the texts; a file that
  // does not open raises message 1017, a failed read is reported by its message id.
  bool Open(int mode, const std::string& path = std::string()) override;

  std::optional<TDib> Preview;
  std::string Title, Description, Author;
};
