#include "platform/barcode/TLabelBarServer.h"

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/core/TextConv.h"
#include "platform/checkdigit/TAlgo.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/KadroFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bc = kadro::platform::barcode;
using kadro::test::ReadWithDmtx;
using kadro::test::ReadWithZbar;

namespace {

constexpr int kMargin = 20;

class BarcodeEngineTest : public kadro::test::KadroTest {
 protected:
  TAlgo algo;
  TBarServerBase base{1, "", false, &algo, false, 12};
  TLabelBarServer server{&base};

  TBarcodeData Defaults(int32_t type, int dpi) {
    server.SetDefaultBarcode(type, 0);
    TBarcodeData data;
    server.SetDefaults(MakeScale(dpi), data);
    return data;
  }

  int Process(TBarcodeData& data, const std::u16string& text, int dpi, SIZE* sizeOut = nullptr) {
    TAxisData ax, ay;
    SIZE size{};
    int rc = server.ProcessBarcode(MakeScale(dpi), data, text.data(), static_cast<int>(text.size()), ax, ay, size);
    if (sizeOut) *sizeOut = size;
    return rc;
  }

  // Encodes and paints at the printer's own resolution into a white raster with a margin.
  std::unique_ptr<TBarRasterCanvas> Render(TBarcodeData& data, const std::u16string& text, int dpi) {
    if (Process(data, text, dpi) != 0) return nullptr;
    bool sideways = data.Rotation & 1;
    int w = (sideways ? data.SymbolHeight : data.SymbolWidth) + 2 * kMargin;
    int h = (sideways ? data.SymbolWidth : data.SymbolHeight) + 2 * kMargin;
    auto raster = std::make_unique<TBarRasterCanvas>(w, h);
    server.PaintBarcode(MakeScale(dpi), *raster, RECT{0, 0, 0, 0}, POINT{-kMargin, -kMargin}, data,
                        text.data(), static_cast<int>(text.size()));
    return raster;
  }
};

struct RoundTrip {
  int32_t type;
  std::u16string data;
  std::string expected;  // "<reader symbology>:<data>", or "DataMatrix:<data>" for libdmtx
};

const std::u16string kGs1Data = u"\u00BC" u"0109501101530003" u"17260101" u"10BATCH7";

TEST_F(BarcodeEngineTest, EverySymbologyReadsBackAtPrinterResolution) {
  const RoundTrip cases[] = {
      {bc::TypeEan13, u"400638133393", "EAN-13:4006381333931"},
      {bc::TypeEan13, u"4006381333931", "EAN-13:4006381333931"},
      {bc::TypeEan8, u"9638507", "EAN-8:96385074"},
      {bc::TypeUpcA, u"03600029145", "UPC-A:036000291452"},
      {bc::TypeUpcE, u"04252614", "UPC-E:04252614"},
      {bc::TypeCode39, u"KADRO-39", "CODE-39:KADRO-39"},
      {bc::TypeCode93, u"TEST93", "CODE-93:TEST93"},
      {bc::TypeCode128, u"Kadro label 128", "CODE-128:Kadro label 128"},
      {bc::TypeGs1_128, kGs1Data, "CODE-128:0109501101530003172601011" "0BATCH7"},
      {bc::TypeGs1_128, u"(01)09501101530003(10)AB12", "CODE-128:010950110153000310AB12"},
      {bc::TypeInterleaved2of5, u"12345678", "I2/5:12345678"},
      {bc::TypeItf14, u"1540014128876", "I2/5:15400141288763"},
      {bc::TypeCodabar, u"A40156B", "Codabar:A40156B"},
      {bc::TypeDataBarOmni, u"0950110153000", "DataBar:0109501101530003"},
      {bc::TypeDataBarExpanded, u"\u00BC" u"01095011015300033103000123", "DataBar-Exp:01095011015300033103000123"},
      {bc::TypeQrCode, u"https://example.org/kadro?id=42", "QR-Code:https://example.org/kadro?id=42"},
      {bc::TypeGs1QrCode, kGs1Data, "QR-Code:0109501101530003172601011" "0BATCH7"},
      {bc::TypeDataMatrix, u"Kadro DataMatrix 0123456789", "DataMatrix:Kadro DataMatrix 0123456789"},
  };
  for (int dpi : {203, 300}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi, type " + std::to_string(c.type) + ", " + c.expected);
      TBarcodeData data = Defaults(c.type, dpi);
      auto raster = Render(data, c.data, dpi);
      ASSERT_TRUE(raster);
      if (c.expected.rfind("DataMatrix:", 0) == 0) {
        EXPECT_EQ("DataMatrix:" + ReadWithDmtx(*raster), c.expected);
      } else {
        auto found = ReadWithZbar(*raster);
        ASSERT_EQ(found.size(), 1u);
        std::string got = found[0];
        got.erase(std::remove(got.begin(), got.end(), '\x1d'), got.end());  // FNC1 separators
        EXPECT_EQ(got, c.expected);
      }
    }
  }
}

TEST_F(BarcodeEngineTest, TurnedSymbolsReadBack) {
  for (uint8_t turns = 0; turns < 4; ++turns) {
    SCOPED_TRACE(turns);
    TBarcodeData data = Defaults(bc::TypeCode128, 300);
    data.Rotation = turns;
    auto raster = Render(data, u"TURN-128", 300);
    ASSERT_TRUE(raster);
    auto found = ReadWithZbar(*raster);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "CODE-128:TURN-128");
    TBarcodeData dm = Defaults(bc::TypeDataMatrix, 300);
    dm.Rotation = turns;
    auto matrix = Render(dm, u"TURNED", 300);
    ASSERT_TRUE(matrix);
    EXPECT_EQ(ReadWithDmtx(*matrix), "TURNED");
  }
}

