// A label position printed in object mode on our label-printer driver: the pictures as one
// raster (monochrome, or colour strips as PCX images or raw rows, once per colour plane), then
// every printable object announced and, band by band as the driver asks, printed by the object
// itself. The driver decides per announcement whether it wants any data at all.
#include <algorithm>
#include <memory>
#include <span>

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/LzPackEscape.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace {

// Raw rows above this many bytes go packed when the driver takes packed rows.
constexpr size_t RasterPackAbove = 0x200001;
// A colour raster below this size is one strip; above it, strips of about StripBytes.
constexpr size_t OneStripBelow = 0x40000;
constexpr size_t StripBytes = 0x42000;

// Whether the printer draws the object with its own font or barcode.
bool DrawnByPrinter(const TObject& o) {
  if (const auto* text = dynamic_cast<const TText*>(&o)) return text->PrinterFont;
  if (const auto* barcode = dynamic_cast<const TBarcode*>(&o)) return barcode->IsNative();
  return false;
}

// The variable number of an object the printer keeps for a later print (a label exported into
// it, stored for recall, or printed with its value lists emptied): the prompted value that feeds the object, which the printer asks
// itself, else the object's own variable; 0 for a fixed value it never asks; -1 for an object
// the printer does not draw itself.
long KeptVariableNumber(const TObject& o, const TVars& vars) {
  if (!DrawnByPrinter(o)) return -1;
  const TVar* source = FindVarByID(vars, o.Variable->GetPromptSourceID());
  if (source == nullptr || source->InputType != VarPrompted) return o.Variable->ID;
  const auto* prompted = dynamic_cast<const TPromptVar*>(source);
  if (prompted != nullptr && prompted->DefaultType == 2 && source->VarIncrement.IncrementType == 0) return 0;
  return source->ID;
}

PrinterEscapeChannel* RasterChannelOf(TDC& dc) {
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  return printDc ? printDc->Channel() : nullptr;
}

// An object that is a data source of the label's RFID tag.
constexpr int32_t kRfidBoundRole = 450;

RECT Intersected(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The changes a print of one position makes to the label, undone on every way out.
class PrintState {
 public:
  explicit PrintState(TLabel& label)
      : label_(label),
        scale_(label.CurrentScale),
        origin_(label.GetPrintOrigin()),
        plane_(label.GetSettings().TwoColourBackSide),
        raster_(label.RasterOnlyDrawing),
        refused_(label.PictureRasterRefused) {
    label.CurrentScale = &label.PrinterScale;
  }
  ~PrintState() {
    label_.CurrentScale = scale_;
    label_.SetPrintOrigin(origin_);
    label_.GetSettings().TwoColourBackSide = plane_;
    label_.RasterOnlyDrawing = raster_;
    label_.PictureRasterRefused = refused_;
  }
  PrintState(const PrintState&) = delete;
  PrintState& operator=(const PrintState&) = delete;

 private:
  TLabel& label_;
  TXY* scale_;
  POINT origin_;
  int plane_;
  bool raster_;
  bool refused_;
};

// The colour plane an object prints on.
int ColourPlaneOf(const TLabelSettings& s, const TObject& o) {
  if (s.TwoSided) return o.Side == 1 ? 1 : 0;
  return s.TwoColourMode ? o.PlaneIndex : 0;
}

// A picture of several colours in the label's first colour prints on every colour plane, each
// plane taking the parts of the picture in the plane's own colour. One the user put in the
// second colour prints there whole, as chosen.
bool SeparatedIntoPlanes(const TLabel& label, TObject& o) {
  return o.Kind == KindPicture && ColourPlaneOf(label.Settings, o) == 0 && o.IsMultiColor() && label.PrintsInColourPlanes();
}

}  // namespace

// A label in two colours prints them as two planes: the printer's second colour is the objects'
// colour mark (or, in the printer's own two-colour mode, their plane).
int TLabel::ColourPlaneCount() const { return Settings.TwoColourMode || Settings.TwoSided ? 2 : 1; }

bool TLabel::PrintsInColourPlanes() const {
  if (ColourPlaneCount() < 2 || !Visor.HasDriverData()) return false;
  const auto info = Visor.GetDriverInfo();
  return kadro::platform::GetU16(std::span<const uint8_t>(info.data(), info.size()), 12) != 0 &&
         Visor.GetColourList(0).size() >= 2;
}



POINT TLabel::PlaneOrigin(int plane) const { return plane == 1 ? SecondPrintOrigin : PrintOrigin; }

RECT TLabel::LabelDeviceArea() const {
  const POINT origin = GetOrigin();
  const RECT size = ToDeviceRect(PrinterScale, 0, 0, Settings.LabelSizeX, Settings.LabelSizeY);
  return RECT{size.left - origin.x, size.top - origin.y, size.right - origin.x, size.bottom - origin.y};
}

RECT TLabel::PrintableDeviceArea(const TDC& dc) const {
  const RECT area = LabelDeviceArea();
  const int width = dc.GetDeviceCaps(HORZRES), height = dc.GetDeviceCaps(VERTRES);
  if (width <= 0 || height <= 0) return area;
  return Intersected(area, RECT{0, 0, width, height});
}

RECT TLabel::GetObjectsBounds(bool picturesOnly) {
  RECT bounds{};
  bool any = false;
  for (TObject* o : ZOrder) {
    if (picturesOnly && !o->GoesInPictureRaster()) continue;
    if (o->Status == StatusHidden || o->PageNumber != GetCurrentPage()) continue;
    if (ColourPlaneCount() > 1 && ColourPlaneOf(Settings, *o) != Settings.TwoColourBackSide &&
        !SeparatedIntoPlanes(*this, *o))
      continue;
    const RECT r = o->DeviceRect();
    if (!any) bounds = r;
    bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
    any = true;
  }
  // While printing, a background picture that goes into the picture raster widens it.
  const auto block4 = Visor.GetInfoBlock4();
  const bool rasterMode = kadro::platform::GetU16(std::span<const uint8_t>(block4.data(), block4.size()), 2) == 3 || PicturesOffPrint;
  if (IsPrinting() && rasterMode && PrintsBackgroundPicture()) {
    RECT r = BackgroundPicture->DeviceRect();
    if (BackgroundClipping) r = Intersected(r, LabelDeviceArea());
    if (!any) bounds = r;
    bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
  }
  return bounds;
}

void TLabel::PaintPrintBand(TDC& dc, const RECT& band) {
  // The band's corner lands at 0, 0 of the bitmap: the print origin moves by it for the paint.
  const POINT saved = PrintOrigin;
  PrintOrigin = POINT{saved.x - band.left, saved.y - band.top};
  const RECT clip{0, 0, band.right - band.left, band.bottom - band.top};
  // The background picture lies under the pictures of the raster.
  Painter.PaintBackgroundPicture(dc, clip);
  for (TObject* o : ZOrder) {
    if (o->Status == StatusHidden || o->PageNumber != GetCurrentPage()) continue;
    // The raster holds the pictures; every other object prints by itself.
    if (!o->GoesInPictureRaster()) continue;
    if (SeparatedIntoPlanes(*this, *o)) {
      PaintPlaneOfPicture(dc, *o);
      continue;
    }
    if (ColourPlaneCount() > 1 && ColourPlaneOf(Settings, *o) != Settings.TwoColourBackSide) continue;
    o->Paint(dc, clip);
  }
  PrintOrigin = saved;
}

void TLabel::PaintPlaneOfPicture(TDC& dc, TObject& o) {
  const std::vector<uint32_t>& colours = Visor.GetColourList(0);
  const size_t plane = static_cast<size_t>(std::max(0, Settings.TwoColourBackSide));
  if (plane >= colours.size()) return;
  const RECT d = o.DeviceRect();
  if (d.right <= d.left || d.bottom <= d.top) return;
  // The picture's dots of this plane's colour, black on white, laid over the plane's raster.
  o.RenderToBitmap(dc, d, true, false, static_cast<COLORREF>(colours[plane]));
  if (o.PrintBitmap) {
    TMemoryDC source(dc);
    source.SelectObject(*o.PrintBitmap);
    dc.StretchBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, source, 0, 0, o.PrintBitmap->Width(),
                  o.PrintBitmap->Height(), SRCAND);
    source.RestoreBitmap();
  }
  o.FreePrintBitmap();
}

