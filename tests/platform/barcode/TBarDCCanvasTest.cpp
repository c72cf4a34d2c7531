#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarDCCanvas.h"
#include "platform/barcode/TBarRecordCanvas.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/checkdigit/TAlgo.h"
#include "platform/gdi/TDib.h"
#include "platform/gdi/TPrintDC.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/KadroFixture.h"

namespace bc = kadro::platform::barcode;
using kadro::test::ReadWithDmtx;
using kadro::test::ReadWithZbar;

namespace {

constexpr int kMargin = 20;

// One byte of grey per pixel, rows top first: 0 ink, 255 paper.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> gray;
  uint8_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return gray[size_t(y) * size_t(width) + size_t(x)];
  }
};

uint8_t GrayOf(COLORREF c) {
  return static_cast<uint8_t>((GetRValue(c) * 299u + GetGValue(c) * 587u + GetBValue(c) * 114u) / 1000u);
}

// The bitmap's pixels read back the way a printer gets them: as a DIB (1 bit per pixel for a
// monochrome device).
Image ReadBack(const TBitmap& bitmap) {
  const TDib dib(bitmap, bitmap.IsMonochrome() ? 1 : 24);
  Image out{dib.Width(), dib.Height(), {}};
  out.gray.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.gray[size_t(y) * size_t(out.width) + size_t(x)] = GrayOf(dib.GetPixel(x, y));
  return out;
}

Image FromRaster(const TBarRasterCanvas& raster) { return Image{raster.Width(), raster.Height(), raster.GrayBytes()}; }

// Where two images differ, for the failure message.
std::string Difference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height)
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) + "x" +
           std::to_string(b.height);
  size_t count = 0;
  std::string first;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y) && count++ == 0)
        first = " first at " + std::to_string(x) + "," + std::to_string(y) + " (" + std::to_string(a.At(x, y)) +
                " against " + std::to_string(b.At(x, y)) + ")";
  return std::to_string(count) + " pixels differ" + first;
}