// Runs of equal colour along one raster row.
std::vector<int> Runs(const TBarRasterCanvas& r, int y, int from, int to) {
  std::vector<int> runs;
  bool dark = r.Gray(from, y) < 128;
  int start = from;
  for (int x = from; x <= to; ++x) {
    bool d = x < to && r.Gray(x, y) < 128;
    if (x == to || d != dark) {
      runs.push_back(x - start);
      start = x;
      dark = d;
    }
  }
  return runs;
}

size_t DarkRuns(const TBarRasterCanvas& r, int y, int from, int to) {
  size_t n = 0;
  for (int x = from; x < to; ++x)
    if (r.Gray(x, y) < 128 && (x == from || r.Gray(x - 1, y) >= 128)) ++n;
  return n;
}

TEST_F(BarcodeEngineTest, ModulesCoverWholePixelsAtPrinterResolution) {
  struct Case {
    int dpi;
    int32_t type;
    int module;  // expected narrow module in dots: 0.25 mm linear, 0.5 mm matrix
  } cases[] = {
      {203, bc::TypeCode128, 2}, {300, bc::TypeCode128, 3}, {203, bc::TypeDataMatrix, 4}, {300, bc::TypeDataMatrix, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi type " + std::to_string(c.type));
    TBarcodeData data = Defaults(c.type, c.dpi);
    auto raster = Render(data, u"WHOLE PIXELS 0123", c.dpi);
    ASSERT_TRUE(raster);
    EXPECT_EQ(data.ModuleWidth, c.module);
    int y = kMargin + data.QuietZoneSizes[1] + c.module / 2;
    int left = kMargin + data.QuietZoneSizes[0];
    int right = kMargin + data.SymbolWidth - data.QuietZoneSizes[0];
    auto runs = Runs(*raster, y, left, right);
    ASSERT_GT(runs.size(), 4u);
    for (int run : runs) EXPECT_EQ(run % c.module, 0) << run;
    // No grey edge pixels: every pixel of the row is ink or paper.
    for (int x = left; x < right; ++x) {
      uint8_t g = raster->Gray(x, y);
      ASSERT_TRUE(g == 0 || g == 255) << x;
    }
  }
}

TEST_F(BarcodeEngineTest, PostalAndMaxiCodeSymbolsHaveTheirStandardShape) {
  struct Case {
    int32_t type;
    std::u16string data;
    size_t bars;  // bars of a four-state code
  } cases[] = {
      {bc::TypeRoyalMail, u"SN34RD1A", 8 * 4 + 4 + 2},          // data, check character, start and stop
      {bc::TypeUspsIntelligentMail, u"01234567094987654321", 65},
      {bc::TypeAustraliaPost, u"96184209", 37},                // standard customer barcode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TBarcodeData data = Defaults(c.type, 300);
    auto raster = Render(data, c.data, 300);
    ASSERT_TRUE(raster);
    // Count the bars across the middle of the symbol, where every bar passes.
    int y = kMargin + data.SymbolHeight / 2;
    EXPECT_EQ(DarkRuns(*raster, y, kMargin - 1, kMargin + data.SymbolWidth + 1), c.bars);
  }
  TBarcodeData maxi = Defaults(bc::TypeMaxiCode, 300);
  auto raster = Render(maxi, u"MaxiCode from Kadro", 300);
  ASSERT_TRUE(raster);
  // The finder in the centre: paper in the middle and three ink rings around it, crossed twice
  // by the row through the centre.
  ASSERT_GT(maxi.SymbolWidth, 0);
  int cx = kMargin + maxi.SymbolWidth / 2, cy = kMargin + maxi.SymbolHeight / 2;
  int ring = maxi.ModuleWidth * 48 / 10;
  EXPECT_EQ(raster->Gray(cx, cy), 255);
  EXPECT_EQ(DarkRuns(*raster, cy, cx - ring, cx + ring), 6u);
  for (int32_t type : {bc::TypeAztec, bc::TypePdf417, bc::TypeDataBarExpandedStacked, bc::TypeMicroQr}) {
    TBarcodeData d = Defaults(type, 300);
    std::u16string text = type == bc::TypeDataBarExpandedStacked ? u"\u00BC" u"0109501101530003" u"10LOT" : u"12345";
    EXPECT_EQ(Process(d, text, 300), 0) << type;
  }
}

TEST_F(BarcodeEngineTest, InvalidDataGivesTheEngineErrorAndItsText) {
  struct Case {
    int32_t type;
    std::u16string data;
    int result;
  } cases[] = {
      {bc::TypeCode128, u"", 20},
      {bc::TypeEan13, u"40063813339", 23},         // 11 digits
      {bc::TypeEan13, u"40063813339X", 22},
      {bc::TypeEan13, u"4006381333932", 24},       // wrong check digit
      {bc::TypeEan8, u"96385075", 24},
      {bc::TypeUpcA, u"036000291453", 24},
      {bc::TypeInterleaved2of5, u"1234567", 23},   // odd length
      {bc::TypeCode39, u"lower*case", 22},
      {bc::TypeCode93, std::u16string(200, u'A'), 21},
      {bc::TypeGs1_128, u"0109501101530003", 22},  // neither FNC1 nor brackets
      {bc::TypeGs1_128, u"\u00BC" u"0109501101530004", 24},  // GS1 check digit of AI 01
      {bc::TypeGs1DataMatrix, u"(00)106141412345678901", 24},
      {bc::TypeSscc18, u"106141412345678901", 24},
      {bc::TypeGs1_128, u"\u00BC" u"9", 22},
      {bc::TypeDataBarOmni, u"ABC", 22},
      {bc::TypeRoyalMail, u"sn34-rd", 22},
      {bc::TypeUspsIntelligentMail, u"0123456709498765432", 25},
      {bc::TypeAustraliaPost, u"9618420", 25},
      {bc::TypeQrCode, std::u16string(8000, u'9'), 21},
      {bc::TypeCode128, u"two\r\nlines", 22},
      {bc::TypeQrCode, u"half \xD800 a character", 22},
      {bc::TypeDataMatrix, u"\xDC00", 22},
      {999, u"1", 222},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " length " + std::to_string(c.data.size()));
    TBarcodeData data = Defaults(bc::TypeCode128, 300);
    data.Type = c.type;
    EXPECT_EQ(Process(data, c.data, 300), c.result);
    char buffer[512];
    int n = server.GetAdvancedError(data, c.data.data(), static_cast<int>(c.data.size()), buffer, 512, 24);
    EXPECT_GT(n, 0);
    EXPECT_EQ(std::string(buffer).size(), static_cast<size_t>(n));
  }
  // A description's own limits: fixed and maximum length.
  TBarcodeData fixed = Defaults(bc::TypeCode128, 300);
  fixed.FixedLength = true;
  fixed.Length = 5;
  EXPECT_EQ(Process(fixed, u"1234", 300), 23);
  EXPECT_EQ(Process(fixed, u"12345", 300), 0);
  fixed.FixedLength = false;
  EXPECT_EQ(Process(fixed, u"123456", 300), 21);
  // A too small buffer gets a cut, terminated text.
  char small[8];
  EXPECT_EQ(server.GetAdvancedError(fixed, u"123456", 6, small, 8, 24), 7);
  EXPECT_EQ(server.GetAdvancedError(fixed, u"12345", 5, small, 8, 24), 0);
  EXPECT_STREQ(small, "");
}