std::unique_ptr<TBitmap> TLabel::PaintRasterBitmap(const TDC& compatible, const RECT& band, bool monochrome) {
  const int w = std::max(1, static_cast<int>(band.right - band.left));
  const int h = std::max(1, static_cast<int>(band.bottom - band.top));
  auto bitmap = monochrome ? std::make_unique<TBitmap>(w, h, 1, 1) : std::make_unique<TBitmap>(compatible, w, h);
  TMemoryDC memory(compatible);
  memory.SelectObject(*bitmap);
  memory.SelectStockObject(WHITE_BRUSH);
  memory.SelectStockObject(WHITE_PEN);
  memory.Rectangle(0, 0, w + 1, h + 1);
  RasterOnlyDrawing = true;
  PaintPrintBand(memory, band);
  RasterOnlyDrawing = false;
  memory.RestoreObjects();
  memory.RestoreBitmap();
  return bitmap;
}

int TLabel::RasterTurn() {
  const bool rotation = Visor.GetQueryValue() != 0;
  if (GetOrientation() == DMORIENT_LANDSCAPE) return rotation ? 270 : 90;
  return rotation ? 180 : 0;
}

uint16_t TLabel::PrintNumber(long id, int positionIndex) const {
  const auto info = Visor.GetDriverInfo();
  if (kadro::platform::GetU16(std::span<const uint8_t>(info.data(), info.size()), 6) != 0) return static_cast<uint16_t>(id);
  // Without numbers of its own the driver tells the positions of a page apart by the number.
  return static_cast<uint16_t>(id + (static_cast<long>(LastId) + 1) * positionIndex);
}

