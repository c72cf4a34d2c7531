#include "platform/barcode/TLabelBarServer.h"

#include "platform/barcode/BarSymbol.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarDCCanvas.h"
#include "platform/barcode/TBarcodeDefineDialog.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bc = kadro::platform::barcode;

namespace {

int32_t DeviceDpi(const TXY& device, const TBarPrinter& printer) {
  if (device.dpiX > 0) return device.dpiX;
  if (printer.Dpi > 0) return printer.Dpi;
  return 300;
}

// Printer dots to label units (0.01 mm), rounded half up.
LONG DotsToUnits(int32_t dots, int32_t dpi) {
  return static_cast<LONG>((static_cast<int64_t>(dots) * 2540 * 2 + dpi) / (2 * static_cast<int64_t>(dpi)));
}

// A point of the upright symbol (W x H dots) after quarterTurns counter-clockwise turns.
POINT Turn(LONG x, LONG y, LONG w, LONG h, int quarterTurns) {
  switch (quarterTurns & 3) {
    case 1: return {y, w - x};
    case 2: return {w - x, h - y};
    case 3: return {h - y, x};
    default: return {x, y};
  }
}

RECT TurnRect(const RECT& r, LONG w, LONG h, int quarterTurns) {
  POINT a = Turn(r.left, r.top, w, h, quarterTurns);
  POINT b = Turn(r.right, r.bottom, w, h, quarterTurns);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The driver record's version: 2 carries, after the data, the whole description as the label file
// stores it, so that the printer encodes with every option the program encodes with (check
// characters, error correction, matrix sizes, columns) instead of the type's defaults.
constexpr uint16_t kDriverRecordVersion = 2;

}  // namespace

std::vector<uint8_t> TLabelBarServer::DriverRecord(const TBarcodeData& data, const bc::BarSymbol& sym,
                                                   const std::string& utf8) const {
  std::vector<uint8_t> out;
  PutLe(out, kDriverRecordVersion, 2);
  PutLe(out, static_cast<uint32_t>(data.Type), 4);
  PutLe(out, data.Rotation & 3u, 1);
  PutLe(out, static_cast<uint32_t>(sym.module), 4);
  PutLe(out, static_cast<uint32_t>(data.BarHeight), 4);
  // A readable line that prints as a text object of its own is left out of the printer's symbol.
  PutLe(out, static_cast<uint32_t>(data.SeparateText ? BarTextNone : data.TextPosition), 4);
  PutLe(out, data.QuietZone ? 1 : 0, 1);
  PutLe(out, (data.RequestBits & BarRequestPrinterValue) && data.PrinterValueAllowed ? 1 : 0, 1);
  PutLe(out, static_cast<uint32_t>(utf8.size()), 4);
  out.insert(out.end(), utf8.begin(), utf8.end());
  TBarcodeMemIO description;
  data.Save(description, true);
  SaveBarcode(description, data, true);
  PutLe(out, static_cast<uint32_t>(description.Bytes().size()), 4);
  out.insert(out.end(), description.Bytes().begin(), description.Bytes().end());
  return out;
}

bool TLabelBarServer::ReadDriverRecord(std::span<const uint8_t> record, TBarcodeData& data,
                                       std::u16string& text) const {
  constexpr size_t head = DriverRecordHead;
  if (record.size() < head) return false;
  auto u32 = [&record](size_t at) {
    return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
           uint32_t(record[at + 3]) << 24;
  };
  const unsigned version = record[0] | unsigned(record[1]) << 8;
  if (version < 1 || version > kDriverRecordVersion) return false;
  const size_t length = u32(head - 4);
  if (length > record.size() - head) return false;
  size_t at = head + length;
  if (version >= 2) {
    // The description that follows the data; a record whose description does not read is damaged.
    if (record.size() - at < 4) return false;
    const size_t described = u32(at);
    at += 4;
    if (described > record.size() - at) return false;
    TBarcodeMemIO io(std::vector<uint8_t>(record.begin() + static_cast<std::ptrdiff_t>(at),
                                          record.begin() + static_cast<std::ptrdiff_t>(at + described)));
    if (!data.Load(io, true) || !LoadBarcode(io, data, true)) return false;
  }
  // The placement the program laid out wins over anything the description says.
  data.Type = static_cast<int32_t>(u32(2));
  data.Rotation = static_cast<uint8_t>(record[6] & 3);
  data.ModuleWidth = static_cast<int32_t>(u32(7));
  data.BarHeight = static_cast<int32_t>(u32(11));
  data.TextPosition = static_cast<int32_t>(u32(15));
  data.QuietZone = record[19] != 0;
  text = kadro::platform::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(record.data() + head), length));
  return true;
}