// The code-set tags of Code 128 choose the sets: the symbol reads back as the data without them,
// every symbol character of the three sets reads back, and the width is that of the sets chosen.
TEST_F(BarcodeEngineTest, Code128SetTagsChooseTheSetsAndAreNoData) {
  struct Case {
    std::u16string data;
    std::u16string expected;
    int modules;  // 0: not checked
  };
  std::vector<Case> cases;
  std::u16string low, high;
  for (char16_t c = 0x20; c < 0x60; ++c) low.push_back(c);
  for (char16_t c = 0x60; c < 0x7F; ++c) high.push_back(c);
  cases.push_back({u"<MODEB>" + low, low, 0});
  cases.push_back({u"<MODEB>" + high, high, 0});
  for (int first : {0, 40, 80}) {
    std::u16string pairs;
    for (int n = first; n < std::min(first + 40, 100); ++n) {
      pairs.push_back(static_cast<char16_t>(u'0' + n / 10));
      pairs.push_back(static_cast<char16_t>(u'0' + n % 10));
    }
    cases.push_back({u"<MODEC>" + pairs, pairs, 0});
  }
  // Start A, A B C, code C, 12 34, code B, x y z, check, stop.
  cases.push_back({u"<MODEA>ABC<MODEC>1234<MODEB>xyz", u"ABC1234xyz", 11 * 12 + 13});
  cases.push_back({u"<MODEA>A\tB", u"A\tB", 11 * 5 + 13});
  // Six digits: three pairs in set C, six characters in set B.
  cases.push_back({u"<MODEC>123456", u"123456", 11 * 5 + 13});
  cases.push_back({u"<MODEB>123456", u"123456", 11 * 8 + 13});
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    TBarcodeData data = Defaults(bc::TypeCode128, 300);
    auto raster = Render(data, c.data, 300);
    ASSERT_TRUE(raster);
    if (c.modules != 0) {
      EXPECT_EQ(data.WidthModules, c.modules);
    }
    auto found = ReadWithZbar(*raster);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "CODE-128:" + kadro::platform::Utf16ToUtf8(c.expected));
  }
  // What a set cannot hold is refused, as is an odd digit in set C.
  for (const std::u16string bad : {u"<MODEA>abc", u"<MODEC>123", u"<MODEC>12AB", u"<MODEB>caf\u00E9"}) {
    TBarcodeData data = Defaults(bc::TypeCode128, 300);
    EXPECT_EQ(Process(data, bad, 300), 22);
  }
}