int TLabel::Announce(TDC& dc, const ObjectRecords::Announcement& a, int16_t* reply, RECT* band) {
  PrinterEscapeChannel* channel = RasterChannelOf(dc);
  ObjectRecords::Record record = ObjectRecords::BuildAnnouncement(a);
  if (channel == nullptr || !record) return -1;
  if (Visor.SendEscape(channel, DF_ObjectAnnouncement, record.Bytes(), reply) < 0) return -1;
  if (*reply == 0) return 0;
  if (Visor.GetDriverVersion() < 3) return NextBand(dc, band);
  *band = ObjectRecords::AnnouncementBand(record.Bytes());
  if (band->top == band->bottom) band->bottom = a.Rect.bottom;
  return 0;
}

int TLabel::NextBand(TDC& dc, RECT* band) {
  RECT r{};
  if (dc.Escape(NEXTBAND, 0, nullptr, &r) < 0) return -1;
  *band = r;
  return 0;
}

int TLabel::SendRasterBitmap(TDC& dc, const TBitmap& bitmap) {
  const std::vector<uint8_t> rows = bitmap.GetBitmapBits();
  const auto tool = Visor.GetToolCaps();
  const bool packs = rows.size() > RasterPackAbove &&
                     kadro::platform::GetU16(std::span<const uint8_t>(tool.data(), tool.size()), 2) == 2;
  ObjectRecords::Record record;
  if (packs) {
    std::vector<uint8_t> packed(LzPackBound(rows.size()));
    packed.resize(LzPackEscape(rows.data(), packed.data(), rows.size()));
    record = ObjectRecords::BuildBitmap(bitmap.Width(), bitmap.Height(), bitmap.WidthBytes(), ObjectRecords::BitmapPacked,
                                        packed);
  } else {
    record = ObjectRecords::BuildBitmap(bitmap.Width(), bitmap.Height(), bitmap.WidthBytes(), ObjectRecords::BitmapRaw,
                                        rows);
  }
  return SendBitmapRecord(dc, record);
}

int TLabel::SendBitmapRecord(TDC& dc, ObjectRecords::Record& record) {
  // A record without memory is skipped; one whose sizes the fields cannot hold fails the page.
  if (!record) return record.Error().Field == "memory" ? 0 : -1;
  int16_t reply = 0;
  return Visor.SendEscape(RasterChannelOf(dc), DF_Bitmap, record.Bytes(), &reply) < 0 ? -1 : 0;
}

ObjectRecords::Announcement TLabel::RasterAnnouncement(long number, const RECT& rect, int plane, int positionIndex) const {
  ObjectRecords::Announcement a;
  a.DriverVersion = Visor.GetDriverVersion();
  a.KindWord = ObjectRecords::RasterKindWord;
  a.ObjectNumber = PrintNumber(number, positionIndex);
  a.VariableNumber = number;
  a.Rect = rect;
  a.ObjectKind = KindPicture;
  a.Colour = RGB(0, 0, 0);
  a.Plane = plane;
  return a;
}

