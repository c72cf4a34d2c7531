// What every label object shares when it is drawn and printed: the design-view decorations, the
// colour, brush and pen rules, the rendering into a bitmap and the bitmap records to the
// label-printer driver, and the pass test of a print run.
#include <algorithm>
#include <cmath>
#include <new>

#include "services/TDeskTop.h"
#include "variables/TLabelCore.h"
#include "objects/TObject.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/RecordBytes.h"
#include "platform/utility/TMyUIHandle.h"
#include "printer/DriverCommand.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/LzPackEscape.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinter.h"
#include "printer/TSVisor.h"
#include "services/PictureHelpers.h"
#include "variables/TVar.h"

namespace {

// A picture as the 24-bit PCX the driver takes, made by the image library from the packed bitmap;
// empty when that fails.
std::vector<uint8_t> PcxOfDib(const TDib& dib) {
  std::vector<uint8_t> pcx;
  const auto packed = DibToPackedBmp(dib);
  if (!packed || dedoz4BmpTo24BitPCX(*packed, pcx) != 0) return {};
  return pcx;
}

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

COLORREF EachChannel(COLORREF c, int divisor, int add) {
  return RGB(GetRValue(c) / divisor + add, GetGValue(c) / divisor + add, GetBValue(c) / divisor + add);
}

// The selection-frame styles of the design view.
constexpr unsigned ResizeFrameStyle = TMyUIHandle::Grips | TMyUIHandle::HandlesOut | TMyUIHandle::Framed;  // 137
constexpr unsigned MoveFrameStyle = TMyUIHandle::DashedFrame;                                             // 2
constexpr int FrameThickness = 10;
constexpr LONG kBadgeSmallest = 3, kBadgeLargest = 15;  // the badge font's heights, in pixels

// Bitmaps above this many raw bytes are packed when the driver takes packed rows.
constexpr size_t PackAbove = 2097153;
// A packet of raw colour rows holds about this many bytes.
constexpr long RawPacketBytes = 2048000;


PrinterEscapeChannel* ChannelOf(TDC& dc) {
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  return printDc ? printDc->Channel() : nullptr;
}

ObjectRecords::Record BitmapRecord(int width, int height, int bytesPerRow, int format, const uint8_t* data,
                                   size_t length) {
  return ObjectRecords::BuildBitmap(width, height, bytesPerRow, format,
                                    std::span<const uint8_t>(data, data ? length : 0));
}

}  // namespace

// --- colours, brushes, pens -------------------------------------------------------------------

COLORREF TObject::GetPrintedColor(COLORREF color) const {
  if (Label == nullptr || !Label->GetPrinter().IsKadroDriver()) return color;
  const TSVisor& visor = Label->GetVisor();
  const std::array<uint8_t, 74> info = visor.GetDriverInfo();
  const std::span<const uint8_t> words(info.data(), info.size());
  // The plane the print puts the object on, and the driver's second ink for it (as the driver
  // takes the object's announcement).
  const TLabelSettings& s = Label->GetSettings();
  const int plane = s.TwoSided ? (Side == 1 ? 1 : 0) : s.TwoColourMode ? PlaneIndex : 0;
  const std::vector<uint32_t>& inks = visor.GetColourList(0);
  if (plane == 1 && kadro::platform::GetU16(words, 12) != 0 && inks.size() >= 2) return static_cast<COLORREF>(inks[1]);
  if (kadro::platform::GetU16(words, 10) == 0) return color == White ? White : Black;
  return color;
}

COLORREF TObject::GetDrawColor() {
  if (Label != nullptr && Label->DrawsForPrinter() && ViewState != ViewEditing) return Color;
  const COLORREF c = GetPrintedColor(Color);
  if (Status == StatusWarning) return Red;
  if (Status == StatusHidden) return EachChannel(c, 2, 64);
  if (ViewState == ViewMoving || ViewState == ViewResizing) return EachChannel(c, 3, 92);
  if (ViewState == ViewEditing && Label != nullptr &&
      (Rect.left < 0 || Rect.top < 0 || Rect.right > Label->GetWidth() || Rect.bottom > Label->GetHeight()))
    return Red;
  return c;
}

