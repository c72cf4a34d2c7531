// The clipboard: data by format, a format being a registered name (or CF_TEXT / CF_UNICODETEXT /
// CF_BITMAP-like standard ones). What the program puts there stays in the process; a display back
// end offers it to other programs under the format's name (text as UTF-8, pictures as PNG) and
// reads what they put there.
#pragma once

#include "platform/core/WinTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;

// The id of a format by name: the same name always gives the same id (from 0xC000 on).
UINT RegisterClipboardFormat(const std::string& name);
// The name of a format: registered names as given, the standard ones as the display knows them.
std::string GetClipboardFormatName(UINT format);
// The format of a display target name (0: none).
UINT ClipboardFormatOfTarget(const std::string& target);

class TClipboard {
 public:
  // Opens the clipboard for a window; Empty clears it and makes this process its owner.
  explicit TClipboard(HWND owner = 0);
  ~TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  bool EmptyClipboard();
  // Text is UTF-8 bytes, pictures PNG bytes, any registered format the caller's bytes.
  bool SetClipboardData(UINT format, const std::string& bytes);
  std::optional<std::string> GetClipboardData(UINT format) const;
  bool IsClipboardFormatAvailable(UINT format) const;
  // The formats there now, in the order they were put.
  std::vector<UINT> Formats() const;

  // The process-wide store (back ends serve requests from it).
  struct Store {
    std::vector<std::pair<UINT, std::string>> items;
    // Whether what is pasted comes from this store or from the system's clipboard. At start it
    // is the system's: what another program copied before or while the program runs is there.
    bool ours = false;
  };
  static Store& Contents();

 private:
  bool changed_ = false;
};
