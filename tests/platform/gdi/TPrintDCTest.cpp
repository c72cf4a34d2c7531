// Printer device contexts: PDF and PostScript pages, and a raster driver with its escape channel.
#include "platform/gdi/TPrintDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// A label-printer driver as the printing layer plugs it in: it keeps the pages and escapes.
class RecordingDriver : public TPrintDriver {
 public:
  struct Escape {
    int code;
    std::vector<uint8_t> in;
  };
  TDeviceCaps Caps() const override {
    TDeviceCaps c = TDeviceCaps::Printer(800, 1200, 203, 203);
    c.physicalWidth = 832, c.offsetX = 16;
    return c;
  }
  int StartDoc(const std::string& name, const std::string& output, bool) override {
    docs.push_back(name + "|" + output);
    return 1;
  }
  int EndPage(const TBitmap* page) override {
    pages.push_back(page ? page->GetBitmapBits() : std::vector<uint8_t>{});
    if (page) firstPixel.push_back(page->GetPixel(10, 10));
    return 1;
  }
  int EndDoc() override { ++ended; return 1; }
  int ExtEscape(int code, const uint8_t* in, int inSize, uint8_t* out, int outSize) override {
    escapes.push_back({code, std::vector<uint8_t>(in, in + inSize)});
    if (code == NEXTBAND && outSize >= 16) {
      RECT band{0, 0, 800, 100};
      std::memcpy(out, &band, sizeof band);
      return 1;
    }
    if (code == 6095 && outSize >= 2) out[0] = 2, out[1] = 0;
    return code == 9999 ? 0 : 1;
  }
  std::vector<TDeviceFont> DeviceFonts() const override {
    TDeviceFont f;
    std::strcpy(f.logFont.lfFaceName, "Printer Font 0");
    f.tm.tmHeight = 24;
    return {f};
  }
  std::vector<std::string> docs;
  std::vector<std::vector<uint8_t>> pages;
  std::vector<COLORREF> firstPixel;
  std::vector<Escape> escapes;
  int ended = 0;
};

class TPrintDCTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    SetPrintDriverFactory(nullptr);
    KadroTest::TearDown();
  }
};

TEST_F(TPrintDCTest, PdfPagesGoIntoTheStream) {
  std::string pdf;
  TPrintDC dc(MakePageBufferDriver(TPageFormat::Pdf, &pdf, TDeviceCaps::Printer(1181, 1772, 300, 300, false)));
  ASSERT_TRUE(dc.IsValid());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_FALSE(dc.Rectangle(0, 0, 10, 10));  // no page yet
  DOCINFO info;
  info.lpszDocName = "labels";
  ASSERT_GT(dc.StartDoc(info), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(dc.StartPage(), 0);
    dc.SelectObject(TPen(RGB(0, 0, 0), 5, PS_INSIDEFRAME));
    EXPECT_TRUE(dc.Rectangle(100, 100, 500, 300));
    dc.SelectObject(TFont("Liberation Sans", -50));
    EXPECT_TRUE(dc.ExtTextOut(120, 120, 0, nullptr, "Page"));
    ASSERT_GT(dc.EndPage(), 0);
  }
  ASSERT_GT(dc.EndDoc(), 0);
  ASSERT_GT(pdf.size(), 100u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("LiberationSans"), std::string::npos);  // the font is embedded
}