COLORREF TObject::GetDisplayColor(COLORREF color) {
  if (Label != nullptr && Label->DrawsForPrinter() && ViewState != ViewEditing) return color;
  color = GetPrintedColor(color);
  if (Status == StatusWarning) return Red;
  if (Status == StatusHidden) return EachChannel(color, 2, 64);
  if (ViewState == ViewEditing && Label != nullptr &&
      (Rect.left < 0 || Rect.top < 0 || Rect.right > Label->GetWidth() || Rect.bottom > Label->GetHeight()))
    return Red;
  return color;
}

COLORREF TObject::GetShadeColor(COLORREF color, int level) {
  auto lighten = [&](int amount) {
    auto ch = [&](int v) { return static_cast<BYTE>(std::min(255, v + amount)); };
    return RGB(ch(GetRValue(color)), ch(GetGValue(color)), ch(GetBValue(color)));
  };
  switch (level) {
    case 0: return White;
    case 1: return lighten(191);
    case 2: return lighten(127);
    case 3: return lighten(63);
    default: return color;
  }
}

TBrush TObject::GetFillBrush(COLORREF color, int style) {
  switch (style) {
    case 1: return TBrush(GetDisplayColor(White));
    case 2: return TBrush(color);
    case 4: return TBrush(color, HS_BDIAGONAL);
    case 8: return TBrush(color, HS_FDIAGONAL);
    case 16: return TBrush(color, HS_VERTICAL);
    case 32: return TBrush(color, HS_HORIZONTAL);
    case 64: return TBrush(color, HS_CROSS);
    case 128: return TBrush(color, HS_DIAGCROSS);
    case 256: return TBrush(GetShadeColor(color, 1));
    case 512: return TBrush(GetShadeColor(color, 2));
    case 1024: return TBrush(GetShadeColor(color, 3));
    default: return TBrush::Hollow();
  }
}

TPen TObject::GetLinePen(COLORREF color, int width, int style) {
  if (style == 0) return TPen::Stock(NULL_PEN);
  return TPen(GetDisplayColor(style == 32 ? White : color), width, PS_INSIDEFRAME);
}

bool TObject::CanFitMark(const RECT& r) const {
  return r.right - r.left >= MarkOffset + 16 && r.bottom - r.top >= MarkOffset + 16;
}

void TObject::PaintPrinterMark(TDC& dc, const RECT& r) {
  if (!CanFitMark(r)) return;
  const int x = r.right - 16 - MarkOffset, y = r.bottom - 16;
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
  dc.SelectObject(TBrush(RGB(255, 255, 255)));
  dc.Rectangle(x + 1, y + 6, x + 15, y + 13);
  dc.Rectangle(x + 4, y + 2, x + 12, y + 7);
  dc.SelectObject(TBrush(RGB(0, 160, 0)));
  dc.Rectangle(x + 11, y + 8, x + 13, y + 10);
  MarkOffset += 16;
}

RECT TObject::DeviceRect() const {
  if (Label == nullptr) return Rect;
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  RECT r = ToDeviceRect(scale, Rect);
  const POINT origin = Label->GetOrigin();
  return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
}

// --- the design view's decorations ------------------------------------------------------------

bool TObject::DrawsDecorations() const {
  return Label != nullptr && !Label->NoDecorations && Label->GetProduction() == nullptr && !Label->DrawsForPrinter() &&
         (ViewState == ViewNormal || ViewState == ViewSelected);
}

