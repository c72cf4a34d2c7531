#include "printer/ObjectDriverRecords.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"

namespace ObjectRecords {

namespace {

// Writes fields into a record of fixed size, each after checking that its value fits; the
// first field that does not fit is remembered and the record is then not built.
class FieldWriter {
 public:
  explicit FieldWriter(size_t size) : bytes_(size, 0) {}

  void U16(size_t at, long long v, const char* field) {
    if (Fits(v, 0, 0xFFFF, field)) kadro::platform::PutU16(bytes_, at, static_cast<uint16_t>(v));
  }
  void I16(size_t at, long long v, const char* field) {
    if (Fits(v, -32768, 32767, field)) kadro::platform::PutI16(bytes_, at, static_cast<int16_t>(v));
  }
  void U32(size_t at, long long v, const char* field) {
    if (Fits(v, 0, 0xFFFFFFFFLL, field)) kadro::platform::PutU32(bytes_, at, static_cast<uint32_t>(v));
  }
  void Bytes(size_t at, std::span<const uint8_t> data) {
    if (!data.empty()) std::memcpy(bytes_.data() + at, data.data(), data.size());
  }
  Record Done() { return failed_ ? Record(error_) : Record(std::move(bytes_)); }

 private:
  bool Fits(long long v, long long lo, long long hi, const char* field) {
    if (v >= lo && v <= hi) return true;
    if (!failed_) error_ = RecordError{field, v};
    failed_ = true;
    return false;
  }
  std::vector<uint8_t> bytes_;
  RecordError error_;
  bool failed_ = false;
};

// A record whose size depends on data the caller hands in; too large for any memory it can
// have, it is an error like a field that does not fit.
std::optional<FieldWriter> SizedWriter(size_t size, size_t most, Record* refused) {
  if (size > most) {
    *refused = Record(RecordError{"record size", static_cast<long long>(size)});
    return std::nullopt;
  }
  try {
    return FieldWriter(size);
  } catch (const std::bad_alloc&) {
    *refused = Record(RecordError{"memory", static_cast<long long>(size)});
    return std::nullopt;
  }
}

}  // namespace

uint16_t AnnouncementSizeWord(int driverVersion) {
  if (driverVersion < 2) return 18;
  if (driverVersion == 2) return 28;
  return static_cast<uint16_t>(AnnouncementSize);
}

Record BuildAnnouncement(const Announcement& a) {
  // Always 110 bytes: the size word tells an older driver how much of it to read.
  FieldWriter w(AnnouncementSize);
  w.U16(0, AnnouncementSizeWord(a.DriverVersion), "size");
  w.U16(2, a.KindWord, "kind word");
  w.U16(4, a.ObjectNumber, "object number");
  // A printer-side variable number, or -1 for an object whose variable the printer must not keep.
  w.I16(6, a.VariableNumber, "variable number");
  w.I16(8, a.Rect.left, "left");
  w.I16(10, a.Rect.top, "top");
  w.I16(12, a.Rect.right, "right");
  w.I16(14, a.Rect.bottom, "bottom");
  w.U16(16, a.ObjectKind, "object kind");
  w.U16(18, a.VariableMarker, "variable marker");
  w.U32(20, a.Colour, "colour");
  w.I16(24, a.SideValue1, "printer-side value 1");
  w.I16(26, a.SideValue2, "printer-side value 2");
  // 28 to 35: the band the driver answers.
  for (size_t i = 0; i < 3; ++i) w.I16(36 + 2 * i, a.Clock[i], "clock value");
  w.I16(42, a.StoreId, "storage identifier");
  w.I16(44, a.Plane, "colour plane");
  for (size_t i = 0; i < 3; ++i) w.I16(46 + 2 * i, a.Rfid[i], "RFID binding value");
  w.U32(52, a.RfidReference, "RFID binding reference");
  return w.Done();
}

RECT AnnouncementBand(std::span<const uint8_t> answered) {
  using kadro::platform::GetI16;
  return RECT{GetI16(answered, 28), GetI16(answered, 30), GetI16(answered, 32), GetI16(answered, 34)};
}

Record BuildBitmap(long width, long height, long bytesPerRow, int format, std::span<const uint8_t> data) {
  Record refused;
  // A record without data (a probe, a repeat) still has one byte after its header: the size
  // word counts 15.
  auto w = SizedWriter(BitmapHeaderSize + std::max<size_t>(data.size(), 1), DriverCommand::MaxRecordPayload, &refused);
  if (!w) return refused;
  // The size word says 15 although the header is 14 bytes: the driver counts it so.
  w->U16(0, 15, "size");
  w->U16(2, width, "width");
  w->U16(4, height, "height");
  w->U16(6, bytesPerRow, "bytes per row");
  w->U16(8, format, "format");
  w->U32(10, static_cast<long long>(data.size()), "data length");
  w->Bytes(BitmapHeaderSize, data);
  return w->Done();
}

size_t PrinterTextHeader(int driverVersion) {
  if (driverVersion >= 9) return 112;
  if (driverVersion >= 5) return 46;
  return 30;
}

Record BuildPrinterText(const PrinterText& t) {
  const size_t header = PrinterTextHeader(t.DriverVersion);
  Record refused;
  auto w = SizedWriter(header + t.Text.size(), DriverCommand::MaxPayload, &refused);
  if (!w) return refused;
  const size_t faceRoom = header == 30 ? 16 : 32;
  const size_t faceLength = std::min(::strnlen(t.Face.c_str(), t.Face.size()), faceRoom);
  const auto* face = reinterpret_cast<const uint8_t*>(t.Face.data());
  w->Bytes(2, std::span<const uint8_t>(face, faceLength));
  const size_t fields = header == 30 ? 18 : 34;
  w->U16(0, header == 112 ? 113 : header == 46 ? 47 : 31, "size");
  w->U16(fields, t.Width, "font width");
  w->I16(fields + 2, t.Height, "font height");
  if (header != 30) w->U16(fields + 4, t.Spacing, "character spacing");
  w->U16(fields + 6, t.Rotation, "rotation");
  if (header != 30) w->U16(fields + 8, t.Styles, "style flags");
  if (header == 112) {
    w->U16(44, t.ScaleFactor, "scale factor");
    w->U16(46, t.LineCount, "line count");
  }
  w->U16(header - 2, static_cast<long long>(t.Text.size()), "text length");
  w->Bytes(header, t.Text);
  return w->Done();
}

Record BuildBox(long widthX, long widthY, uint32_t lineStyle, long radius, uint32_t fillStyle) {
  FieldWriter w(16);
  w.U16(0, 16, "size");
  w.I16(2, widthX, "horizontal line width");
  w.I16(4, widthY, "vertical line width");
  w.U32(6, lineStyle, "line style");
  w.I16(10, radius, "corner radius");
  w.U32(12, fillStyle, "fill style");
  return w.Done();
}

Record BuildLine(long width, uint32_t lineStyle) {
  FieldWriter w(18);
  w.U16(0, 18, "size");
  w.I16(2, width, "line width");
  w.U32(4, lineStyle, "line style");
  return w.Done();
}

Record BuildEllipse(long outline, uint32_t lineStyle, uint32_t fillStyle) {
  FieldWriter w(20);
  w.U16(0, 20, "size");
  w.I16(2, outline, "outline width");
  w.U32(4, lineStyle, "line style");
  w.U32(8, fillStyle, "fill style");
  return w.Done();
}

Record BuildInverseBox(bool variant) {
  FieldWriter w(12);
  w.U16(0, 12, "size");
  w.U16(2, variant ? 1 : 0, "variant");
  return w.Done();
}

Record BuildBarcode(std::span<const uint8_t> engineBlock) {
  if (engineBlock.empty()) return Record(RecordError{"barcode data", 0});
  Record refused;
  auto w = SizedWriter(engineBlock.size(), DriverCommand::MaxPayload, &refused);
  if (!w) return refused;
  w->Bytes(0, engineBlock);
  return w->Done();
}

Record BuildMemoryGraphic(const MemoryGraphic& g) {
  FieldWriter w(16);
  w.U16(0, 16, "size");
  w.U16(2, g.CardValue1, "memory-card value 1");
  w.U16(4, g.CardValue2, "memory-card value 2");
  w.U16(6, g.Rotation, "rotation");
  w.I16(8, g.MirrorX ? 1 : 0, "horizontal mirror");
  w.I16(10, g.MirrorY ? 1 : 0, "vertical mirror");
  w.U16(12, g.FactorX, "horizontal size factor");
  w.U16(14, g.FactorY, "vertical size factor");
  return w.Done();
}

Factors ChooseMemoryGraphicFactors(std::span<const int> widthSteps, std::span<const int> heightSteps, SIZE unit,
                                   SIZE object, bool proportional) {
  // Widened before multiplying: a step times a unit of 16-bit dots may pass 32 bits.
  const auto position = [](std::span<const int> steps, long long unitSize, long long objectSize) {
    size_t at = 0;
    while (at + 1 < steps.size() && steps[at + 1] * unitSize < objectSize) ++at;
    return at;
  };
  size_t x = position(widthSteps, unit.cx, object.cx);
  size_t y = position(heightSteps, unit.cy, object.cy);
  if (proportional) x = y = std::min(x, y);
  Factors f;
  if (!widthSteps.empty()) f.X = widthSteps[std::min(x, widthSteps.size() - 1)];
  if (!heightSteps.empty()) f.Y = heightSteps[std::min(y, heightSteps.size() - 1)];
  return f;
}

}  // namespace ObjectRecords