TEST_F(BarcodeEngineTest, SizesComeInWholeModulesAndConvertToLabelUnits) {
  TBarcodeData data = Defaults(bc::TypeDataMatrix, 300);
  TAxisData ax, ay;
  SIZE size{};
  std::u16string text = u"SIZE";
  ASSERT_EQ(server.ProcessBarcode(MakeScale(300), data, text.data(), 4, ax, ay, size), 0);
  // 12 x 12 modules plus a one-module quiet zone on each side, 6 dots each.
  EXPECT_EQ(data.SymbolWidth, 84);
  EXPECT_EQ(ax.step, 14);
  EXPECT_EQ(ax.Sizes().front(), 14);
  EXPECT_EQ(ax.Sizes()[5], 84);
  EXPECT_EQ(ay.Sizes()[5], 84);
  EXPECT_FALSE(ay.horizontal);
  EXPECT_EQ(size.cx, 711);  // 84 dots at 300 dpi = 7.112 mm
  EXPECT_EQ(size.cy, 711);

  // Asking for 4 mm (47 dots) fits 3 dots per module (14 x 3 = 42 dots); the next encoding
  // takes it.
  server.ResizeBarcode(MakeScale(300), data, SIZE{400, 400});
  EXPECT_EQ(data.ModuleWidth, 3);
  ASSERT_EQ(server.ProcessBarcode(MakeScale(300), data, text.data(), 4, ax, ay, size), 0);
  EXPECT_EQ(data.SymbolWidth, 42);

  // A linear code: free height, and a quarter turn swaps the size.
  TBarcodeData linear = Defaults(bc::TypeCode128, 300);
  linear.Rotation = 1;
  ASSERT_EQ(server.ProcessBarcode(MakeScale(300), linear, text.data(), 4, ax, ay, size), 0);
  EXPECT_TRUE(ay.multipliers.empty());
  EXPECT_EQ(size.cy, (linear.SymbolWidth * 2540 * 2 + 300) / 600);
  server.ResizeBarcode(MakeScale(300), linear, SIZE{2000, 9000});
  ASSERT_EQ(server.ProcessBarcode(MakeScale(300), linear, text.data(), 4, ax, ay, size), 0);
  // The module closest to the length asked for: within half a module of it, and within the 3 %
  // the barcode object lets a symbol exceed its box.
  EXPECT_NEAR(size.cy, 9000, (linear.WidthModules + 20) * 2540.0 / 300 / 2);
  EXPECT_LE(size.cy, 9000 * 1.03);
  EXPECT_LE(size.cx, 2000);
  EXPECT_GT(size.cx, 1950);  // the free height takes up the rest exactly
}

TEST_F(BarcodeEngineTest, TypeFactsForTheLabel) {
  int32_t value = 0;
  EXPECT_EQ(server.GetSpecificData(nullptr, bc::TypeCode128, 8, nullptr, &value, nullptr, 0), 1000);
  EXPECT_EQ(value & 8, 8);
  EXPECT_EQ(server.GetSpecificData(nullptr, bc::TypeRoyalMail, 8, nullptr, &value, nullptr, 0), 1000);
  EXPECT_EQ(value & 8, 0);
  EXPECT_EQ(server.GetSpecificData(nullptr, 999, 8, nullptr, &value, nullptr, 0), 0);
  // The numbers the label relies on.
  std::string name;
  ASSERT_TRUE(server.GetBarcodeName(9, name));
  EXPECT_EQ(name, "Interleaved 2 of 5");
  ASSERT_TRUE(server.GetBarcodeName(26, name));
  EXPECT_EQ(name, "GS1-128");
  for (int32_t fnc1 : {24, 71, 72, 76}) EXPECT_TRUE(bc::FindType(fnc1)->fnc1Start) << fnc1;
  EXPECT_FALSE(server.GetBarcodeName(0, name));
  // The wide forms of the FNC1 types take the FNC1 start; EAN-14 reads identifier 01 data.
  TBarcodeData ean14 = Defaults(bc::TypeEan14, 300);
  EXPECT_EQ(Process(ean14, u"\u00BC" u"0109501101530003", 300), 0);
  // SSCC-18 reads identifier 00 data the same way, its check digit still checked.
  TBarcodeData sscc = Defaults(bc::TypeSscc18, 300);
  EXPECT_EQ(Process(sscc, u"\u00BC" u"00106141411234567897", 300), 0);
  EXPECT_EQ(Process(sscc, u"106141411234567897", 300), 0);
  EXPECT_NE(Process(sscc, u"\u00BC" u"00106141411234567890", 300), 0);
  EXPECT_NE(Process(sscc, u"\u00BC" u"01106141411234567897", 300), 0);
}

