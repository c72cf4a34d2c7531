// The font metrics cache: character widths measured on a printer, kept per printer, face, size,
// character set and style in a ring of at most 32 fonts, because measuring on a printer device is
// slow. The text layout looks an entry up before it measures and adds one when none fits.
#pragma once

#include "platform/gdi/WinGdi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// One cached font.
struct TFCInfo {
  // B of a printable code that was not measured yet.
  static constexpr UINT Unmeasured = 9999;

  explicit TFCInfo(const char* deviceName);
  ~TFCInfo();
  TFCInfo(const TFCInfo&) = delete;
  TFCInfo& operator=(const TFCInfo&) = delete;

  std::string DeviceName;
  char FaceName[32] = {};  // the caller copies the face name in
  int32_t Size[2] = {0, 0};  // the text object's size pair
  int CharSet = 0;
  BYTE Bold = 0;
  BYTE Italic = 0;
  BYTE Filled = 0;
  BYTE Spare = 0;
  // A, B, C widths of the codes 0 to 255: 0, 0, 0 below 32; A 0, B 9999, C 0 from 32 on.
  ABC* Widths = nullptr;

  // Takes a measured triple when the stored B is unmeasured or smaller, so that the table keeps
  // the widest measurement of each character.
  void Fill(int code, const ABC& measured);

 private:
  std::unique_ptr<ABC[]> block_;
};

class TFontCache {
 public:
  static constexpr int Slots = 32;

  TFontCache() = default;
  ~TFontCache() { Clear(); }
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;

  // Stores an entry and takes it over; when all 32 slots are used the oldest entry goes.
  void Add(TFCInfo* entry);
  void Add(std::unique_ptr<TFCInfo> entry) { Add(entry.release()); }
  // The first entry, in slot order, whose device and face names are exactly equal (letter case
  // counts) and whose size pair, character set, bold and italic are equal; null when none.
  TFCInfo* Find(const char* deviceName, const char* faceName, const int32_t size[2], int charSet, bool bold, bool italic) const;
  // Deletes the entries from the newest to the oldest; count and position become 0.
  void Clear();

  int Count() const { return count_; }
  int Position() const { return position_; }
  TFCInfo* Slot(int index) const { return index >= 0 && index < Slots ? slots_[size_t(index)] : nullptr; }

 private:
  std::array<TFCInfo*, Slots> slots_{};
  int count_ = 0;
  int position_ = 0;
};

// The process-wide cache of the text layout.
extern TFontCache FontCache;