namespace {

// Everything of a description that changes the symbol.
struct SymbolKey {
  int32_t type, module, barHeight, option1, option2, textPosition, fontHeight, length, dpi;
  bool quietZone, includeCD, autoCD, fixedLength;
  std::u16string text;
  bool operator==(const SymbolKey&) const = default;
};

SymbolKey KeyOf(const TBarcodeData& d, const std::u16string& text, int32_t dpi) {
  return SymbolKey{d.Type, d.ModuleWidth, d.BarHeight, d.Option1, d.Option2, d.TextPosition, d.TextFont.Height,
                   d.Length, dpi, d.QuietZone, d.IncludeCD, d.AutoCD, d.FixedLength, text};
}

constexpr size_t kCachedSymbols = 32;

// The sizes a description keeps in printer dots, taken from the resolution they were set for to
// another, so that the symbol keeps its size on the label. A module stays at least one dot.
void ScaleDots(TBarcodeData& d, int32_t from, int32_t to) {
  auto scaled = [from, to](int32_t dots) {
    return dots <= 0 ? dots : std::max<int32_t>(1, static_cast<int32_t>((int64_t(dots) * to * 2 + from) / (2 * int64_t(from))));
  };
  d.ModuleWidth = std::min<int32_t>(scaled(d.ModuleWidth), bc::kMaxModuleDots);
  d.BarHeight = std::min<int32_t>(scaled(d.BarHeight), bc::kMaxSymbolDots);
  d.TextFont.Height = scaled(d.TextFont.Height);
  d.TextSizeX = scaled(d.TextSizeX);
  d.TextSizeY = scaled(d.TextSizeY);
}

}  // namespace

struct TLabelBarServer::CachedSymbol {
  SymbolKey key;
  std::shared_ptr<const bc::BarSymbol> symbol;
};

int TLabelBarServer::Encode(const TBarcodeData& data, const std::u16string& text, int32_t dpi,
                            std::shared_ptr<const bc::BarSymbol>& symbol) const {
  SymbolKey key = KeyOf(data, text, dpi);
  for (size_t i = 0; i < cache_.size(); ++i) {
    if (cache_[i]->key == key) {
      symbol = cache_[i]->symbol;
      if (i) std::swap(cache_[i], cache_[0]);
      return bc::BarOk;
    }
  }
  auto fresh = std::make_shared<bc::BarSymbol>();
  int rc = bc::EncodeSymbol(data, text, dpi, *fresh, nullptr);
  if (rc != bc::BarOk) return rc;
  symbol = fresh;
  cache_.push_front(std::make_shared<CachedSymbol>(CachedSymbol{std::move(key), fresh}));
  if (cache_.size() > kCachedSymbols) cache_.pop_back();
  return bc::BarOk;
}

TLabelBarServer::TLabelBarServer(TBarServerBase* base) : base_(base) {}

void TLabelBarServer::SetPrinterA(const TBarPrinter& printer, bool useDriverCommands) {
  printer_ = printer;
  useDriverCommands_ = useDriverCommands;
}

void TLabelBarServer::SetDefaultBarcode(int32_t type, int32_t variant) {
  if (bc::FindType(type)) defaultType_ = type;
  defaultVariant_ = variant;
}