// A new description reports its type's length and characters the way the label and the wizard
// read them; a fixed length counted without the check digit also takes the digit.
TEST_F(BarcodeEngineTest, ADescriptionReportsItsTypesLengthAndCharacters) {
  const struct {
    int32_t type;
    int32_t length;
    bool fixed;
    int32_t format;
  } cases[] = {
      {bc::TypeEan13, 12, true, 1},   {bc::TypeEan8, 7, true, 1},          {bc::TypeUpcA, 11, true, 1},
      {bc::TypeItf14, 13, true, 1},   {bc::TypeSscc18, 17, true, 1},       {bc::TypeCode39, 85, false, bc::FormatCode39},
      {bc::TypeCode128, 80, false, bc::FormatAnyByte}, {bc::TypeInterleaved2of5, 80, false, 1},
      {bc::TypeGs1_128, 0, false, bc::FormatGs1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const TBarcodeData data = Defaults(c.type, 300);
    EXPECT_EQ(data.Length, c.length);
    EXPECT_EQ(data.FixedLength, c.fixed);
    EXPECT_EQ(data.FormatID, c.format);
  }
  TBarcodeData ean = Defaults(bc::TypeEan13, 300);
  EXPECT_EQ(Process(ean, u"590123412345", 300), 0);
  EXPECT_EQ(Process(ean, u"5901234123457", 300), 0);
  EXPECT_NE(Process(ean, u"5901234123450", 300), 0);  // a wrong check digit
  EXPECT_NE(Process(ean, u"59012341234", 300), 0);
  TBarcodeData ean14 = Defaults(bc::TypeEan14, 300);
  EXPECT_EQ(Process(ean14, u"\u00BC" u"0109501101530003", 300), 0);
  EXPECT_EQ(Process(ean14, u"0950110153000", 300), 0);
}

TEST_F(BarcodeEngineTest, LabelDriverGetsANativeRecord) {
  server.SetPrinterA(TBarPrinter{"Label printer", true, 300}, true);
  TBarcodeData data = Defaults(bc::TypeCode128, 300);
  data.RequestBits = BarRequestPrinterValue;
  ASSERT_EQ(Process(data, u"AB", 300), 0);
  EXPECT_TRUE(data.Native);
  EXPECT_TRUE(data.PrinterValueAllowed);
  // version 2, type 4, no turn, module 3, height 177 (15 mm), text below, quiet zone,
  // printer-side value, 2 bytes "AB"; then the description as the label file keeps it.
  const std::vector<uint8_t> head = {0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
                                     0x00, 0xB1, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                     0x01, 0x02, 0x00, 0x00, 0x00, 'A',  'B'};
  ASSERT_GT(data.DriverPayload.size(), head.size() + 4);
  EXPECT_EQ(std::vector<uint8_t>(data.DriverPayload.begin(), data.DriverPayload.begin() + head.size()), head);
  TBarcodeMemIO stored;
  ASSERT_TRUE(data.Save(stored, true));
  ASSERT_TRUE(server.SaveBarcode(stored, data, true));
  const size_t n = stored.Bytes().size();
  std::vector<uint8_t> tail = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  tail.insert(tail.end(), stored.Bytes().begin(), stored.Bytes().end());
  EXPECT_EQ(std::vector<uint8_t>(data.DriverPayload.begin() + head.size(), data.DriverPayload.end()), tail);
  data.ForcePicture = true;
  ASSERT_EQ(Process(data, u"AB", 300), 0);
  EXPECT_FALSE(data.Native);
  EXPECT_TRUE(data.DriverPayload.empty());
  server.SetPrinterA(TBarPrinter{"Office printer", false, 600}, true);
  data.ForcePicture = false;
  ASSERT_EQ(Process(data, u"AB", 600), 0);
  EXPECT_FALSE(data.Native);
}

// The printer reads the record back into the description the program encoded with: every option
// that shapes the symbol arrives, whatever the type's defaults say; an old record without its
// description takes the defaults, and a damaged one is refused.
TEST_F(BarcodeEngineTest, TheDriverRecordCarriesTheWholeDescription) {
  server.SetPrinterA(TBarPrinter{"Label printer", true, 203}, true);
  TBarcodeData sent = Defaults(bc::TypeQrCode, 203);
  sent.Option1 = 4;  // error correction H
  sent.IncludeCD = false;
  sent.Length = 40;
  sent.Rotation = 1;
  ASSERT_EQ(Process(sent, u"KADRO-QR-2026", 203), 0);
  ASSERT_TRUE(sent.Native);

  TLabelBarServer printer(nullptr);
  TBarcodeData got = Defaults(bc::TypeCode128, 203);
  std::u16string text;
  ASSERT_TRUE(printer.ReadDriverRecord(sent.DriverPayload, got, text));
  EXPECT_EQ(text, u"KADRO-QR-2026");
  EXPECT_EQ(got.Type, bc::TypeQrCode);
  EXPECT_EQ(got.Option1, 4);
  EXPECT_FALSE(got.IncludeCD);
  EXPECT_EQ(got.Length, 40);
  EXPECT_EQ(got.Rotation, 1);
  EXPECT_EQ(got.ModuleWidth, sent.ModuleWidth);
  EXPECT_EQ(got.DeviceDpi, 203);
  ASSERT_EQ(Process(got, text, 203), 0);
  EXPECT_EQ(got.WidthModules, 25) << "error correction H takes version 2 for this text";
  EXPECT_EQ(got.WidthModules, sent.WidthModules);

  // A record of the first version: the head and the data, nothing after.
  std::vector<uint8_t> old(sent.DriverPayload.begin(), sent.DriverPayload.begin() + TLabelBarServer::DriverRecordHead + 13);
  old[0] = 1;
  TBarcodeData defaults = Defaults(bc::TypeQrCode, 203);
  ASSERT_TRUE(printer.ReadDriverRecord(old, defaults, text));
  EXPECT_EQ(defaults.Option1, Defaults(bc::TypeQrCode, 203).Option1);
  EXPECT_EQ(text, u"KADRO-QR-2026");

  const std::vector<uint8_t>& whole = sent.DriverPayload;
  const struct {
    const char* what;
    std::vector<uint8_t> record;
  } damaged[] = {
      {"a description cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 3)},
      {"no description length", std::vector<uint8_t>(whole.begin(), whole.begin() + TLabelBarServer::DriverRecordHead + 14)},
      {"a version to come", [&] { auto r = whole; r[0] = 3; return r; }()},
      {"data longer than the record", [&] { auto r = whole; r[21] = 0xFF; return r; }()},
      {"no head", std::vector<uint8_t>(whole.begin(), whole.begin() + 10)},
  };
  for (const auto& d : damaged) {
    TBarcodeData into = Defaults(bc::TypeCode128, 203);
    EXPECT_FALSE(printer.ReadDriverRecord(d.record, into, text)) << d.what;
  }
}

}  // namespace

namespace {

int FirstInk(const TBarRasterCanvas& r, int y) {
  for (int x = 0; x < r.Width(); ++x)
    if (r.Gray(x, y) < 128) return x;
  return -1;
}

bool InkBetweenRows(const TBarRasterCanvas& r, int top, int bottom) {
  for (int y = std::max(0, top); y < std::min(r.Height(), bottom); ++y)
    if (FirstInk(r, y) >= 0) return true;
  return false;
}

TEST_F(BarcodeEngineTest, QuietZonesAndTheHumanReadableLineTakeTheirPlaces) {
  // Code 128 at 300 dpi: 3-dot modules, quiet zones of 10 modules on each side.
  TBarcodeData data = Defaults(bc::TypeCode128, 300);
  auto raster = Render(data, u"QUIET", 300);
  ASSERT_TRUE(raster);
  EXPECT_EQ(data.QuietZoneSizes[0], 30);
  EXPECT_EQ(FirstInk(*raster, kMargin + 5), kMargin + 30);
  const int bars = data.BarHeight;
  // Text below: ink under the bars, none above them.
  EXPECT_TRUE(InkBetweenRows(*raster, kMargin + bars + 2, kMargin + data.SymbolHeight));
  EXPECT_FALSE(InkBetweenRows(*raster, 0, kMargin));

  TBarcodeData bare = Defaults(bc::TypeCode128, 300);
  bare.QuietZone = false;
  bare.TextPosition = BarTextNone;
  auto plain = Render(bare, u"QUIET", 300);
  ASSERT_TRUE(plain);
  EXPECT_EQ(FirstInk(*plain, kMargin + 5), kMargin);
  EXPECT_EQ(bare.SymbolHeight, bare.BarHeight);
  EXPECT_EQ(bare.SymbolWidth, data.SymbolWidth - 60);

  TBarcodeData above = Defaults(bc::TypeCode128, 300);
  above.TextPosition = BarTextAbove;
  auto top = Render(above, u"QUIET", 300);
  ASSERT_TRUE(top);
  const int textBand = above.SymbolHeight - above.BarHeight;
  EXPECT_TRUE(InkBetweenRows(*top, kMargin, kMargin + textBand - 3));
  EXPECT_FALSE(InkBetweenRows(*top, kMargin + above.SymbolHeight, top->Height()));
  // The line still reads.
  auto found = ReadWithZbar(*top);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "CODE-128:QUIET");
}

TEST_F(BarcodeEngineTest, Gs1DataMatrixStartsWithFnc1) {
  // A serial number has no fixed length, so FNC1 ends it before the batch.
  const std::u16string gs1 = u"\u00BC" u"0109501101530003" u"21ABC" u"\u00BC" u"10BATCH7";
  TBarcodeData data = Defaults(bc::TypeGs1DataMatrix, 300);
  auto raster = Render(data, gs1, 300);
  ASSERT_TRUE(raster);
  // libdmtx hands on no FNC1, neither the leading one nor the separator.
  EXPECT_EQ(ReadWithDmtx(*raster), "010950110153000321ABC10BATCH7");
  // So the GS1 symbol must differ from the plain DataMatrix of the same characters.
  TBarcodeData plain = Defaults(bc::TypeDataMatrix, 300);
  auto other = Render(plain, u"010950110153000321ABC\x1d" u"10BATCH7", 300);
  ASSERT_TRUE(other);
  EXPECT_NE(raster->GrayBytes(), other->GrayBytes());
  // The FNC1-separated form and the bracketed form are the same symbol.
  TBarcodeData bracketed = Defaults(bc::TypeGs1DataMatrix, 300);
  auto same = Render(bracketed, u"[01]09501101530003[21]ABC[10]BATCH7", 300);
  ASSERT_TRUE(same);
  EXPECT_EQ(raster->GrayBytes(), same->GrayBytes());
}

TEST_F(BarcodeEngineTest, PreviewsAtScreenResolutionStillRead) {
  // Encoded for a 203 dpi printer, painted on a 96 dpi screen at 200 %.
  TBarcodeData data = Defaults(bc::TypeDataMatrix, 203);
  std::u16string text = u"SCREEN PREVIEW";
  ASSERT_EQ(Process(data, text, 203), 0);
  TXY screen = MakeScale(96, 200);
  TBarRasterCanvas raster(data.SymbolWidth * 2 + 40, data.SymbolHeight * 2 + 40);
  // At 1 mm from the label's corner: 96 dpi x 200 % makes 7.56 pixels.
  server.PaintBarcode(screen, raster, RECT{100, 100, 0, 0}, POINT{0, 0}, data, text.data(),
                      static_cast<int>(text.size()));
  EXPECT_EQ(ReadWithDmtx(raster), "SCREEN PREVIEW");
  // The one-module quiet zone, scaled to the screen, comes first.
  EXPECT_EQ(FirstInk(raster, 8 + 2 * data.ModuleWidth), 8 + std::lround(data.QuietZoneSizes[0] * 192.0 / 203));
}

TEST_F(BarcodeEngineTest, PropertiesByName) {
  TBarcodeData data = Defaults(bc::TypeEan13, 300);
  ASSERT_EQ(Process(data, u"400638133393", 300), 0);
  EXPECT_EQ(server.GetBarcodeProperty(data, "TypeName"), "EAN-13");
  EXPECT_EQ(server.GetBarcodeProperty(data, "type"), "5");
  EXPECT_EQ(server.GetBarcodeProperty(data, "ModuleWidth"), "4");  // 0.33 mm at 300 dpi
  EXPECT_EQ(server.GetBarcodeProperty(data, "Format"), "1");  // digits only
  EXPECT_EQ(server.GetBarcodeProperty(data, "Width"), std::to_string(data.SymbolWidth));
  EXPECT_EQ(server.GetBarcodeProperty(data, "Colour"), "");
}

}  // namespace