// Ink bounds of an image within an area; empty when there is none.
RECT InkBounds(const Image& img, RECT area) {
  RECT r{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (img.At(x, y) < 128) {
        r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r;
}

// What a printer's device context looks like to the barcode: a monochrome page at its resolution.
std::unique_ptr<TPrintDC> Printer(int dpi, std::string& pdf) {
  return std::make_unique<TPrintDC>(
      MakePageBufferDriver(TPageFormat::Pdf, &pdf, TDeviceCaps::Printer(dpi * 4, dpi * 6, dpi, dpi)));
}

class BarcodeOnDCTest : public kadro::test::KadroTest {
 protected:
  TAlgo algo;
  TBarServerBase base{1, "", false, &algo, false, 12};
  TLabelBarServer server{&base};

  TBarcodeData Encoded(int32_t type, const std::u16string& text, int dpi, uint8_t turns = 0, bool withText = true) {
    server.SetDefaultBarcode(type, 0);
    TBarcodeData data;
    server.SetDefaults(MakeScale(dpi), data);
    data.Rotation = turns;
    if (!withText) data.TextPosition = BarTextNone;
    TAxisData ax, ay;
    SIZE size{};
    EXPECT_EQ(server.ProcessBarcode(MakeScale(dpi), data, text.data(), int(text.size()), ax, ay, size), 0);
    return data;
  }

  // A rectangle of the upright symbol (dots) where it lands in the image: turned
  // counter-clockwise with the barcode and moved by the margin.
  static RECT Placed(const TBarcodeData& data, const RECT& r) {
    const LONG w = data.SymbolWidth, h = data.SymbolHeight;
    auto turn = [&](LONG x, LONG y) -> POINT {
      switch (data.Rotation & 3) {
        case 1: return {y, w - x};
        case 2: return {w - x, h - y};
        case 3: return {h - y, x};
        default: return {x, y};
      }
    };
    const POINT a = turn(r.left, r.top), b = turn(r.right, r.bottom);
    return RECT{std::min(a.x, b.x) + kMargin, std::min(a.y, b.y) + kMargin, std::max(a.x, b.x) + kMargin,
                std::max(a.y, b.y) + kMargin};
  }

  static SIZE ImageSize(const TBarcodeData& data, double factor = 1) {
    const bool sideways = data.Rotation & 1;
    const double w = sideways ? data.SymbolHeight : data.SymbolWidth,
                 h = sideways ? data.SymbolWidth : data.SymbolHeight;
    return SIZE{LONG(std::ceil(w * factor)) + 2 * kMargin, LONG(std::ceil(h * factor)) + 2 * kMargin};
  }

  // The reference: the engine's own raster, the symbol kMargin pixels from the corner.
  Image OnRaster(const TXY& scale, TBarcodeData& data, const std::u16string& text, SIZE size) {
    TBarRasterCanvas raster(size.cx, size.cy);
    server.PaintBarcode(scale, raster, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data, text.data(),
                        int(text.size()));
    return FromRaster(raster);
  }

  // The same paint on a memory device context compatible with device, into a white bitmap of
  // that device's kind; prepare may set the context up first (mapping, origins, clip).
  Image OnMemoryDC(const TDC& device, const TXY& scale, TBarcodeData& data, const std::u16string& text, SIZE size,
                   const std::function<void(TDC&)>& prepare = nullptr) {
    TMemoryDC mem(device);
    TBitmap bitmap(mem, size.cx, size.cy);
    bitmap.Fill(RGB(255, 255, 255));
    mem.SelectObject(bitmap);
    if (prepare) prepare(mem);
    server.PaintBarcode(scale, mem, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data, text.data(), int(text.size()));
    mem.RestoreBitmap();
    return ReadBack(bitmap);
  }
};

struct Symbol {
  int32_t type;
  std::u16string text;
  uint8_t turns;
};

const std::u16string kGs1Data =
    u"\u00BC"
    u"0109501101530003"
    u"17260101"
    u"10BATCH7";

TEST_F(BarcodeOnDCTest, PrinterMemoryDCGetsTheRasterPixelForPixel) {
  // Bars, hexagons and rings of every kind of symbol, upright and turned; the human-readable
  // line is drawn with other fonts on the two canvases and is left out here.
  const Symbol symbols[] = {
      {bc::TypeCode128, u"Kadro label 128", 0},
      {bc::TypeCode128, u"TURNED 128", 1},
      {bc::TypeEan13, u"400638133393", 0},
      {bc::TypeGs1_128, kGs1Data, 2},
      {bc::TypeQrCode, u"https://example.org/kadro?id=42", 0},
      {bc::TypeDataMatrix, u"Kadro DataMatrix 0123456789", 3},
      {bc::TypeMaxiCode, u"MaxiCode from Kadro", 0},
      {bc::TypeUspsIntelligentMail, u"01234567094987654321", 0},
      {bc::TypePdf417, u"PDF417 on a printer", 0},
  };
  for (int dpi : {203, 300}) {
    std::string pdf;
    auto printer = Printer(dpi, pdf);
    ASSERT_TRUE(printer->IsMonochrome());
    for (const Symbol& s : symbols) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi, type " + std::to_string(s.type) + ", turns " + std::to_string(s.turns));
      TBarcodeData data = Encoded(s.type, s.text, dpi, s.turns, false);
      const SIZE size = ImageSize(data);
      const TXY scale = MakeScale(dpi);
      const Image expected = OnRaster(scale, data, s.text, size);
      const Image got = OnMemoryDC(*printer, scale, data, s.text, size);
      EXPECT_TRUE(got.gray == expected.gray) << Difference(got, expected);
      EXPECT_LT(InkBounds(got, RECT{0, 0, size.cx, size.cy}).left, size.cx) << "nothing painted";
    }
  }
}

TEST_F(BarcodeOnDCTest, RecordedSymbolGivesTheRasterByteForByte) {
  // What the label-printer driver puts on its pages: bars kept as rectangles, letters and round
  // or slanted shapes as patches painted by cairo over what lies under them. Replayed they must
  // give the raster's grey levels exactly, human-readable lines (in every turn and place),
  // hexagons, rings and a colour included.
  const struct {
    Symbol symbol;
    bool withText;
    int dpi;
    COLORREF colour;
  } cases[] = {
      {{bc::TypeCode128, u"0000001", 0}, true, 203, RGB(0, 0, 0)},
      {{bc::TypeCode128, u"Kadro label 128", 1}, true, 300, RGB(0, 0, 0)},
      {{bc::TypeCode128, u"TURNED 128", 2}, true, 203, RGB(0, 0, 0)},
      {{bc::TypeCode128, u"TURNED 128", 3}, true, 203, RGB(0, 0, 0)},
      {{bc::TypeEan13, u"400638133393", 0}, true, 203, RGB(0, 0, 0)},
      {{bc::TypeGs1_128, kGs1Data, 0}, true, 300, RGB(0, 0, 0)},
      {{bc::TypeQrCode, u"https://example.org/kadro?id=42", 0}, false, 203, RGB(0, 0, 0)},
      {{bc::TypeMaxiCode, u"MaxiCode from Kadro", 1}, false, 300, RGB(0, 0, 0)},
      {{bc::TypePdf417, u"PDF417 on a printer", 0}, false, 203, RGB(0, 0, 0)},
      {{bc::TypeUspsIntelligentMail, u"01234567094987654321", 0}, true, 203, RGB(0, 0, 0)},
      {{bc::TypeCode128, u"RED-128", 0}, true, 203, RGB(200, 30, 30)},
  };
  // Twice through the table: a thread lays every canvas's text out with the layout it keeps, and
  // a symbol after a turned one, or after one in another size, must come out as the first time.
  for (int pass = 0; pass < 2; ++pass)
  for (const auto& c : cases) {
    SCOPED_TRACE("pass " + std::to_string(pass) + ", type " + std::to_string(c.symbol.type) + ", turns " +
                 std::to_string(c.symbol.turns));
    TBarcodeData data = Encoded(c.symbol.type, c.symbol.text, c.dpi, c.symbol.turns, c.withText);
    data.Color = c.colour;
    const SIZE size = ImageSize(data);
    const TXY scale = MakeScale(c.dpi);
    const Image expected = OnRaster(scale, data, c.symbol.text, size);
    TBarRecordCanvas recorded(size.cx, size.cy);
    server.PaintBarcode(scale, recorded, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data, c.symbol.text.data(),
                        int(c.symbol.text.size()));
    const Image got{recorded.Width(), recorded.Height(), recorded.GrayBytes()};
    EXPECT_TRUE(got.gray == expected.gray) << Difference(got, expected);
    EXPECT_LT(InkBounds(got, RECT{0, 0, size.cx, size.cy}).left, size.cx) << "nothing painted";
    // The bars stay rectangles: a symbol of bars needs no patch but for its line of letters.
    if (c.symbol.type == bc::TypeCode128) {
      EXPECT_EQ(std::count_if(recorded.Steps().begin(), recorded.Steps().end(),
                              [](const TBarRecordCanvas::Step& s) { return s.Patch >= 0; }),
                c.withText ? 1 : 0);
    }
  }
}

TEST_F(BarcodeOnDCTest, ColourPreviewDCGetsTheRasterPixelForPixel) {
  // A preview on the screen: 96 dpi at 200 % of a 203 dpi printer's symbol, in the placeholder
  // red, so that both the scaling and the colour reach the device unchanged.
  TMemoryDC screen;
  const TXY scale = MakeScale(96, 200);
  for (const Symbol& s : {Symbol{bc::TypeDataMatrix, u"SCREEN PREVIEW", 0}, Symbol{bc::TypeMaxiCode, u"ON SCREEN", 1},
                          Symbol{bc::TypeCode128, u"PREVIEW-128", 0}}) {
    SCOPED_TRACE(s.type);
    TBarcodeData data = Encoded(s.type, s.text, 203, s.turns, false);
    data.Color = RGB(255, 0, 0);
    const SIZE size = ImageSize(data, 192.0 / 203);
    const Image expected = OnRaster(scale, data, s.text, size);
    const Image got = OnMemoryDC(screen, scale, data, s.text, size);
    EXPECT_TRUE(got.gray == expected.gray) << Difference(got, expected);
    EXPECT_NE(std::find(got.gray.begin(), got.gray.end(), GrayOf(RGB(255, 0, 0))), got.gray.end());
  }
}

TEST_F(BarcodeOnDCTest, PaintedOnAPrinterDCTheSymbolsReadBack) {
  const struct {
    int32_t type;
    std::u16string text;
    std::string expected;  // "<zbar symbology>:<data>", or "DataMatrix:<data>" for libdmtx
  } cases[] = {
      {bc::TypeCode128, u"Kadro label 128", "CODE-128:Kadro label 128"},
      {bc::TypeEan13, u"400638133393", "EAN-13:4006381333931"},
      {bc::TypeGs1_128, kGs1Data,
       "CODE-128:0109501101530003172601011"
       "0BATCH7"},
      {bc::TypeQrCode, u"https://example.org/kadro?id=42", "QR-Code:https://example.org/kadro?id=42"},
      {bc::TypeDataMatrix, u"Kadro DataMatrix 0123456789", "DataMatrix:Kadro DataMatrix 0123456789"},
  };
  for (int dpi : {203, 300}) {
    std::string pdf;
    auto printer = Printer(dpi, pdf);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi, " + c.expected);
      TBarcodeData data = Encoded(c.type, c.text, dpi);
      const SIZE size = ImageSize(data);
      const Image got = OnMemoryDC(*printer, MakeScale(dpi), data, c.text, size);
      if (c.expected.rfind("DataMatrix:", 0) == 0) {
        EXPECT_EQ("DataMatrix:" + ReadWithDmtx(got.gray, got.width, got.height), c.expected);
      } else {
        auto found = ReadWithZbar(got.gray, got.width, got.height);
        ASSERT_EQ(found.size(), 1u);
        std::string read = found[0];
        read.erase(std::remove(read.begin(), read.end(), '\x1d'), read.end());  // FNC1 separators
        EXPECT_EQ(read, c.expected);
      }
    }
  }
}