RECT TLabel::PictureRasterRect(const TDC& dc) {
  // Plane 1 is painted from the label's second origin.
  const POINT saved = PrintOrigin;
  PrintOrigin = PlaneOrigin(ColourPlaneCount() > 1 ? Settings.TwoColourBackSide : 0);
  const RECT r = Intersected(GetObjectsBounds(true), PrintableDeviceArea(dc));
  PrintOrigin = saved;
  return r;
}

int TLabel::SendMonochromeRaster(TDC& dc, int plane, int positionIndex) {
  const RECT rect = PictureRasterRect(dc);
  const ObjectRecords::Announcement a = RasterAnnouncement(ObjectRecords::RasterNumberBase + plane, rect, plane, positionIndex);
  // Outside object mode the driver takes monochrome rows only (formats 0 and 1), whatever
  // colours the printer has.
  const bool monochrome = true;
  for (;;) {
    int16_t reply = 0;
    RECT band{};
    if (Announce(dc, a, &reply, &band) < 0) return -1;
    if (reply == 0) return 0;
    const POINT saved = PrintOrigin;
    PrintOrigin = PlaneOrigin(plane);
    std::unique_ptr<TBitmap> bitmap = PaintRasterBitmap(dc, band, monochrome);
    PrintOrigin = saved;
    if (SendRasterBitmap(dc, *bitmap) < 0) return -1;
    if (Visor.GetDriverVersion() < 3 && NextBand(dc, &band) < 0) return -1;
    if (reply != 2) return 0;
  }
}

std::vector<RECT> TLabel::RasterStrips(const RECT& rect, size_t expected) const {
  const size_t n = expected < OneStripBelow ? 1 : std::max<size_t>(1, expected / StripBytes);
  std::vector<RECT> strips;
  const bool byWidth = GetOrientation() == DMORIENT_LANDSCAPE;
  const long length = byWidth ? rect.right - rect.left : rect.bottom - rect.top;
  for (size_t i = 0; i < n; ++i) {
    RECT s = rect;
    const long from = static_cast<long>(length * static_cast<long long>(i) / static_cast<long long>(n));
    const long to = i + 1 == n ? length : static_cast<long>(length * static_cast<long long>(i + 1) / static_cast<long long>(n));
    if (byWidth) {
      s.left = rect.left + from;
      s.right = rect.left + to;
    } else {
      s.top = rect.top + from;
      s.bottom = rect.top + to;
    }
    strips.push_back(s);
  }
  return strips;
}

int TLabel::SendRasterStrips(TDC& dc, int plane, int positionIndex, bool raw) {
  const RECT rect = PictureRasterRect(dc);
  const int turn = RasterTurn();
  size_t expected = 0;
  const long bitsPerDot = static_cast<long>(dc.GetDeviceCaps(BITSPIXEL)) * dc.GetDeviceCaps(PLANES);
  TScreenDC screen;
  const POINT saved = PrintOrigin;
  PrintOrigin = PlaneOrigin(plane);
  if (raw) {
    expected = static_cast<size_t>(ObjectRecords::PaddedRowBytes(rect.right - rect.left, bitsPerDot)) *
               static_cast<size_t>(std::max(0L, static_cast<long>(rect.bottom - rect.top)));
  } else {
    // The size of the whole raster as the driver will get it decides how many strips it takes.
    std::unique_ptr<TBitmap> whole = PaintRasterBitmap(screen, rect, false);
    TDib dib(*whole, 24);
    if (turn != 0) dib = kadro::platform::imaging::Rotate(dib, turn);
    expected = kadro::platform::imaging::EncodePcx24(dib).size();
  }
  PrintOrigin = saved;

  const std::vector<RECT> strips = RasterStrips(rect, expected);
  for (size_t i = 0; i < strips.size(); ++i) {
    const RECT& strip = strips[i];
    const long number = ObjectRecords::RasterNumberBase + plane + static_cast<long>(i);
    const ObjectRecords::Announcement a = RasterAnnouncement(number, strip, Settings.TwoColourBackSide, positionIndex);
    for (;;) {
      int16_t reply = 0;
      RECT band{};
      if (Announce(dc, a, &reply, &band) < 0) return -1;
      if (reply == 0) break;
      PrintOrigin = PlaneOrigin(plane);
      ObjectRecords::Record record;
      if (raw) {
        std::unique_ptr<TBitmap> bitmap = PaintRasterBitmap(dc, band, false);
        const std::vector<uint8_t> rows = bitmap->GetBitmapBits();
        record = ObjectRecords::BuildBitmap(bitmap->Width(), bitmap->Height(), bitmap->WidthBytes(),
                                            ObjectRecords::BitmapRawColour, rows);
      } else {
        std::unique_ptr<TBitmap> bitmap = PaintRasterBitmap(screen, band, false);
        TDib dib(*bitmap, 24);
        if (turn != 0) dib = kadro::platform::imaging::Rotate(dib, turn);
        const std::vector<uint8_t> pcx = kadro::platform::imaging::EncodePcx24(dib);
        record = ObjectRecords::BuildBitmap(bitmap->Width(), bitmap->Height(), bitmap->WidthBytes(),
                                            ObjectRecords::BitmapPcx, pcx);
      }
      PrintOrigin = saved;
      if (SendBitmapRecord(dc, record) < 0) return -1;
      if (reply != 2) break;
    }
  }
  return 0;
}