namespace {

// Whatever the data, every type answers a result code and paints what it encoded: no crash,
// no result outside the engine's codes.
TEST_F(BarcodeEngineTest, AnyDataGivesAResultForEveryType) {
  const std::u16string inputs[] = {
      u"",
      u"0",
      u"\u00BC",
      u"\u00BC\u00BC",
      u"[",
      u"(01",
      u"[]",
      u"(01)",
      u"\u00BC" u"01",
      u"\u00BC" u"0100000000000000" u"\u00BC" u"21",
      std::u16string(1, u'\0'),
      u"\x01\x02\x1d\x7f",
      u"\u00E9t\u00E9 \u20AC 10",
      u"\U0001F600",
      u"\xD800",  // a lone surrogate
      std::u16string(100, u'7'),
      std::u16string(5000, u'A'),
  };
  for (const auto& type : bc::AllTypes()) {
    for (const auto& text : inputs) {
      SCOPED_TRACE("type " + std::to_string(type.id) + " length " + std::to_string(text.size()));
      TBarcodeData data = Defaults(type.id, 203);
      TAxisData ax, ay;
      SIZE size{};
      int rc = server.ProcessBarcode(MakeScale(203), data, text.data(), static_cast<int>(text.size()), ax,
                                     ay, size);
      EXPECT_TRUE(rc == 0 || (rc >= 20 && rc <= 25) || rc == 220) << rc;
      char why[512];
      int n = server.GetAdvancedError(data, text.data(), static_cast<int>(text.size()), why, 512, 24);
      EXPECT_EQ(n > 0, rc != 0);
      if (rc == 0) {
        EXPECT_GT(size.cx, 0);
        TBarRasterCanvas raster(64, 64);
        server.PaintBarcode(MakeScale(203), raster, RECT{0, 0, size.cx, size.cy}, POINT{0, 0}, data,
                            text.data(), static_cast<int>(text.size()));
      }
    }
  }
}

}  // namespace