TEST_F(BarcodeOnDCTest, HumanReadableLineIsDrawnWithTheDeviceFontInItsPlace) {
  // Code 128 at 300 dpi with its line below the bars, upright and turned: the DC's line takes
  // the place of the raster's (same band, same centre), and it is set in the font the
  // description names, through the device context's own text output.
  const std::u16string text = u"LINE-128";
  for (uint8_t turns = 0; turns < 4; ++turns) {
    SCOPED_TRACE(turns);
    TBarcodeData data = Encoded(bc::TypeCode128, text, 300, turns);
    data.TextFont.Face = "Liberation Mono";
    const SIZE size = ImageSize(data);
    TRecordingDC printer(TDeviceCaps::Printer(size.cx, size.cy, 300, 300));
    server.PaintBarcode(MakeScale(300), printer, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data,
                        text.data(), int(text.size()));
    auto calls = printer.CallsNamed("ExtTextOut");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].args.find("\"LINE-128\""), std::string::npos) << calls[0].ToString();
    EXPECT_EQ(calls[0].font.rfind("\"Liberation Mono\" -", 0), 0u) << calls[0].font;
    const std::string escapement = turns ? " esc" + std::to_string(turns * 900) : std::string();
    EXPECT_EQ(calls[0].font.find(" esc"), turns ? calls[0].font.find(escapement) : std::string::npos) << calls[0].font;
    EXPECT_NE(calls[0].font.find(" esc") == std::string::npos, turns != 0) << calls[0].font;

    const Image got = ReadBack(*printer.Raster());
    const Image expected = OnRaster(MakeScale(300), data, text, size);
    // The bars and the band of the line below them, in the upright symbol's dots, turned as
    // the barcode is.
    const RECT bars =
        Placed(data, RECT{0, data.QuietZoneSizes[1], data.SymbolWidth, data.QuietZoneSizes[1] + data.BarHeight});
    const RECT band =
        Placed(data, RECT{0, data.QuietZoneSizes[1] + data.BarHeight, data.SymbolWidth, data.SymbolHeight});
    const RECT mine = InkBounds(got, band), theirs = InkBounds(expected, band);
    ASSERT_FALSE(mine.IsEmpty());
    ASSERT_FALSE(theirs.IsEmpty());
    // Both lines are centred on the symbol; the fonts differ, so the extents only nearly match.
    const double along = turns % 2 ? (mine.top + mine.bottom) / 2.0 - (theirs.top + theirs.bottom) / 2.0
                                   : (mine.left + mine.right) / 2.0 - (theirs.left + theirs.right) / 2.0;
    EXPECT_LE(std::fabs(along), 2.0);
    const LONG mineDepth = turns % 2 ? mine.right - mine.left : mine.bottom - mine.top;
    const LONG theirDepth = turns % 2 ? theirs.right - theirs.left : theirs.bottom - theirs.top;
    EXPECT_LE(std::abs(mineDepth - theirDepth), 3) << mineDepth << " against " << theirDepth;
    // The line stays out of the bars: there both canvases hold the same pixels.
    for (int y = bars.top; y < bars.bottom; ++y)
      for (int x = bars.left; x < bars.right; ++x) ASSERT_EQ(got.At(x, y), expected.At(x, y)) << x << "," << y;
  }
}

