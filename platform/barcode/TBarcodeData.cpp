/*
 * Stores a barcode description as a flat run of little-endian fields and reads it back. Save and
 * Load pass the fields through a Writer and a Reader, which work on any TBarcodeIO and remember
 * the first failure, so the result is checked once at the end. The record holds no field names or
 * tags: both methods must name the same fields in the same order and get the same newForm.
 */
#include "platform/barcode/TBarcodeData.h"

#include <cstring>

bool TBarcodeMemIO::Read(void* buffer, size_t n) {
  // pos_ never passes the end, so the subtraction cannot wrap, as pos_ + n could. A read that does
  // not fit takes nothing and leaves the position alone.
  if (n > bytes_.size() - pos_) return false;
  if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

// Appends at the end wherever reading stands; pos_ does not move.
bool TBarcodeMemIO::Write(const void* buffer, size_t n) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), p, p + n);
  return true;
}

namespace {

// Every field goes little-endian, one by one, whatever the machine's own order.
class Writer {
 public:
  explicit Writer(TBarcodeIO& io) : io_(io) {}
  void U32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    // Once a write has failed, the && keeps later ones from reaching the stream.
    ok_ = ok_ && io_.Write(b, 4);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U8(uint8_t v) { ok_ = ok_ && io_.Write(&v, 1); }
  void Str(const std::string& s) {
    // The byte count goes first, without a closing zero: "QR" becomes 02 00 00 00 51 52.
    U32(static_cast<uint32_t>(s.size()));
    ok_ = ok_ && io_.Write(s.data(), s.size());
  }
  bool Ok() const { return ok_; }

 private:
  TBarcodeIO& io_;
  bool ok_ = true;
};

class Reader {
 public:
  explicit Reader(TBarcodeIO& io) : io_(io) {}
  uint32_t U32() {
    uint8_t b[4] = {};
    // After a failure every read gives 0 without touching the stream, so callers may read on and
    // ask Ok() later.
    if (!(ok_ = ok_ && io_.Read(b, 4))) return 0;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint8_t U8() {
    uint8_t v = 0;
    ok_ = ok_ && io_.Read(&v, 1);
    return ok_ ? v : 0;
  }
  bool Bool() { return U8() != 0; }
  // Strings of the description are short texts; a longer length marks a damaged record.
  std::string Str(uint32_t limit = 4096) {
    uint32_t n = U32();
    // Checked before the string is made, so a damaged length cannot ask for gigabytes of memory.
    if (!ok_ || n > limit) {
      ok_ = false;
      return {};
    }
    std::string s(n, '\0');
    ok_ = ok_ && io_.Read(s.data(), n);
    return ok_ ? s : std::string();
  }
  bool Ok() const { return ok_; }

 private:
  TBarcodeIO& io_;
  bool ok_ = true;
};

constexpr uint32_t kRecordVersion = 1;

}  // namespace

bool TBarcodeData::Save(TBarcodeIO& io, bool newForm) const {
  Writer w(io);
  w.U32(kRecordVersion);
  w.I32(Type);
  w.Str(TypeName);
  w.U8(Rotation);
  w.U8(ResizeFlags);
  w.U8(RotateFlags);
  w.U8(MultiLine);
  w.U8(FixedLength);
  w.U8(PrinterValue);
  w.I32(Length);
  w.I32(TextPosition);
  w.Str(TextFont.Face);
  w.I32(TextFont.Height);
  w.I32(TextFont.Weight);
  w.U8(TextFont.Italic);
  w.U32(Color);
  w.I32(FormatID);
  w.U8(ForcePicture);
  if (newForm) {
    w.U8(QuietZone);
    w.U8(IncludeCD);
    w.U8(AutoCD);
    w.Str(ContentsMask);
    w.U8(SeparateText);
    w.U8(VariableData);
  }
  return w.Ok();
}

bool TBarcodeData::Load(TBarcodeIO& io, bool newForm) {
  Reader r(io);
  uint32_t version = r.U32();
  if (!r.Ok() || version == 0) return false;
  // Reading goes into a copy, so a failed Load leaves this object as it was, though the stream has
  // moved on. Members outside the record, such as ModuleWidth, keep their present values, as do
  // the newForm fields when newForm is false.
  TBarcodeData d = *this;
  d.Type = r.I32();
  d.TypeName = r.Str(255);
  // Keeps the quarter turns within 0 to 3: a stored 5 becomes 1.
  d.Rotation = r.U8() & 3;
  d.ResizeFlags = r.U8();
  d.RotateFlags = r.U8();
  d.MultiLine = r.Bool();
  d.FixedLength = r.Bool();
  d.PrinterValue = r.Bool();
  d.Length = r.I32();
  d.TextPosition = r.I32();
  d.TextFont.Face = r.Str(255);
  d.TextFont.Height = r.I32();
  d.TextFont.Weight = r.I32();
  d.TextFont.Italic = r.Bool();
  d.Color = r.U32();
  d.FormatID = r.I32();
  d.ForcePicture = r.Bool();
  if (newForm) {
    d.QuietZone = r.Bool();
    d.IncludeCD = r.Bool();
    d.AutoCD = r.Bool();
    d.ContentsMask = r.Str(255);
    d.SeparateText = r.Bool();
    d.VariableData = r.Bool();
  }
  if (!r.Ok() || d.Length < 0) return false;
  *this = std::move(d);
  return true;
}

void TBarcodeData::FreeInternalStructure() {
  // clear() alone would keep the memory; shrink_to_fit asks for it back. DeviceDpi and the
  // settings stay.
  DriverPayload.clear();
  DriverPayload.shrink_to_fit();
  SymbolWidth = SymbolHeight = WidthModules = HeightModules = 0;
}