int TLabel::SendRasterStripsPcx(TDC& dc, int plane, int positionIndex) {
  return SendRasterStrips(dc, plane, positionIndex, false);
}

int TLabel::SendRasterStripsRaw(TDC& dc, int plane, int positionIndex) {
  return SendRasterStrips(dc, plane, positionIndex, true);
}

ObjectRecords::Announcement TLabel::ObjectAnnouncement(TObject& o, const RECT& rect, int positionIndex) {
  ObjectRecords::Announcement a;
  a.DriverVersion = Visor.GetDriverVersion();
  const bool printerSide = o.Variable != nullptr && o.PrinterSideState[0] != 0;
  a.KindWord = o.Variable != nullptr ? o.PrinterSideState[0] : 0;
  a.ObjectNumber = PrintNumber(o.ID, positionIndex);
  if (o.Variable != nullptr && (DeskTop.LabelExportMode || PrintingClearedValues || IsStoreRecallPrint()))
    a.VariableNumber = KeptVariableNumber(o, Vars);
  else
    a.VariableNumber = printerSide ? VariableIdOf(o.Variable) : 0;
  a.Rect = rect;
  uint32_t kind = o.GetPrintKind();
  if (Visor.KnowsKinds314And315()) {
    if (kind == KindLine) kind = 314;
    else if (kind == KindInverseBox) kind = 315;
  }
  a.ObjectKind = kind;
  // The printer learns that the value it shows is a clock of its own format (7) or of the
  // three-value one (6).
  if (o.Variable != nullptr) a.VariableMarker = o.Variable->FormatID == 7 ? 1 : o.Variable->FormatID == 6 ? 2 : 0;
  // An object that feeds the RFID tag tells the printer so: how it is bound (the tag's unique id
  // or a byte range) while the tag has no data fields, else which field it fills.
  if (o.RfidRole == kRfidBoundRole) {
    const bool fields = RFIDTag.GetDataFieldCount() > 0;
    if (fields) a.VariableMarker = 5;
    else if (o.RfidFieldType == 1 || o.RfidFieldType == 2) a.VariableMarker = 2 + o.RfidFieldType;
    a.Rfid = {o.RfidStart, o.RfidLength, o.RfidExtra};
    if (fields) a.RfidReference = static_cast<uint32_t>(o.RfidSubType);
  }
  // A clock the printer keeps goes with its offset from the printer's own date or time: days,
  // months and years, or hours, minutes and seconds. A clock without an offset sends none (its
  // step record holds only the defaults then).
  if (const TVar* v = o.Variable; v != nullptr && v->InputType == VarPrinterClock && v->VarIncrement.IncrementType != 0) {
    const TVarIncrement& step = v->VarIncrement;
    if (v->FormatID == 6) a.Clock = {step.StepDay, step.StepMon, step.StepYear};
    else if (v->FormatID == 7) a.Clock = {step.StepHour, step.StepMin, step.StepSec};
  }
  a.StoreId = o.GetPlaneIndex(o.PlaneIndex);
  a.Colour = o.GetPlaneColor(o.PlaneIndex);
  if (printerSide) {
    a.SideValue1 = o.PrinterSideValue[0];
    a.SideValue2 = o.PrinterSideValue[1];
  }
  a.Plane = ColourPlaneOf(Settings, o);
  return a;
}