TEST_F(BarcodeOnDCTest, CallersMappingIsLeftAloneAndBarsStayOnWholePixels) {
  const struct Setup {
    const char* name;
    std::function<void(TDC&)> prepare;
    POINT shift;  // where the logical origin lies on the device
  } setups[] = {
      {"metric units, y upwards", [](TDC& dc) { dc.SetMapMode(MM_LOMETRIC); }, {0, 0}},
      {"scaled anisotropic",
       [](TDC& dc) {
         dc.SetMapMode(MM_ANISOTROPIC);
         dc.SetWindowExt(1000, 1000);
         dc.SetViewportExt(317, 250);
       },
       {0, 0}},
      {"turned and scaled world",
       [](TDC& dc) {
         dc.SetGraphicsMode(GM_ADVANCED);
         const double a = 0.5;
         dc.SetWorldTransform(XFORM{float(1.5 * std::cos(a)), float(1.5 * std::sin(a)), float(-1.5 * std::sin(a)),
                                    float(1.5 * std::cos(a)), 0, 0});
       },
       {0, 0}},
      {"moved viewport", [](TDC& dc) { dc.SetViewportOrg(37, 11); }, {37, 11}},
      {"moved window in metric units",
       [](TDC& dc) {
         dc.SetMapMode(MM_LOMETRIC);
         dc.SetWindowOrg(-100, 50);  // 10 mm right, 5 mm down at 300 dpi: 118 and 59 pixels
       },
       {118, 59}},
      {"objects and modes of the caller",
       [](TDC& dc) {
         dc.SelectObject(TPen(RGB(0, 0, 0), 5));
         dc.SelectObject(TBrush(RGB(0, 0, 0), HS_DIAGCROSS));
         dc.SelectObject(TFont("Liberation Serif", -40, 0, 900));
         dc.SetROP2(R2_NOT);
         dc.SetPolyFillMode(ALTERNATE);
         dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
         dc.SetBkMode(OPAQUE);
         dc.SetTextColor(RGB(255, 255, 255));
       },
       {0, 0}},
  };
  std::string pdf;
  auto printer = Printer(300, pdf);
  const TXY scale = MakeScale(300);
  // Bars and, for the raster modes of figures, MaxiCode's hexagons and rings.
  for (const Symbol& symbol :
       {Symbol{bc::TypeCode128, u"WHOLE PIXELS 0123", 0}, Symbol{bc::TypeMaxiCode, u"MAXI 0123", 0}}) {
    const std::u16string& text = symbol.text;
    TBarcodeData data = Encoded(symbol.type, text, 300);
    SIZE size = ImageSize(data);
    size.cx += 150, size.cy += 80;
    const Image plain = OnMemoryDC(*printer, scale, data, text, size);
    for (const Setup& s : setups) {
      SCOPED_TRACE(std::string(s.name) + ", type " + std::to_string(symbol.type));
      std::string before, after;
      auto describe = [](const TDC& dc) {
        const XFORM w = dc.GetWorldTransform();
        RECT clip{};
        dc.GetClipBox(clip);
        return std::to_string(dc.GetMapMode()) + " " + std::to_string(dc.GetGraphicsMode()) + " win " +
               std::to_string(dc.GetWindowOrg().x) + "," + std::to_string(dc.GetWindowOrg().y) + " " +
               std::to_string(dc.GetWindowExt().cx) + "x" + std::to_string(dc.GetWindowExt().cy) + " view " +
               std::to_string(dc.GetViewportOrg().x) + "," + std::to_string(dc.GetViewportOrg().y) + " " +
               std::to_string(dc.GetViewportExt().cx) + "x" + std::to_string(dc.GetViewportExt().cy) + " world " +
               std::to_string(w.eM11) + " " + std::to_string(w.eM12) + " " + std::to_string(w.eM21) + " " +
               std::to_string(w.eM22) + " " + std::to_string(w.eDx) + " " + std::to_string(w.eDy) + " pen " +
               dc.GetCurrentPen().Describe() + " brush " + dc.GetCurrentBrush().Describe() + " font " +
               dc.GetCurrentFont().Describe() + " rop2 " + std::to_string(dc.GetROP2()) + " fill " +
               std::to_string(dc.GetPolyFillMode()) + " align " + std::to_string(dc.GetTextAlign()) + " bk " +
               std::to_string(dc.GetBkMode()) + " text " + std::to_string(dc.GetTextColor()) + " clip " +
               std::to_string(clip.left) + "," + std::to_string(clip.top) + "," + std::to_string(clip.right) + "," +
               std::to_string(clip.bottom);
      };
      const Image got = OnMemoryDC(*printer, scale, data, text, size, [&](TDC& dc) {
        s.prepare(dc);
        before = describe(dc);
        // Paint twice: what the first paint left behind must not change the second (the
        // caller's R2_NOT left in place would invert the figures back).
        server.PaintBarcode(scale, dc, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data, text.data(),
                            int(text.size()));
        after = describe(dc);
      });
      EXPECT_EQ(after, before);
      // The same pixels as on a plain context, moved to where the logical origin lies.
      Image moved = plain;
      for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
          moved.gray[size_t(y) * size_t(size.cx) + size_t(x)] = plain.At(x - s.shift.x, y - s.shift.y);
      EXPECT_TRUE(got.gray == moved.gray) << Difference(got, moved);
      if (symbol.type != bc::TypeCode128) continue;
      // Every bar and space of the row through the bars a whole number of modules wide.
      const int y = s.shift.y + kMargin + data.QuietZoneSizes[1] + data.ModuleWidth / 2;
      const int left = s.shift.x + kMargin + data.QuietZoneSizes[0];
      const int right = s.shift.x + kMargin + data.SymbolWidth - data.QuietZoneSizes[0];
      int run = 1;
      for (int x = left + 1; x <= right; ++x) {
        if (x < right && (got.At(x, y) < 128) == (got.At(x - 1, y) < 128)) {
          ++run;
          continue;
        }
        EXPECT_EQ(run % data.ModuleWidth, 0) << "run ending at " << x;
        run = 1;
      }
    }
  }
}

