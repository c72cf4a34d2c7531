// A printer's DEVMODE as the byte blob that drivers and programs exchange: the public part with
// the layout Windows gives it (the narrow-text form, 156 bytes when complete), followed by
// dmDriverExtra bytes that belong to the printer's driver.
//
// Nothing here trusts the numbers inside the blob: every read or write goes through a checked
// offset, so a DEVMODE from a file, the registry or a driver that lies about its sizes can be
// read without running off its end and is never written outside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Field offsets of the public part.
namespace DevModeOffset {
inline constexpr size_t DeviceName = 0;  // 32 bytes, NUL-terminated
inline constexpr size_t SpecVersion = 32;
inline constexpr size_t DriverVersion = 34;
inline constexpr size_t Size = 36;
inline constexpr size_t DriverExtra = 38;
inline constexpr size_t Fields = 40;
inline constexpr size_t Orientation = 44;
inline constexpr size_t PaperSize = 46;
inline constexpr size_t PaperLength = 48;  // 0.1 mm
inline constexpr size_t PaperWidth = 50;   // 0.1 mm
inline constexpr size_t Scale = 52;
inline constexpr size_t Copies = 54;
inline constexpr size_t DefaultSource = 56;
inline constexpr size_t PrintQuality = 58;
inline constexpr size_t Color = 60;
inline constexpr size_t Duplex = 62;
inline constexpr size_t YResolution = 64;
inline constexpr size_t TTOption = 66;
inline constexpr size_t Collate = 68;
inline constexpr size_t FormName = 70;  // 32 bytes
inline constexpr size_t LogPixels = 102;
inline constexpr size_t BitsPerPel = 104;
inline constexpr size_t PelsWidth = 108;
inline constexpr size_t PelsHeight = 112;
inline constexpr size_t Nup = 116;
inline constexpr size_t DisplayFrequency = 120;
inline constexpr size_t ICMMethod = 124;
inline constexpr size_t ICMIntent = 128;
inline constexpr size_t MediaType = 132;
inline constexpr size_t DitherType = 136;
inline constexpr size_t Reserved1 = 140;
inline constexpr size_t Reserved2 = 144;
inline constexpr size_t PanningWidth = 148;
inline constexpr size_t PanningHeight = 152;
inline constexpr size_t PublicSize = 156;
}  // namespace DevModeOffset

inline constexpr uint16_t DM_SPECVERSION = 0x0401;
inline constexpr size_t CCHDEVICENAME = 32;
inline constexpr size_t CCHFORMNAME = 32;

// dmFields bits.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr uint32_t DM_SCALE = 0x00000010;
inline constexpr uint32_t DM_COPIES = 0x00000100;
inline constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr uint32_t DM_COLOR = 0x00000800;
inline constexpr uint32_t DM_DUPLEX = 0x00001000;
inline constexpr uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr uint32_t DM_TTOPTION = 0x00004000;
inline constexpr uint32_t DM_COLLATE = 0x00008000;
inline constexpr uint32_t DM_FORMNAME = 0x00010000;
inline constexpr uint32_t DM_MEDIATYPE = 0x02000000;

inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr int16_t DMPAPER_USER = 256;
inline constexpr int16_t DMCOLOR_MONOCHROME = 1;
inline constexpr int16_t DMCOLOR_COLOR = 2;

class DEVMODE {
 public:
  // An empty DEVMODE (no bytes): every read fails, IsValid() is false.
  DEVMODE() = default;
  // A complete public part with the given private area (zeroed), dmSize 156.
  static DEVMODE Make(const std::string& deviceName, uint16_t driverExtra);
  // Takes bytes as they were stored or handed over. Whether they make a usable DEVMODE is told by
  // IsValid(); the bytes are kept either way.
  static DEVMODE FromBytes(std::vector<uint8_t> bytes);

  // dmSize and dmDriverExtra are plausible and the blob holds dmSize + dmDriverExtra bytes.
  bool IsValid() const;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t ByteCount() const { return bytes_.size(); }