void TObject::Paint(TDC& dc, const RECT&) {
  if (Label == nullptr) return;
  if (Label->DrawsForPrinter() && ViewState != ViewEditing) return;
  const int rop = dc.GetROP2();
  // The frames of moving and resizing are in screen pixels.
  TXY* current = Label->CurrentScale;
  Label->CurrentScale = &Label->ScreenScale;
  const RECT screen = DeviceRect();
  Label->CurrentScale = current;
  if (ViewState == ViewResizing) {
    if (Group != nullptr) return;
    TMyUIHandle(screen.Grown(1), ResizeFrameStyle, FrameThickness, ResizeFlag, -1).Paint(dc);
  } else if (ViewState == ViewMoving) {
    TMyUIHandle(screen.Grown(1), MoveFrameStyle, FrameThickness, 255, -1).Paint(dc);
  }
  dc.SetROP2(rop);
  MarkOffset = 0;
  if (!DrawsDecorations()) return;

  const RECT r = DeviceRect();
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Printer counter: a counter the printer keeps for the linked variable.
  if (DeskTop.ViewPrinterCounters && Variable != nullptr && PrinterCounter) {
    if (w > 31 && h / 2 > 7) {
      dc.SaveDC();
      dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
      dc.SelectObject(TBrush(RGB(255, 255, 0)));
      dc.Rectangle(r.right - 32, r.bottom - 8, r.right, r.bottom);
      for (int i = 0; i < 3; ++i) dc.Rectangle(r.right - 29 + 9 * i, r.bottom - 6, r.right - 23 + 9 * i, r.bottom - 2);
      dc.RestoreDC();
      MarkOffset = 32;
    }
    if (ViewState == ViewNormal) {
      dc.SaveDC();
      dc.SelectObject(TPen(RGB(0, 255, 0), 1, PS_DOT));
      dc.SelectStockObject(NULL_BRUSH);
      dc.Rectangle(r);
      dc.RestoreDC();
    }
  }
  // RFID data source.
  if (RfidRole == 450 && w >= MarkOffset + 16 && h > 15) {
    dc.SaveDC();
    dc.SelectObject(TPen(RGB(0, 0, 128), 1, PS_SOLID));
    dc.SelectObject(TBrush(RGB(255, 255, 255)));
    const int x = r.right - MarkOffset - 16;
    dc.Rectangle(x, r.bottom - 16, x + 16, r.bottom);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(x + 3, r.bottom - 13, x + 13, r.bottom - 3);
    dc.RestoreDC();
    MarkOffset += 16;
  }
  PaintBadge(dc, r);
}

void TObject::PaintBadge(TDC& dc, const RECT& r) {
  const std::string text = Variable != nullptr && LinkedVariableKind(Variable) == 7 ? LinkedVariableName(Variable) : Name;
  if (text.empty()) return;
  // The badge sits in the middle of the box, in the largest font from 15 down that lets it fit
  // there with its margins; a box too small for a font above 2 shows none.
  const int w = r.right - r.left, h = r.bottom - r.top;
  SIZE size{};
  auto fits = [&](LONG height) {
    BadgeFont.lfHeight = height;
    dc.SelectObject(TFont(BadgeFont));
    size = dc.GetTextExtent(text);
    dc.RestoreFont();
    return size.cx + 8 <= w && size.cy + 4 <= h;
  };
  LONG height = kBadgeLargest;
  if (!fits(height)) {
    // A proportional guess first, then single steps to the largest height that fits: the same
    // height as stepping down from the top, found in a few measurements (a view repaints many
    // objects at a time).
    const double across = size.cx > 0 ? static_cast<double>(w - 8) / size.cx : 1.0;
    const double down = size.cy > 0 ? static_cast<double>(h - 4) / size.cy : 1.0;
    height = std::clamp<LONG>(static_cast<LONG>(kBadgeLargest * std::min(across, down)), kBadgeSmallest,
                              kBadgeLargest - 1);
    if (fits(height)) {
      while (height + 1 < kBadgeLargest && fits(height + 1)) ++height;
      fits(height);
    } else {
      while (height - 1 >= kBadgeSmallest && !fits(height - 1)) --height;
      --height;
    }
  }
  BadgeFont.lfHeight = height;
  if (height < kBadgeSmallest) return;
  const LONG left = r.left + (w - size.cx) / 2, top = r.top + (h - size.cy) / 2;
  const RECT textRect{left, top, left + size.cx, top + size.cy};
  // The white ground reaches 4 pixels beyond the text across and 2 up and down; the text stands
  // 3 and 1 pixels into it.
  const RECT ground{textRect.left - 4, textRect.top - 2, textRect.right + 4, textRect.bottom + 2};
  dc.SaveDC();
  dc.FillRect(ground, TBrush(White));
  dc.SelectObject(TPen(RGB(0, 0, 255), 1, PS_SOLID));
  dc.SelectObject(TBrush(RGB(255, 255, 0)));
  dc.RoundRect(textRect.left - 2, textRect.top - 1, textRect.right + 2, textRect.bottom + 1, 4, 4);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(TFont(BadgeFont));
  dc.TextOut(ground.left + 3, ground.top + 1, text);
  dc.RestoreDC();
}

void TObject::PaintHandles(TDC& dc) {
  if (ViewState != ViewSelected || Group != nullptr || Label == nullptr || Label->DrawsForPrinter()) return;
  TMyUIHandle(DeviceRect().Grown(1), ResizeFrameStyle, FrameThickness, ResizeFlag, GetRotatedAnchorPoint()).Paint(dc);
}

