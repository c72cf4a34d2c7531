/*
 * Keeps measured character widths per font in a ring that owns its entries, so a pointer from Find
 * lasts only until that entry is overwritten or Clear runs.
 */
#include "services/TFontCache.h"

#include <cstring>

TFontCache FontCache;

TFCInfo::TFCInfo(const char* deviceName) : DeviceName(deviceName ? deviceName : ""), block_(new ABC[256]()) {
  Widths = block_.get();
  for (int c = 32; c < 256; ++c) Widths[c].abcB = Unmeasured;
}

TFCInfo::~TFCInfo() = default;

void TFCInfo::Fill(int code, const ABC& measured) {
  // The unmeasured mark needs its own test, as 9999 would beat any real width. Measuring B as 7,
  // 9, then 8 leaves 9.
  if (code < 0 || code > 255) return;
  ABC& stored = Widths[code];
  if (stored.abcB == Unmeasured || stored.abcB < measured.abcB) stored = measured;
}

void TFontCache::Add(TFCInfo* entry) {
  if (!entry) return;
  if (count_ == Slots) delete slots_[size_t(position_)];
  else ++count_;
  slots_[size_t(position_)] = entry;
  position_ = (position_ + 1) % Slots;
}

TFCInfo* TFontCache::Find(const char* deviceName, const char* faceName, const int32_t size[2], int charSet, bool bold,
                          bool italic) const {
  const std::string device = deviceName ? deviceName : "";
  const char* face = faceName ? faceName : "";
  // The ring fills from slot 0, so the used slots are 0 to count_ - 1.
  for (int i = 0; i < count_; ++i) {
    TFCInfo* e = slots_[size_t(i)];
    if (e->DeviceName != device || std::strncmp(e->FaceName, face, sizeof e->FaceName) != 0) continue;
    if (e->Size[0] != size[0] || e->Size[1] != size[1]) continue;
    if (e->CharSet != charSet || (e->Bold != 0) != bold || (e->Italic != 0) != italic) continue;
    return e;
  }
  return nullptr;
}

void TFontCache::Clear() {
  // Newest first: the slot before the write position, going backwards over the used slots.
  for (int k = 0; k < count_; ++k) {
    // Adding Slots keeps the index positive: with position_ 0 and k 0, -1 becomes 31.
    const int slot = ((position_ - 1 - k) % Slots + Slots) % Slots;
    delete slots_[size_t(slot)];
    slots_[size_t(slot)] = nullptr;
  }
  count_ = 0;
  position_ = 0;
}