// The device's origin is the corner of the printable area, as the printer reports it: a square
// drawn at (0, 0) and one stamped there stand the physical offset into the PDF page, and the page
// is the whole paper.
TEST_F(TPrintDCTest, PdfPagesPutTheOriginWhereThePrintableAreaStarts) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
  TDeviceCaps caps = TDeviceCaps::Printer(1200, 1200, 300, 300, false);  // 4 x 4 inches
  caps.offsetX = 75;   // a quarter inch
  caps.offsetY = 150;  // half an inch
  const std::string path = InHome("offset.pdf");
  TPrintDC dc(MakePageFileDriver(TPageFormat::Pdf, path, caps));
  ASSERT_GT(dc.StartDoc(DOCINFO{}), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.SelectObject(TBrush(RGB(0, 0, 0)));
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
  // Drawn directly, and drawn once into a stamp that is placed 600 pixels further right.
  EXPECT_TRUE(dc.Rectangle(0, 0, 150, 150));
  ASSERT_TRUE(dc.BeginStamp());
  EXPECT_TRUE(dc.Rectangle(0, 0, 150, 150));
  const auto stamp = dc.EndStamp();
  ASSERT_TRUE(stamp);
  EXPECT_TRUE(dc.PlaceStamp(*stamp, 600, 0));
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);

  const std::string out = InHome("offset-page");
  ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + path + "' '" + out + "'").c_str()), 0);
  std::optional<TDib> page = kadro::platform::imaging::ReadImageFile(out + ".png");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Width(), 400);
  EXPECT_EQ(page->Height(), 400);
  auto dark = [&](int x, int y) { return GetRValue(page->GetPixel(x, y)) < 128; };
  // At 100 dpi: the drawn square from (25, 50) to (75, 100), the stamped one 200 further right.
  for (int dx : {0, 200}) {
    EXPECT_FALSE(dark(dx + 20, 55)) << dx << ": left of the printable area";
    EXPECT_FALSE(dark(dx + 30, 45)) << dx << ": above the printable area";
    EXPECT_TRUE(dark(dx + 30, 55)) << dx;
    EXPECT_TRUE(dark(dx + 70, 95)) << dx;
    EXPECT_FALSE(dark(dx + 80, 95)) << dx;
  }
}