void TLabelBarServer::SetDefaults(const TXY& device, TBarcodeData& data) const {
  const bc::BarcodeType* type = bc::FindType(defaultType_);
  if (!type) type = bc::FindType(bc::TypeCode128);
  int32_t dpi = DeviceDpi(device, printer_);
  data = TBarcodeData{};
  data.Type = type->id;
  data.TypeName = type->name;
  data.FormatID = type->formatId;
  const bc::TypeLength length = bc::LengthOf(*type);
  data.Length = length.length;
  data.FixedLength = length.fixed;
  data.MultiLine = type->multiLine;
  data.TextPosition = type->textPosition;
  data.QuietZone = base_ ? base_->QuietZonesByDefault() : true;
  // A Code 39 check character is optional and most readers are not set up for it.
  data.IncludeCD = !(type->id == bc::TypeCode39 || type->id == bc::TypeCode39FullAscii);
  data.AutoCD = true;
  data.PrinterBarcode = useDriverCommands_;
  data.ModuleWidth = bc::ModuleDots(data, *type, dpi);
  data.BarHeight = type->shape == bc::SymbolShape::Linear ? bc::BarHeightDots(data, *type, dpi) : 0;
  data.TextFont.Height = bc::TextHeightDots(data, dpi);
  // The readable line is drawn in its face's own proportions: it has a height, and its width
  // across is the face's natural one (0).
  data.TextSizeY = data.TextFont.Height;
  data.TextSizeX = 0;
  data.PrinterValueAllowed = type->printerValue;
  data.DeviceDpi = dpi;
}

int TLabelBarServer::ProcessBarcode(const TXY& device, TBarcodeData& data, const char16_t* text, int length,
                                    TAxisData& axisX, TAxisData& axisY, SIZE& size) const {
  const bc::BarcodeType* type = bc::FindType(data.Type);
  if (!type) return bc::BarUnknownType;
  const int32_t dpi = DeviceDpi(device, printer_);
  // A barcode laid out for a printer of another resolution keeps its size in millimetres there.
  if (data.DeviceDpi > 0 && data.DeviceDpi != dpi) {
    ScaleDots(data, data.DeviceDpi, dpi);
    data.DeviceDpi = dpi;
  }
  std::u16string value = text && length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
  std::shared_ptr<const bc::BarSymbol> symbol;
  int rc = Encode(data, value, dpi, symbol);
  if (rc != bc::BarOk) return rc;
  const bc::BarSymbol& sym = *symbol;

  data.TypeName = type->name;
  data.FormatID = type->formatId;
  data.MultiLine = type->multiLine;
  data.DeviceDpi = dpi;
  if (data.ModuleWidth <= 0) data.ModuleWidth = sym.module;
  const bool freeHeight = type->shape == bc::SymbolShape::Linear;
  if (freeHeight && data.BarHeight <= 0) data.BarHeight = bc::BarHeightDots(data, *type, dpi);
  data.SymbolWidth = sym.width;
  data.SymbolHeight = sym.height;
  data.WidthModules = sym.widthModules;
  data.HeightModules = sym.heightModules;
  data.QuietZoneSizes[0] = sym.quietX;
  data.QuietZoneSizes[1] = sym.quietY;
  data.QuietZoneSizes[2] = 0;
  data.TextSizeY = data.TextPosition != BarTextNone && freeHeight ? bc::TextHeightDots(data, dpi) : 0;
  data.TextSizeX = 0;  // the face's natural width
  data.Native = printer_.LabelDriver && useDriverCommands_ && type->nativeCapable && !data.ForcePicture &&
                !(base_ && base_->NoKadroDriver());
  data.PrinterValueAllowed = type->printerValue && data.Native;
  data.DriverPayload =
      data.Native ? DriverRecord(data, sym, kadro::platform::Utf16ToUtf8(value)) : std::vector<uint8_t>();

  // Allowed sizes: one step per whole module width, so every choice keeps bars on whole dots.
  const int32_t quietModules = data.QuietZone ? type->quietModules : 0;
  const int32_t quietModulesV = data.QuietZone ? type->quietModulesV : 0;
  const int32_t stepAlong = sym.widthModules + 2 * quietModules;
  const int32_t stepAcross = sym.heightModules + 2 * quietModulesV;
  axisX = TAxisData(true);
  axisX.horizontal = true;
  axisY = TAxisData(false);
  axisY.horizontal = false;
  axisX.step = std::max<int32_t>(1, stepAlong);
  axisX.extent = sym.width;
  for (int32_t m = 1; m <= bc::kMaxModuleDots && m * axisX.step <= bc::kMaxSymbolDots; ++m) axisX.multipliers.push_back(m);
  axisY.extent = sym.height;
  if (freeHeight) {
    axisY.step = 1;
  } else {
    axisY.step = std::max<int32_t>(1, stepAcross);
    for (int32_t m = 1; m <= bc::kMaxModuleDots && m * axisY.step <= bc::kMaxSymbolDots; ++m)
      axisY.multipliers.push_back(m);
  }
  axisX.count = static_cast<int>(axisX.multipliers.size());
  axisY.count = static_cast<int>(axisY.multipliers.size());

  LONG w = DotsToUnits(sym.width, dpi), h = DotsToUnits(sym.height, dpi);
  size = (data.Rotation & 1) ? SIZE{h, w} : SIZE{w, h};
  return bc::BarOk;
}