void TObject::DrawPolyPath(TDC& dc, const POINT* points, const BYTE* types, int count) {
  POINT start{};
  for (int i = 0; i < count; ++i) {
    const BYTE type = types[i] & ~PT_CLOSEFIGURE;
    const bool close = types[i] & PT_CLOSEFIGURE;
    if (type == PT_MOVETO) {
      dc.MoveTo(points[i].x, points[i].y);
      start = points[i];
    } else if (type == PT_LINETO) {
      dc.LineTo(points[i].x, points[i].y);
      if (close) dc.LineTo(start.x, start.y);
    } else if (type == PT_BEZIERTO && i + 2 < count) {
      const BYTE kinds[3] = {PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
      dc.PolyDraw(points + i, kinds, 3);
      if (types[i + 2] & PT_CLOSEFIGURE) dc.LineTo(start.x, start.y);
      i += 2;
    }
  }
}

// --- rendering into a bitmap ------------------------------------------------------------------

TObject::SavedOrigin TObject::PlaceAtDeviceOrigin(POINT corner) {
  SavedOrigin saved{Label->GetStoredDrawOrigin(), Label->GetPrintOrigin()};
  // The object's own corner on the current scale, without any origin, goes to `corner`.
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const RECT device = ToDeviceRect(scale, Rect);
  const POINT at{device.left - corner.x, device.top - corner.y};
  Label->SetDrawOrigin(POINT{-at.x, -at.y});
  Label->SetPrintOrigin(POINT{-at.x - Label->GetPrintExtent().x, -at.y - Label->GetPrintExtent().y});
  return saved;
}

void TObject::RestoreOrigin(const SavedOrigin& saved) {
  Label->SetDrawOrigin(saved.draw);
  Label->SetPrintOrigin(saved.print);
}

void TObject::RenderToBitmap(TDC& reference, const RECT& r, bool forPrint, bool dither, COLORREF planeColor) {
  FreePrintBitmap();
  if (Label == nullptr) return;
  int width = r.right - r.left, height = r.bottom - r.top;
  TXY* const savedScale = Label->CurrentScale;
  const int savedPreviewZoom = Label->PreviewScale.zoom;
  const bool savedForPrint = Label->RenderingForPrint;
  if (!forPrint) {
    // On screen a large object is rendered at most 1000 pixels on its larger side.
    int zoom = Label->ScreenScale.zoom;
    const int larger = std::max(width, height);
    if (larger > 1000) {
      width = static_cast<int>(static_cast<long long>(width) * 1000 / larger);
      height = static_cast<int>(static_cast<long long>(height) * 1000 / larger);
      zoom = std::max(3, static_cast<int>(static_cast<long long>(zoom) * 1000 / larger));
    }
    Label->PreviewScale = Label->ScreenScale;
    Label->PreviewScale.zoom = zoom;
    Label->CurrentScale = &Label->PreviewScale;
  } else {
    // For the printer the object is drawn at the printer's resolution.
    Label->RenderingForPrint = true;
    Label->CurrentScale = &Label->PrinterScale;
  }
  // For the printer the rectangle may be the part of the object on the label (or one packet of
  // it): the object is drawn where that part lands at the bitmap's corner.
  POINT corner{0, 0};
  if (forPrint) {
    const RECT own = DeviceRect();
    corner = POINT{own.left - r.left, own.top - r.top};
  }
  const SavedOrigin origin = PlaceAtDeviceOrigin(corner);

  width = std::max(1, width);
  height = std::max(1, height);
  TSVisor& visor = Label->GetVisor();
  const bool objectMode = visor.HasDriverData() && visor.IsObjectOutputMode();
  // One colour plane of a picture of several colours: drawn in colour first, then its dots of
  // the plane's colour become black and all others white.
  const bool planeOfColours = forPrint && planeColor != CLR_INVALID && Kind == KindPicture && IsMultiColor() &&
                              Label->PrintsInColourPlanes();
  std::unique_ptr<TScreenDC> screen;
  TDC* working = &reference;
  if (objectMode && !visor.IsObjectOutputModeOption()) {
    screen = std::make_unique<TScreenDC>();
    working = screen.get();
  }
  // Outside object mode the driver takes monochrome rows only, whatever the printer's colours.
  auto bitmap = forPrint && visor.HasDriverData() && !objectMode ? std::make_shared<TBitmap>(width, height, 1, 1)
                                                                  : std::make_shared<TBitmap>(*working, width, height);
  // White to start from, set straight into the pixels: drawing a white rectangle over a bitmap
  // of every text of every label cost as much as the text.
  bitmap->Fill(RGB(255, 255, 255));
  {
    TMemoryDC memory(*working);
    memory.SelectObject(*bitmap);
    memory.SelectStockObject(WHITE_BRUSH);
    memory.SelectStockObject(WHITE_PEN);
    if (planeOfColours) {
      TScreenDC screenDc;
      TBitmap colour(screenDc, width, height);
      colour.Fill(RGB(255, 255, 255));
      TMemoryDC colourDc(screenDc);
      colourDc.SelectObject(colour);
      Paint(colourDc, Rect);
      colourDc.RestoreBitmap();
      memory.SetDIBitsToDevice(0, 0, PlaneDots(TDib(colour, 24), planeColor, visor.GetColourList(0)));
    } else if (forPrint && Label->HalftoneOption && !objectMode) {
      // Halftone: drawn in colour first, then brought to the device.
      TScreenDC screenDc;
      TBitmap colour(screenDc, width, height);
      TMemoryDC colourDc(screenDc);
      colourDc.SelectObject(colour);
      colourDc.SelectStockObject(WHITE_BRUSH);
      colourDc.SelectStockObject(WHITE_PEN);
      colourDc.Rectangle(0, 0, width + 1, height + 1);
      Paint(colourDc, Rect);
      memory.SetStretchBltMode(Kind != KindBarcode ? HALFTONE : BLACKONWHITE);
      memory.StretchBlt(0, 0, width, height, colourDc, 0, 0, width, height, SRCCOPY);
      colourDc.RestoreBitmap();
    } else {
      Paint(memory, Rect);
    }
    if (!forPrint && dither) {
      if (const std::unique_ptr<TDib> lighter = AdjustDibBrightness(TDib(*bitmap, 24), 100))
        memory.SetDIBitsToDevice(0, 0, *lighter);
    }
    memory.RestoreObjects();
    memory.RestoreBitmap();
  }
  PrintBitmap = std::move(bitmap);

  RestoreOrigin(origin);
  Label->PreviewScale.zoom = savedPreviewZoom;
  Label->CurrentScale = savedScale;
  Label->RenderingForPrint = savedForPrint;
}

TDib TObject::PlaneDots(const TDib& picture, COLORREF planeColor, const std::vector<uint32_t>& colours) {
  // Each dot takes the nearest of the printer's colours, or of the paper's white; the dots whose
  // nearest colour is the plane's print.
  auto distance = [](COLORREF a, COLORREF b) {
    const int r = GetRValue(a) - GetRValue(b), g = GetGValue(a) - GetGValue(b), bl = GetBValue(a) - GetBValue(b);
    return r * r + g * g + bl * bl;
  };
  const COLORREF plane = planeColor & 0xFFFFFF;
  TDib dots(picture.Width(), picture.Height(), 24);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const COLORREF c = picture.GetPixel(x, y) & 0xFFFFFF;
      COLORREF nearest = White;
      int best = distance(c, White);
      for (uint32_t ink : colours)
        if (const int d = distance(c, ink & 0xFFFFFF); d < best) {
          best = d;
          nearest = ink & 0xFFFFFF;
        }
      dots.SetPixel(x, y, nearest == plane ? RGB(0, 0, 0) : White);
    }
  return dots;
}