TEST_F(BarcodeOnDCTest, CallersClipIsKept) {
  std::string pdf;
  auto printer = Printer(203, pdf);
  const std::u16string text = u"CLIPPED";
  TBarcodeData data = Encoded(bc::TypeDataMatrix, text, 203);
  const SIZE size = ImageSize(data);
  const TXY scale = MakeScale(203);
  const Image whole = OnMemoryDC(*printer, scale, data, text, size);
  const LONG half = size.cx / 2;
  const Image got = OnMemoryDC(*printer, scale, data, text, size, [&](TDC& dc) {
    dc.SetMapMode(MM_LOMETRIC);  // the clip is set in the caller's units and kept in device pixels
    RECT logical{0, 0, half, size.cy};
    dc.DPtoLP(logical);
    dc.IntersectClipRect(logical);
  });
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) ASSERT_EQ(got.At(x, y), x < half ? whole.At(x, y) : 255) << x << "," << y;
}

TEST_F(BarcodeOnDCTest, VectorPrinterPageTakesTheSymbol) {
  // A plain printer writing PDF pages: no raster, the bars and the line go to the page.
  std::string pdf;
  auto printer = Printer(300, pdf);
  DOCINFO info{};
  ASSERT_GT(printer->StartDoc(info), 0);
  ASSERT_GT(printer->StartPage(), 0);
  const std::u16string text = u"PDF PAGE";
  TBarcodeData data = Encoded(bc::TypeCode128, text, 300);
  server.PaintBarcode(MakeScale(300), *printer, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data, text.data(),
                      int(text.size()));
  EXPECT_EQ(printer->GetMapMode(), MM_TEXT);
  ASSERT_GT(printer->EndPage(), 0);
  ASSERT_GT(printer->EndDoc(), 0);
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  // The line is set in a real font, embedded in the page.
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
}

}  // namespace