void TLabelBarServer::ResizeBarcode(const TXY& device, TBarcodeData& data, SIZE requested) const {
  const bc::BarcodeType* type = bc::FindType(data.Type);
  if (!type || data.WidthModules <= 0) return;
  const int32_t dpi = DeviceDpi(device, printer_);
  const bool sideways = (data.Rotation & 1) != 0;
  // Rounded to the nearest dot, as dots become label units: a size the engine gave comes back as
  // the same dots, and the module it was made of still fits it.
  auto toDots = [dpi](LONG units) {
    return static_cast<int32_t>(std::max<int64_t>(0, (int64_t(units) * dpi * 2 + 2540) / (2 * 2540)));
  };
  const int32_t along = toDots(sideways ? requested.cy : requested.cx);
  const int32_t across = toDots(sideways ? requested.cx : requested.cy);
  const int32_t quietModules = data.QuietZone ? type->quietModules : 0;
  const int32_t quietModulesV = data.QuietZone ? type->quietModulesV : 0;
  // The module that comes closest to the size asked for (the object steps down itself when that
  // comes out more than 3 % too wide): a box laid out on a printer of another resolution keeps
  // its barcode's size there instead of losing up to a dot a module.
  const int32_t modulesAlong = data.WidthModules + 2 * quietModules;
  int32_t x = (along + modulesAlong / 2) / modulesAlong;
  if (data.HeightModules > 0) {
    const int32_t modulesAcross = data.HeightModules + 2 * quietModulesV;
    x = std::min(x, (across + modulesAcross / 2) / modulesAcross);
  }
  x = std::clamp<int32_t>(x, 1, bc::kMaxModuleDots);
  data.ModuleWidth = x;
  if (type->shape == bc::SymbolShape::Linear) {
    int32_t text = data.TextPosition != BarTextNone ? bc::TextHeightDots(data, dpi) + x : 0;
    data.BarHeight = std::max<int32_t>(1, across - text - 2 * quietModulesV * x);
  }
}

std::shared_ptr<const bc::BarSymbol> TLabelBarServer::EncodedSymbol(const TBarcodeData& data, const char16_t* text,
                                                                    int length) const {
  const int32_t printerDpi = data.DeviceDpi > 0 ? data.DeviceDpi : DeviceDpi(TXY{}, printer_);
  const std::u16string value = text && length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
  std::shared_ptr<const bc::BarSymbol> symbol;
  if (Encode(data, value, printerDpi, symbol) != bc::BarOk) return nullptr;
  return symbol;
}

void TLabelBarServer::PaintBarcode(const TXY& paint, TBarCanvas& canvas, const RECT& rect, POINT origin,
                                   TBarcodeData& data, const char16_t* text, int length) const {
  if (const auto symbol = EncodedSymbol(data, text, length)) PaintSymbol(paint, canvas, rect, origin, data, *symbol);
}