// --- print packets and bitmap records ---------------------------------------------------------

int TObject::CountPrintPackets(TDC* screenDc) {
  if (Label == nullptr) return 1;
  TSVisor& visor = Label->GetVisor();
  if (!visor.HasDriverData() || !visor.IsObjectOutputMode()) return 1;
  // Only pictures are cut into strips: a shape, text or barcode the printer draws itself from its
  // one record would be drawn whole in every strip (a box would get an edge across its middle).
  if (GetPrintKind() != KindPicture) {
    PrintPacketCount = 1;
    return 1;
  }
  if (!ContentsChanged && Label->GetProduction() != nullptr && PrintPacketCount != 0) return PrintPacketCount;
  TScreenDC fallback;
  TDC& screen = screenDc ? *screenDc : static_cast<TDC&>(fallback);
  const RECT r = DeviceRect();
  const int width = std::max<LONG>(1, r.right - r.left), height = std::max<LONG>(1, r.bottom - r.top);
  if (visor.IsObjectOutputModeOption()) {
    const long bitsPerPixel = screen.GetDeviceCaps(BITSPIXEL) * screen.GetDeviceCaps(PLANES);
    const long bytesPerRow = std::max(2L, ((bitsPerPixel * width + 15) / 16) * 2);
    const long rows = std::max(1L, RawPacketBytes / bytesPerRow);
    PrintPacketCount = static_cast<int>((height - 1) / rows + 1);
    return PrintPacketCount;
  }
  if (!PrintBitmap) {
    // Rendered as it will print: on the printer's scale, the whole object.
    TXY* const current = Label->CurrentScale;
    Label->CurrentScale = &Label->PrinterScale;
    const RECT whole = DeviceRect();
    Label->CurrentScale = current;
    RenderToBitmap(screen, whole, true, false, Color);
  }
  size_t size = 0;
  if (PrintBitmap) size = PcxOfDib(TDib(*PrintBitmap, 24)).size();
  // Below 0x40000 one packet; from 0x42000 one per 0x42000 bytes; in between one still.
  PrintPacketCount = size < 0x42000 ? 1 : static_cast<int>(size / 0x42000);
  FreePrintBitmap();
  return PrintPacketCount;
}