int TLabel::PrintObjectPackets(TDC& dc, TObject& o, int positionIndex) {
  TScreenDC screen;
  const int packets = o.CountPrintPackets(&screen);
  const RECT area = PrintableDeviceArea(dc);
  const POINT origin = GetOrigin();
  for (int j = 0; j < packets; ++j) {
    const RECT logical = o.GetPrintPacketRect(j);
    RECT device = ToDeviceRect(PrinterScale, logical);
    device = RECT{device.left - origin.x, device.top - origin.y, device.right - origin.x, device.bottom - origin.y};
    // A packet wholly off the label (or moved off the page by a print offset) has nothing to
    // print there; announced, the driver would refuse its area and the whole run would end.
    if (device.left >= area.right || device.right <= area.left || device.top >= area.bottom || device.bottom <= area.top)
      continue;
    const ObjectRecords::Announcement a = ObjectAnnouncement(o, Intersected(device, area), positionIndex);
    for (;;) {
      int16_t reply = 0;
      RECT band{};
      if (Announce(dc, a, &reply, &band) < 0) return -1;
      if (reply == 0) break;
      if (o.Print(dc, band, j) != 0) return -1;
      if (Visor.GetDriverVersion() < 3 && NextBand(dc, &band) < 0) return -1;
      if (reply != 2) break;
    }
  }
  return 0;
}

int TLabel::RenderPrintRaster(TDC& dc, const std::vector<uint8_t>& kinds, int kindCount, int positionIndex) {
  PrintState restore(*this);
  // The driver's entries; a count beyond the bytes given is cut to them.
  struct Entry {
    int Kind;
    uint8_t Flag;
  };
  std::vector<Entry> list;
  for (size_t i = 0; i < static_cast<size_t>(std::max(0, kindCount)) && 3 * i + 2 < kinds.size(); ++i)
    list.push_back(Entry{kadro::platform::GetI16(kinds, 3 * i), kinds[3 * i + 2]});
  auto listed = [&](int kind, uint8_t flag) {
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.Kind == kind && (flag == 0 || (e.Flag & flag)); });
  };
  // Every kind listed prints its objects with and without variables.
  std::vector<TPrintPass> passes;
  for (const Entry& e : list) passes.push_back(TPrintPass{static_cast<int16_t>(e.Kind), PassWithVariable | PassWithoutVariable});

  // The pictures as one raster, per colour plane.
  const auto block4 = Visor.GetInfoBlock4();
  const bool rasterMode = kadro::platform::GetU16(std::span<const uint8_t>(block4.data(), block4.size()), 2) == 3 || PicturesOffPrint;
  PictureRasterRefused = rasterMode && !listed(KindPicture, 1);
  if (rasterMode && listed(KindPicture, 1)) {
    const auto info = Visor.GetDriverInfo();
    const bool colourOption = kadro::platform::GetU16(std::span<const uint8_t>(info.data(), info.size()), 18) & 1;
    for (int plane = 0; plane < ColourPlaneCount(); ++plane) {
      Settings.TwoColourBackSide = plane;
      int result = 0;
      if (Visor.IsObjectOutputMode())
        result = colourOption ? SendRasterStripsRaw(dc, plane, positionIndex) : SendRasterStripsPcx(dc, plane, positionIndex);
      else
        result = SendMonochromeRaster(dc, plane, positionIndex);
      if (result < 0) return -1;
    }
  }

  // Lines and inverse boxes announce kinds of their own when the driver lists them.
  const bool separate = listed(314, 0) || listed(315, 0);
  Visor.SetKnowsKinds314And315(separate);
  SeparatePass = separate;

  // The background picture first, then every printable object in the label's print order.
  if (PrintsBackgroundPicture()) {
    TGraphics& back = *BackgroundPicture;
    back.PageNumber = GetCurrentPage();
    back.Side = GetCurrentSide();
    if (back.IsPrintable(passes.data(), static_cast<int>(passes.size())) && PrintObjectPackets(dc, back, positionIndex) < 0)
      return -1;
  }
  for (TObject* o : PrintOrder()) {
    if (!o->IsPrintable(passes.data(), static_cast<int>(passes.size()))) continue;
    if (PrintObjectPackets(dc, *o, positionIndex) < 0) return -1;
  }
  return 0;
}

std::vector<TObject*> TLabel::PrintOrder() const {
  // The z-order: what lies below prints first, as the design view draws it.
  return ZOrder;
}