  // Checked access at any offset of the blob; false / nullopt when the value would not lie
  // entirely inside the blob.
  std::optional<uint8_t> ReadU8(size_t offset) const;
  std::optional<uint16_t> ReadU16(size_t offset) const;
  std::optional<int16_t> ReadI16(size_t offset) const;
  std::optional<int32_t> ReadI32(size_t offset) const;
  std::optional<uint32_t> ReadU32(size_t offset) const;
  bool WriteU8(size_t offset, uint8_t v);
  bool WriteU16(size_t offset, uint16_t v);
  bool WriteI16(size_t offset, int16_t v) { return WriteU16(offset, static_cast<uint16_t>(v)); }
  bool WriteU32(size_t offset, uint32_t v);
  bool WriteI32(size_t offset, int32_t v) { return WriteU32(offset, static_cast<uint32_t>(v)); }
  bool ReadBytes(size_t offset, void* out, size_t n) const;
  bool WriteBytes(size_t offset, const void* in, size_t n);

  // Public fields (0 / empty when the blob is too short to hold them).
  std::string DeviceName() const;
  void SetDeviceName(const std::string& name);  // cut to 31 bytes without splitting a character
  std::string FormName() const;
  void SetFormName(const std::string& name);
  uint16_t dmSpecVersion() const { return ReadU16(DevModeOffset::SpecVersion).value_or(0); }
  uint16_t dmDriverVersion() const { return ReadU16(DevModeOffset::DriverVersion).value_or(0); }
  uint16_t dmSize() const { return ReadU16(DevModeOffset::Size).value_or(0); }
  uint16_t dmDriverExtra() const { return ReadU16(DevModeOffset::DriverExtra).value_or(0); }
  uint32_t dmFields() const { return PublicField(DevModeOffset::Fields, 4); }
  int16_t dmOrientation() const { return static_cast<int16_t>(PublicField(DevModeOffset::Orientation, 2)); }
  int16_t dmPaperSize() const { return static_cast<int16_t>(PublicField(DevModeOffset::PaperSize, 2)); }
  int16_t dmPaperLength() const { return static_cast<int16_t>(PublicField(DevModeOffset::PaperLength, 2)); }
  int16_t dmPaperWidth() const { return static_cast<int16_t>(PublicField(DevModeOffset::PaperWidth, 2)); }
  int16_t dmScale() const { return static_cast<int16_t>(PublicField(DevModeOffset::Scale, 2)); }
  int16_t dmCopies() const { return static_cast<int16_t>(PublicField(DevModeOffset::Copies, 2)); }
  int16_t dmDefaultSource() const { return static_cast<int16_t>(PublicField(DevModeOffset::DefaultSource, 2)); }
  int16_t dmPrintQuality() const { return static_cast<int16_t>(PublicField(DevModeOffset::PrintQuality, 2)); }
  int16_t dmColor() const { return static_cast<int16_t>(PublicField(DevModeOffset::Color, 2)); }
  int16_t dmDuplex() const { return static_cast<int16_t>(PublicField(DevModeOffset::Duplex, 2)); }
  int16_t dmYResolution() const { return static_cast<int16_t>(PublicField(DevModeOffset::YResolution, 2)); }
  int16_t dmCollate() const { return static_cast<int16_t>(PublicField(DevModeOffset::Collate, 2)); }
  uint32_t dmMediaType() const { return PublicField(DevModeOffset::MediaType, 4); }
  // Setters write the field and mark it in dmFields.
  void SetOrientation(int16_t v) { SetField16(DevModeOffset::Orientation, v, DM_ORIENTATION); }
  void SetPaperSize(int16_t v) { SetField16(DevModeOffset::PaperSize, v, DM_PAPERSIZE); }
  void SetPaperLength(int16_t v) { SetField16(DevModeOffset::PaperLength, v, DM_PAPERLENGTH); }
  void SetPaperWidth(int16_t v) { SetField16(DevModeOffset::PaperWidth, v, DM_PAPERWIDTH); }
  void SetScale(int16_t v) { SetField16(DevModeOffset::Scale, v, DM_SCALE); }
  void SetCopies(int16_t v) { SetField16(DevModeOffset::Copies, v, DM_COPIES); }
  void SetDefaultSource(int16_t v) { SetField16(DevModeOffset::DefaultSource, v, DM_DEFAULTSOURCE); }
  void SetPrintQuality(int16_t v) { SetField16(DevModeOffset::PrintQuality, v, DM_PRINTQUALITY); }
  void SetColor(int16_t v) { SetField16(DevModeOffset::Color, v, DM_COLOR); }
  void SetDuplex(int16_t v) { SetField16(DevModeOffset::Duplex, v, DM_DUPLEX); }
  void SetYResolution(int16_t v) { SetField16(DevModeOffset::YResolution, v, DM_YRESOLUTION); }
  void SetCollate(int16_t v) { SetField16(DevModeOffset::Collate, v, DM_COLLATE); }