RECT TObject::GetPrintPacketRect(int i) {
  if (Label == nullptr || !Label->GetVisor().HasDriverData() || !Label->GetVisor().IsObjectOutputMode() ||
      PrintPacketCount <= 1)
    return Rect;
  const int n = PrintPacketCount;
  RECT r = Rect;
  if (Label->GetOrientation() == DMORIENT_LANDSCAPE) {
    const double w = static_cast<double>(Width()) / n;
    r.left = Rect.left + static_cast<LONG>(i * w);
    r.right = i + 1 == n ? Rect.right : Rect.left + static_cast<LONG>((i + 1) * w);
  } else {
    const double h = static_cast<double>(Height()) / n;
    r.top = Rect.top + static_cast<LONG>(i * h);
    r.bottom = i + 1 == n ? Rect.bottom : Rect.top + static_cast<LONG>((i + 1) * h);
  }
  return r;
}

const std::vector<uint8_t>& TObject::WhiteDotPcx() {
  static const std::vector<uint8_t> pcx = [] {
    TDib dot(1, 1, 24);
    dot.SetPixel(0, 0, White);
    return PcxOfDib(dot);
  }();
  return pcx;
}

int TObject::PrintAsBitmap(TDC& dc, const RECT& deviceRect, COLORREF planeColor) {
  if (Label == nullptr) return -1;
  PrinterEscapeChannel* channel = ChannelOf(dc);
  TSVisor& visor = Label->GetVisor();
  if (channel == nullptr || !visor.HasDriverData()) return -1;
  const bool objectMode = visor.IsObjectOutputMode();
  const bool rawColour = visor.IsObjectOutputModeOption();
  const int width = deviceRect.right - deviceRect.left, height = deviceRect.bottom - deviceRect.top;
  auto send = [&](ObjectRecords::Record& record) {
    // Without memory for it the record is skipped; a size its fields cannot hold fails the print.
    if (!record) return record.Error().Field == "memory" ? 0 : -1;
    int16_t reply = 0;
    return visor.SendEscape(channel, DF_Bitmap, record.Bytes(), &reply) < 0 ? -1 : 0;
  };

  if (!ContentsChanged && objectMode && Label->GetProduction() != nullptr && PrintPacketCount != 0) {
    // The driver holds the picture from the last label: it prints it again.
    ObjectRecords::Record repeat = BitmapRecord(width, height, 0, rawColour ? 4 : 2, nullptr, 0);
    return send(repeat);
  }

  if (objectMode && (width < 1 || height < 1)) {
    static const uint8_t whiteRow[4] = {0xFF, 0xFF, 0xFF, 0x00};
    ObjectRecords::Record dot = rawColour ? BitmapRecord(1, 1, 4, 4, whiteRow, 4)
                                         : BitmapRecord(1, 1, 4, 2, WhiteDotPcx().data(), WhiteDotPcx().size());
    return send(dot);
  }

  RenderToBitmap(dc, deviceRect, true, false, planeColor);
  if (!PrintBitmap) return -1;
  const TBitmap& bitmap = *PrintBitmap;
  int result = 0;
  if (!objectMode || rawColour) {
    // The rows go into a buffer kept from object to object: a fresh one per object cost a large
    // allocation and its zero fill for every text of every label.
    static thread_local std::vector<uint8_t> rows;
    rows.resize(static_cast<size_t>(bitmap.WidthBytes()) * static_cast<size_t>(bitmap.Height()));
    bitmap.GetBitmapBits(static_cast<long>(rows.size()), rows.data());
    const int bytesPerRow = bitmap.WidthBytes();
    ObjectRecords::Record record;
    const auto toolCaps = visor.GetToolCaps();
    const bool packs = !objectMode && rows.size() > PackAbove &&
                       kadro::platform::GetU16(std::span<const uint8_t>(toolCaps.data(), toolCaps.size()), 2) == 2;
    if (packs) {
      std::vector<uint8_t> packed(LzPackBound(rows.size()));
      const size_t length = LzPackEscape(rows.data(), packed.data(), rows.size());
      // Rows that would not come out shorter go as they are.
      if (length > 0 && length < rows.size())
        record = BitmapRecord(bitmap.Width(), bitmap.Height(), bytesPerRow, 1, packed.data(), length);
    }
    if (!record)
      record = BitmapRecord(bitmap.Width(), bitmap.Height(), bytesPerRow, objectMode ? 4 : 0, rows.data(), rows.size());
    result = send(record);
  } else {
    TDib dib(bitmap, 24);
    const bool flag = visor.GetQueryValue() != 0;
    long turn = 0;
    if (Label->GetOrientation() == DMORIENT_LANDSCAPE) turn = flag ? 270 : 90;
    else if (flag) turn = 180;
    if (turn != 0) {
      // Without memory to turn it the picture would come out the wrong way round: not sent.
      std::unique_ptr<TDib> turned = TransformDib(dib, turn, 0, 0);
      if (!turned) {
        FreePrintBitmap();
        return -1;
      }
      dib = std::move(*turned);
    }
    const std::vector<uint8_t> pcx = PcxOfDib(dib);
    if (pcx.empty()) {
      FreePrintBitmap();
      return -1;
    }
    const int bytesPerRow = ((24 * bitmap.Width() + 15) / 16) * 2;
    ObjectRecords::Record record = BitmapRecord(width, height, bytesPerRow, 2, pcx.data(), pcx.size());
    result = send(record);
  }
  FreePrintBitmap();
  return result;
}