void TLabelBarServer::PaintSymbol(const TXY& paint, TBarCanvas& canvas, const RECT& rect, POINT origin,
                                  const TBarcodeData& data, const bc::BarSymbol& sym) const {
  const int32_t printerDpi = data.DeviceDpi > 0 ? data.DeviceDpi : DeviceDpi(TXY{}, printer_);
  // Device pixels per printer dot; exactly 1 when painting on the printer itself.
  const double fx = paint.dpiX > 0 ? paint.dpiX * (paint.zoom / 100.0) / printerDpi : 1.0;
  const double fy = paint.dpiY > 0 ? paint.dpiY * (paint.zoom / 100.0) / printerDpi : fx;
  const LONG left = ToDevice(paint, rect.left, true) - origin.x;
  const LONG top = ToDevice(paint, rect.top, false) - origin.y;
  const int turns = data.Rotation & 3;
  auto px = [&](double v) { return static_cast<LONG>(std::lround(v * fx)); };
  auto py = [&](double v) { return static_cast<LONG>(std::lround(v * fy)); };
  // At the printer's own scale a symbol's whole dots stay as they are, with no rounding.
  const bool ownDots = fx == 1.0 && fy == 1.0;
  auto place = [&](const RECT& r) {
    const RECT t = TurnRect(r, sym.width, sym.height, turns);
    if (ownDots) return RECT{left + t.left, top + t.top, left + t.right, top + t.bottom};
    return RECT{left + px(t.left), top + py(t.top), left + px(t.right), top + py(t.bottom)};
  };
  const COLORREF ink = data.Color;
  for (const RECT& bar : sym.bars) canvas.FillRect(place(bar), ink);
  for (const auto& hex : sym.hexagons) {
    std::vector<POINT> pts;
    for (const POINT& p : hex) {
      POINT t = Turn(p.x, p.y, sym.width, sym.height, turns);
      pts.push_back(POINT{left + px(t.x), top + py(t.y)});
    }
    canvas.FillPolygon(pts, ink);
  }
  for (const auto& c : sym.circles) {
    // Circles are round, so turning moves only their centres.
    double cx = c.cx, cy = c.cy;
    switch (turns) {
      case 1: cx = c.cy; cy = sym.width - c.cx; break;
      case 2: cx = sym.width - c.cx; cy = sym.height - c.cy; break;
      case 3: cx = sym.height - c.cy; cy = c.cx; break;
      default: break;
    }
    const RECT box{left + px(cx - c.radius), top + py(cy - c.radius), left + px(cx + c.radius), top + py(cy + c.radius)};
    canvas.FillEllipse(box, c.background ? RGB(255, 255, 255) : ink);
  }
  for (const auto& t : sym.texts) {
    RECT box{t.x - sym.width, t.top, t.x + sym.width, t.top + t.height};
    if (t.align == 0) box.left = t.x;
    if (t.align == 2) box.right = t.x;
    canvas.DrawText(t.text, place(box), t.align, data.TextFont, py(t.height), turns, ink);
  }
}

void TLabelBarServer::PaintBarcode(const TXY& paint, TDC& dc, const RECT& rect, POINT origin, TBarcodeData& data,
                                   const char16_t* text, int length) const {
  TBarDCCanvas canvas(dc);
  PaintBarcode(paint, canvas, rect, origin, data, text, length);
}

namespace {
// Version 2 adds, to the record of a label file of version 10 or later, the resolution the sizes
// in printer dots were set for: a label opened for a printer of another resolution keeps its
// barcodes' size in millimetres. Older records give no resolution and keep their dots.
constexpr uint32_t kEngineRecordVersion = 2;
constexpr int32_t kMostDotsPerInch = 4800;
}

bool TLabelBarServer::SaveBarcode(TBarcodeIO& io, const TBarcodeData& data, bool newForm) const {
  std::vector<uint8_t> out;
  PutLe(out, newForm ? kEngineRecordVersion : 1u, 4);
  PutLe(out, static_cast<uint32_t>(data.ModuleWidth), 4);
  PutLe(out, static_cast<uint32_t>(data.BarHeight), 4);
  PutLe(out, static_cast<uint32_t>(data.Option1), 4);
  PutLe(out, static_cast<uint32_t>(data.Option2), 4);
  if (newForm) {
    PutLe(out, static_cast<uint32_t>(data.TextSizeX), 4);
    PutLe(out, static_cast<uint32_t>(data.TextSizeY), 4);
    PutLe(out, data.MaskFlag ? 1 : 0, 1);
    PutLe(out, static_cast<uint32_t>(data.DeviceDpi), 4);
  }
  return io.Write(out.data(), out.size());
}