TEST_F(TPrintDCTest, PostScriptFileAndAnUnwritableOutput) {
  const std::string path = InHome("out.ps");
  TPrintDC dc(MakePageFileDriver(TPageFormat::PostScript, path, TDeviceCaps::Printer(800, 600, 200, 200)));
  ASSERT_GT(dc.StartDoc(DOCINFO{}), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.Ellipse(10, 10, 200, 100);
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  EXPECT_EQ(ReadFile(path).substr(0, 10), "%!PS-Adobe");

  TPrintDC bad(MakePageFileDriver(TPageFormat::Pdf, InHome("no/such/dir/out.pdf"), TDeviceCaps::Printer(800, 600, 200, 200)));
  EXPECT_EQ(bad.StartDoc(DOCINFO{}), SP_ERROR);
  EXPECT_EQ(bad.StartPage(), SP_ERROR);
}

// A PDF document added to a PDF file joins it as one document of all the pages; added to a file
// that holds something else, it goes on the end and leaves what was there untouched.
TEST_F(TPrintDCTest, AnAddedPdfJoinsThePdfBeforeItOrFollowsOtherBytes) {
  const auto print = [](const std::string& path, bool append, int pages) {
    TPrintDC dc(MakePageFileDriver(TPageFormat::Pdf, path, TDeviceCaps::Printer(800, 600, 200, 200)));
    DOCINFO info{};
    if (append) info.fwType = DI_APPENDOUTPUT;
    ASSERT_GT(dc.StartDoc(info), 0);
    for (int i = 0; i < pages; ++i) {
      ASSERT_GT(dc.StartPage(), 0);
      dc.Ellipse(10 + i, 10, 200, 100);
      ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
  };
  const auto count = [](const std::string& pdf, const std::string& what) {
    int n = 0;
    for (size_t at = pdf.find(what); at != std::string::npos; at = pdf.find(what, at + 1)) ++n;
    return n;
  };
  const std::string path = InHome("all.pdf");
  print(path, true, 2);  // a file that is not there yet is made
  print(path, true, 1);
  print(path, true, 2);
  const std::string joined = ReadFile(path);
  EXPECT_EQ(joined.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(count(joined, "%PDF-"), 1);
  EXPECT_EQ(count(joined, "%%EOF"), 1);
  EXPECT_NE(joined.find("/Count 5"), std::string::npos);

  const std::string other = InHome("other.prn");
  WriteFile(other, "not a document\n");
  print(other, true, 1);
  const std::string bytes = ReadFile(other);
  EXPECT_EQ(bytes.rfind("not a document\n%PDF-", 0), 0u);
}

TEST_F(TPrintDCTest, NamedPrinterComesFromTheInstalledFactory) {
  RecordingDriver* made = nullptr;
  std::vector<uint8_t> seenDevMode;
  SetPrintDriverFactory([&](const std::string& driver, const std::string& device, const std::string&,
                            const std::vector<uint8_t>& devMode) -> std::unique_ptr<TPrintDriver> {
    if (driver != "kdrv" || device != "Label 1") return nullptr;
    seenDevMode = devMode;
    auto d = std::make_unique<RecordingDriver>();
    made = d.get();
    return d;
  });
  TPrintDC unknown("other", "Office", "LPT1:");
  EXPECT_FALSE(unknown.IsValid());
  EXPECT_EQ(unknown.StartDoc(DOCINFO{}), SP_ERROR);

  TPrintDC dc("kdrv", "Label 1", "FILE:", {1, 2, 3});
  ASSERT_TRUE(dc.IsValid());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(seenDevMode, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), 16);
  EXPECT_TRUE(dc.IsMonochrome());
  // Text measures at the printer's own resolution before any page.
  dc.SelectObject(TFont("Liberation Sans", -34));
  EXPECT_EQ(dc.GetTextExtent("Hello").cx, 79);

  DOCINFO info;
  info.lpszDocName = "job";
  info.lpszOutput = "out.prn";
  ASSERT_GT(dc.StartDoc(info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(255, 255, 255));
  dc.SelectStockObject(BLACK_BRUSH);
  dc.Rectangle(0, 0, 50, 50);
  const uint8_t record[] = {15, 0, 4, 0};
  uint8_t reply[2] = {};
  EXPECT_EQ(dc.ExtEscape(6095, 4, record, 2, reply), 1);
  EXPECT_EQ(reply[0], 2);
  EXPECT_EQ(dc.ExtEscape(9999, 0, nullptr, 0, nullptr), 0);  // not supported
  RECT band{};
  EXPECT_EQ(dc.Escape(NEXTBAND, 0, nullptr, &band), 1);
  EXPECT_EQ(band.bottom, 100);
  EXPECT_EQ(dc.ExtEscape(PASSTHROUGH, -1, record, 0, nullptr), -1);  // a negative length never reaches the driver
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  ASSERT_EQ(made->pages.size(), 1u);
  EXPECT_EQ(made->pages[0].size(), 100u * 1200);  // 800 pixels are 100 bytes a row
  EXPECT_EQ(made->firstPixel[0], RGB(0, 0, 0));
  EXPECT_EQ(made->docs, (std::vector<std::string>{"job|out.prn"}));
  ASSERT_EQ(made->escapes.size(), 3u);
  EXPECT_EQ(made->escapes[0].code, 6095);
  EXPECT_EQ(made->escapes[0].in, (std::vector<uint8_t>{15, 0, 4, 0}));
  EXPECT_EQ(made->escapes[2].code, NEXTBAND);
  EXPECT_EQ(made->ended, 1);

  std::vector<std::pair<std::string, int>> fonts;
  dc.EnumFontFamilies(nullptr, [&](const LOGFONT& lf, const TEXTMETRIC&, int type) {
    fonts.push_back({lf.lfFaceName, type});
    return fonts.size() < 2;
  });
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0], (std::pair<std::string, int>{"Printer Font 0", DEVICE_FONTTYPE}));
  EXPECT_EQ(fonts[1].second, TRUETYPE_FONTTYPE);
}

}  // namespace