#include "platform/barcode/TBarcodeDefineDialog.h"
#include "platform/framework/TControl.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"

namespace {

TEST_F(BarcodeEngineTest, TheDefinitionDialogChangesTypeSizeTextAndRotation) {
  const TBarcodeData before = Defaults(bc::TypeCode128, 300);
  const bc::BarcodeType* ean = bc::FindType(bc::TypeEan13);
  ASSERT_NE(ean, nullptr);
  int preference = -1;
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TBarcodeDefineDialog&>(w);
    preference = d.Preference();
    d.TypeList()->Pick(d.TypeList()->FindExactString(ean->name));
    d.ModuleEdit()->SetText("4");
    d.HeightEdit()->SetText("150");
    d.TextRadio(BarTextAbove)->Click();
    d.RotationList()->Pick(3);
    EXPECT_NE(d.SeparateTextBox()->GetCheck(), BF_CHECKED);
    d.SeparateTextBox()->Click();
    return IDOK;
  });
  TBarcodeData data = before;
  int kept = 0x5A;
  EXPECT_EQ(server.DefineBarcode(MakeScale(300), data, nullptr, 0, kept), 0);
  EXPECT_EQ(preference, 0x5A);
  EXPECT_EQ(kept, 0x5A);
  EXPECT_EQ(data.Type, bc::TypeEan13);
  EXPECT_EQ(data.TypeName, ean->name);
  EXPECT_EQ(data.FormatID, ean->formatId);
  EXPECT_EQ(data.ModuleWidth, 4);
  EXPECT_EQ(data.BarHeight, 150);
  EXPECT_EQ(data.TextPosition, BarTextAbove);
  EXPECT_EQ(data.Rotation, 3);
  EXPECT_TRUE(data.SeparateText);
  // The changed definition still encodes.
  EXPECT_EQ(Process(data, u"590123412345", 300), 0);

  // Cancelled, or a size that is no number of dots: nothing changes.
  for (const char* module : {"", "0", "x4"}) {
    SetDialogResponder([&](TWindow& w) {
      auto& d = dynamic_cast<TBarcodeDefineDialog&>(w);
      d.ModuleEdit()->SetText(module);
      d.RotationList()->Pick(1);
      return *module ? IDOK : IDCANCEL;
    });
    TBarcodeData same = before;
    int none = 0;
    EXPECT_EQ(server.DefineBarcode(MakeScale(300), same, nullptr, 0, none), 1) << module;
    EXPECT_EQ(same.Rotation, before.Rotation);
    EXPECT_EQ(same.ModuleWidth, before.ModuleWidth);
  }
  SetDialogResponder(nullptr);
}