bool TLabelBarServer::LoadBarcode(TBarcodeIO& io, TBarcodeData& data, bool newForm) const {
  auto read32 = [&io](int32_t& v) {
    uint8_t b[4];
    if (!io.Read(b, 4)) return false;
    v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
  };
  int32_t version = 0, module = 0, height = 0, o1 = 0, o2 = 0, tx = 0, ty = 0;
  uint8_t mask = 0;
  if (!read32(version) || version < 1 || !read32(module) || !read32(height) || !read32(o1) || !read32(o2)) return false;
  if (newForm && (!read32(tx) || !read32(ty) || !io.Read(&mask, 1))) return false;
  // Sizes outside what the engine draws mark a damaged record; the description keeps its own.
  if (module < 0 || module > kadro::platform::barcode::kMaxModuleDots || height < 0 ||
      height > kadro::platform::barcode::kMaxSymbolDots)
    return false;
  data.ModuleWidth = module;
  data.BarHeight = height;
  data.Option1 = o1;
  data.Option2 = o2;
  if (newForm) {
    data.TextSizeX = tx;
    data.TextSizeY = ty;
    data.MaskFlag = mask != 0;
    // The resolution the dots were set for; a record without one (or with one no printer has)
    // leaves the dots to the printer the label is printed on.
    int32_t dpi = 0;
    data.DeviceDpi = version >= 2 && read32(dpi) && dpi > 0 && dpi <= kMostDotsPerInch ? dpi : 0;
  }
  return true;
}

int TLabelBarServer::GetAdvancedError(const TBarcodeData& data, const char16_t* text, int length, char* buffer,
                                      int size, int) const {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  std::u16string value = text && length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
  bc::BarSymbol sym;
  std::string why;
  const int32_t dpi = data.DeviceDpi > 0 ? data.DeviceDpi : DeviceDpi(TXY{}, printer_);
  if (bc::EncodeSymbol(data, value, dpi, sym, &why) == bc::BarOk) return 0;
  std::string_view cut = kadro::platform::CutUtf8(why, static_cast<size_t>(size - 1));
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
  return static_cast<int>(cut.size());
}

int TLabelBarServer::GetSpecificData(const TBarcodeData*, int32_t type, int item, const void*, int32_t* value,
                                     void*, int) const {
  const bc::BarcodeType* t = bc::FindType(type);
  if (!t || !value) return 0;
  switch (item) {
    case 8:
      *value = t->printerValue ? 8 : 0;
      return 1000;
    default:
      return 0;
  }
}

bool TLabelBarServer::GetBarcodeName(int32_t type, std::string& name) const {
  const bc::BarcodeType* t = bc::FindType(type);
  if (!t) return false;
  name = t->name;
  return true;
}

std::string TLabelBarServer::GetBarcodeProperty(const TBarcodeData& data, const std::string& name) const {
  using kadro::platform::EqualsNoCase;
  if (EqualsNoCase(name, "Type")) return std::to_string(data.Type);
  if (EqualsNoCase(name, "TypeName")) {
    std::string n;
    return GetBarcodeName(data.Type, n) ? n : data.TypeName;
  }
  if (EqualsNoCase(name, "ModuleWidth")) return std::to_string(data.ModuleWidth);
  if (EqualsNoCase(name, "BarHeight")) return std::to_string(data.BarHeight);
  if (EqualsNoCase(name, "Width")) return std::to_string(data.SymbolWidth);
  if (EqualsNoCase(name, "Height")) return std::to_string(data.SymbolHeight);
  if (EqualsNoCase(name, "Rotation")) return std::to_string(data.Rotation * 90);
  if (EqualsNoCase(name, "QuietZone")) return data.QuietZone ? "true" : "false";
  if (EqualsNoCase(name, "Format")) return std::to_string(data.FormatID);
  return {};
}

int TLabelBarServer::DefineBarcode(const TXY& device, TBarcodeData& data, void* parent, int unit,
                                   int& preference) const {
  TBarcodeDefineDialog dialog(static_cast<TWindow*>(parent), data, unit, preference, fontDialog_);
  if (dialog.Execute() != IDOK) return 1;
  preference = dialog.Preference();
  data = dialog.Result();
  data.DeviceDpi = DeviceDpi(device, printer_);
  return 0;
}