  // The driver-private area: [dmSize, dmSize + dmDriverExtra). PrivateEnd() is 0 for an
  // invalid blob, so that no offset counted back from it is ever accepted.
  size_t PrivateBegin() const;
  size_t PrivateEnd() const;
  // Offset of a value of n bytes that lies `back` bytes before the end of the private area, when
  // the whole value lies inside the private area.
  std::optional<size_t> PrivateOffsetFromEnd(long back, size_t n) const;

  friend bool operator==(const DEVMODE&, const DEVMODE&) = default;

 private:
  // A public field is read only when it lies inside dmSize: a short public part (an older
  // layout) ends there and the driver's bytes follow.
  uint32_t PublicField(size_t offset, size_t n) const;
  void SetField16(size_t offset, int16_t v, uint32_t bit);
  std::vector<uint8_t> bytes_;
};

// The last 15 bytes of the label-printer driver's private area.
struct DriverDevModeTail {
  static constexpr size_t Size = 15;
  static constexpr size_t SignatureOffset = 6;
  static constexpr size_t SignatureLength = 9;

  uint16_t ModeWord = 0;     // 0 unused, 1 in use with a driver below version 3, 3 from version 3 on
  int16_t DataVersion = 0;   // above 500: the driver takes ExtEscape with a reply buffer
  int16_t Reserved = 0;
  char Signature[SignatureLength] = {};

  // The version the record layouts follow: the data version, less 500 above 500.
  int DriverVersion() const { return DataVersion > 500 ? DataVersion - 500 : DataVersion; }
  bool IsNewDriver() const { return DataVersion > 500; }
};

inline constexpr char KadroDriverSignature[] = "KDROLabel";
inline constexpr char KadroDriverSignature64[] = "KDROLbl64";

// Whether 15 tail bytes carry one of the two signatures (exact case, 9 bytes, no terminator).
bool IsKadroDriverSignature(const uint8_t* tail);
// dmDriverExtra of at least 15 and a signature in the tail.
bool HasKadroDriverData(const DEVMODE& dm);

// Offset of the tail in the blob, when dmDriverExtra is at least 15 and the blob is valid.
std::optional<size_t> DriverTailOffset(const DEVMODE& dm);
// The tail, whether or not it carries a signature; nullopt without room for one.
std::optional<DriverDevModeTail> ReadDriverTail(const DEVMODE& dm);
bool WriteDriverTail(DEVMODE& dm, const DriverDevModeTail& tail);
bool SetDriverModeWord(DEVMODE& dm, uint16_t mode);

// The driver's language block, used from driver version 7 on. Its place follows from four
// counts stored 61, 59, 57 and 55 bytes before the end of the private area; those counts come
// from the driver and are checked: the block must lie inside the private area, before the
// counts themselves. Returns the offset of the block.
std::optional<size_t> FindDevModeLanguageBlock(const DEVMODE& dm);
// Writes the language identifier into the block when its version word is at least 4.
bool WriteDevModeLanguage(DEVMODE& dm, uint16_t languageId);