// --- print passes -----------------------------------------------------------------------------

bool TObject::GoesInPictureRaster() {
  return (Kind == KindPicture || Kind == KindOle) && GetPrintKind() != KindPictureAlias;
}

bool TObject::IsPrintable(const TPrintPass* passTable, int count) {
  if (Status == StatusHidden) return false;
  if (Label == nullptr) return false;
  TSVisor& visor = Label->GetVisor();
  const uint32_t printKind = GetPrintKind();
  const auto block4 = visor.GetInfoBlock4();
  // Picture and OLE objects go in the label's picture raster when the driver takes one; an
  // object of another kind that prints as a picture goes by itself, or it would not print. A
  // driver in raster mode that does not take pictures into its raster gets them as objects.
  if (GoesInPictureRaster() && !Label->PictureRasterRefused &&
      (kadro::platform::GetU16(std::span(block4.data(), block4.size()), 2) == 3 || Label->PicturesOffPrint))
    return false;
  if (Status == StatusWarning && !DeskTop.PrintInvalidElements) return false;
  if ((Width() == 0 || Height() == 0) && kadro::platform::GetU16(std::span(block4.data(), block4.size()), 4) == 0)
    return false;
  if (PageNumber != Label->GetCurrentPage()) return false;
  // Both colours of a side print; the announcement names the colour an object takes.
  for (int i = 0; i < count; ++i) {
    if (static_cast<uint32_t>(passTable[i].Kind) != printKind) continue;
    const uint8_t flags = passTable[i].Flags;
    if (Label->IsStoringForRecall() && !IsPrinterNative() && Kind == KindText)
      return (flags & PassWithoutVariable) != 0;
    return (Variable != nullptr && (flags & PassWithVariable)) || (Variable == nullptr && (flags & PassWithoutVariable)) ||
           (AnchorChainHasVariable() && (flags & PassWithVariable));
  }
  return false;
}

void TObject::AllocatePrintValues(int n) {
  ValueCache.reset();
  if (Variable == nullptr || n <= 0) return;
  ValueCache = std::make_unique<TValueCache>();
  ValueCache->Texts.resize(static_cast<size_t>(n));
  ValueCache->Numbers.assign(static_cast<size_t>(n), -1);
}