// The readable line's font comes from the program's font selection, in points, and is kept in
// printer dots; the list of types by name is the dialog's preference, answered to the caller.
TEST_F(BarcodeEngineTest, TheDefinitionDialogTakesTheReadableFontAndKeepsItsPreference) {
  const TBarcodeData before = Defaults(bc::TypeCode128, 300);
  TBarFontChoice asked;
  int calls = 0;
  server.SetFontDialogCallback([&](TWindow*, TBarFontChoice& choice) {
    ++calls;
    asked = choice;
    choice.Face = "DejaVu Serif";
    choice.PointSize = 120;  // 12 pt: 50 dots at 300 dpi
    choice.Weight = 700;
    choice.Italic = true;
    return true;
  });
  std::vector<std::string> listed;
  bool fontEnabled = false;
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TBarcodeDefineDialog&>(w);
    fontEnabled = d.FontButton()->IsWindowEnabled();
    d.FontButton()->Click();
    d.SortByNameBox()->Click();
    for (int i = 0; i < d.TypeList()->GetCount(); ++i) listed.push_back(d.TypeList()->GetString(i));
    // The chosen type stays chosen in the new order.
    EXPECT_EQ(d.TypeList()->GetItemData(d.TypeList()->GetSelIndex()), static_cast<uint32_t>(bc::TypeCode128));
    return IDOK;
  });
  TBarcodeData data = before;
  data.DeviceDpi = 300;
  int preference = 0;
  ASSERT_EQ(server.DefineBarcode(MakeScale(300), data, nullptr, 0, preference), 0);
  EXPECT_TRUE(fontEnabled);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asked.Face, before.TextFont.Face);
  EXPECT_EQ(asked.PointSize, std::lround(before.TextFont.Height * 720.0 / 300));
  EXPECT_EQ(data.TextFont.Face, "DejaVu Serif");
  EXPECT_EQ(data.TextFont.Height, 50);
  EXPECT_EQ(data.TextFont.Weight, 700);
  EXPECT_TRUE(data.TextFont.Italic);
  EXPECT_EQ(data.TextSizeY, 50);
  EXPECT_EQ(data.TextSizeX, 0);  // the face's natural width, as the line is drawn
  EXPECT_EQ(preference, TBarcodeDefineDialog::PreferSortByName);
  ASSERT_FALSE(listed.empty());
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  // The changed definition still encodes.
  EXPECT_EQ(Process(data, u"ABC123", 300), 0);

  // Without a font selection the button is disabled; a dialog opened by name lists by name.
  server.SetFontDialogCallback(nullptr);
  listed.clear();
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TBarcodeDefineDialog&>(w);
    fontEnabled = d.FontButton()->IsWindowEnabled();
    EXPECT_EQ(d.SortByNameBox()->GetCheck(), BF_CHECKED);
    for (int i = 0; i < d.TypeList()->GetCount(); ++i) listed.push_back(d.TypeList()->GetString(i));
    return IDCANCEL;
  });
  TBarcodeData same = before;
  EXPECT_EQ(server.DefineBarcode(MakeScale(300), same, nullptr, 0, preference), 1);
  EXPECT_FALSE(fontEnabled);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  SetDialogResponder(nullptr);
}

}  // namespace

namespace {

// A barcode laid out for a printer of one resolution, saved, and printed on another keeps its size
// on the label (within a module's rounding), its bars and its human-readable line, and still
// reads back.
TEST_F(BarcodeEngineTest, ADesignKeepsItsSizeOnAPrinterOfAnotherResolution) {
  struct Case {
    int from, to;
  } const cases[] = {{203, 300}, {300, 203}, {203, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    TBarcodeData data = Defaults(bc::TypeCode128, c.from);
    SIZE designed{}, printed{};
    ASSERT_EQ(Process(data, u"000001", c.from, &designed), 0);
    const int32_t module = data.ModuleWidth, bars = data.BarHeight, text = data.TextFont.Height;
    // Saved with the label and read again, as a label opened for the other printer is.
    TBarcodeMemIO saved;
    ASSERT_TRUE(data.Save(saved, true));
    ASSERT_TRUE(server.SaveBarcode(saved, data, true));
    TBarcodeMemIO reading(saved.Bytes());
    data = TBarcodeData();
    ASSERT_TRUE(data.Load(reading, true));
    ASSERT_TRUE(server.LoadBarcode(reading, data, true));
    EXPECT_EQ(data.DeviceDpi, c.from);
    ASSERT_EQ(Process(data, u"000001", c.to, &printed), 0);
    EXPECT_EQ(data.DeviceDpi, c.to);
    EXPECT_NEAR(data.ModuleWidth, module * c.to / double(c.from), 0.5 + 1e-9);
    EXPECT_NEAR(data.BarHeight, bars * c.to / double(c.from), 0.5 + 1e-9);
    EXPECT_NEAR(data.TextFont.Height, text * c.to / double(c.from), 0.5 + 1e-9);
    // 0.01 mm: the width moves by at most half a module's rounding over the symbol.
    const double moduleUnits = 2540.0 / std::min(c.from, c.to);
    EXPECT_NEAR(printed.cx, designed.cx, data.WidthModules * moduleUnits / 2) << designed.cx << " " << printed.cx;
    EXPECT_NEAR(printed.cy, designed.cy, designed.cy / 10);
    // Encoding again at the same resolution changes nothing.
    SIZE again{};
    ASSERT_EQ(Process(data, u"000001", c.to, &again), 0);
    EXPECT_EQ(again.cx, printed.cx);
    auto raster = Render(data, u"000001", c.to);
    ASSERT_TRUE(raster);
    const auto found = ReadWithZbar(*raster);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "CODE-128:000001");
  }
}

}  // namespace
