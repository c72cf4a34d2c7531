// Sheets printed to PDF keep what is the same on every label (the frame, a fixed text, a fixed
// picture) once in the document and place it on each label; what changes is drawn each time.
// The pages must look exactly as when every label is drawn in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/gdi/TPrintDC.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

namespace imaging = kadro::platform::imaging;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class StampedPdfTest : public PrintRunTest {
 protected:
  void TearDown() override {
    TPrintDC::SetStamping(true);
    PrintRunTest::TearDown();
  }

  // Six labels a page: the fixture's frame, greeting, counter text and barcode, and a logo.
  void MakeSheet() {
    MakeLabel("", 3, 2, true);
    TDib dib(40, 40, 24);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) dib.SetPixel(x, y, (x / 10 + y / 10) % 2 ? RGB(0, 0, 160) : RGB(255, 200, 0));
    const std::string png = InHome("logo.png");
    ASSERT_TRUE(imaging::WriteImageFile(dib, png, imaging::ImageFormat::Png));
    logo = Place(new TGraphics(label.get(), label->NewObjectId(), 3600, 1900, png));
    logo->Rect = RECT{3600, 1900, 4600, 2800};
    logo->SetupUnits();
  }

  // Prints `labels` labels from counter value 1 into a PDF of its own and answers its bytes.
  std::string PrintAs(const std::string& name, int labels, bool stamped) {
    TPrintDC::SetStamping(stamped);
    counter->Value = TKadroContents(std::string("000001"));
    EXPECT_TRUE(Print(labels)) << lastError;
    EXPECT_EQ(options.PrintedCount, labels);
    std::filesystem::rename(InHome("office.pdf"), InHome(name + ".pdf"));
    return ReadFile(InHome(name + ".pdf"));
  }

  // Every page of a PDF drawn again at 100 dpi.
  std::vector<TDib> Pages(const std::string& name, int pages) {
    const std::string pdf = InHome(name + ".pdf"), out = InHome(name + "-page");
    EXPECT_EQ(std::system(("pdftoppm -r 100 -png '" + pdf + "' '" + out + "'").c_str()), 0);
    std::vector<TDib> result;
    for (int p = 1; p <= pages; ++p) {
      std::optional<TDib> page = imaging::ReadImageFile(out + "-" + std::to_string(p) + ".png");
      if (!page) break;
      result.push_back(std::move(*page));
    }
    return result;
  }

  // How two renders differ: the pixels apart by more than a shade, and the largest difference.
  // A picture's edge that falls inside a pixel may be smoothed a little differently when the
  // picture comes through a form; a lost or moved object differs by whole colours.
  struct Difference {
    long Pixels = 0;
    int Largest = 0;
  };
  static Difference Compare(const TDib& a, const TDib& b) {
    Difference d;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const COLORREF p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        const int most = std::max({std::abs(GetRValue(p) - GetRValue(q)), std::abs(GetGValue(p) - GetGValue(q)),
                                   std::abs(GetBValue(p) - GetBValue(q))});
        if (most > 8) ++d.Pixels;
        d.Largest = std::max(d.Largest, most);
      }
    return d;
  }

  void ExpectSamePages(int pages) {
    const std::vector<TDib> stamped = Pages("stamped", pages), drawn = Pages("drawn", pages);
    ASSERT_EQ(stamped.size(), static_cast<size_t>(pages));
    ASSERT_EQ(drawn.size(), static_cast<size_t>(pages));
    for (int p = 0; p < pages; ++p) {
      ASSERT_EQ(stamped[p].Width(), drawn[p].Width());
      ASSERT_EQ(stamped[p].Height(), drawn[p].Height());
      const Difference d = Compare(stamped[p], drawn[p]);
      EXPECT_LE(d.Pixels, static_cast<long>(stamped[p].Width()) * stamped[p].Height() / 4000) << "page " << p + 1;
      EXPECT_LE(d.Largest, 64) << "page " << p + 1;
    }
  }

  TGraphics* logo = nullptr;
};

// Four sheets: the stamped document holds the fixed part once and renders as the drawn one does,
// page for page; each label still shows its own counter. The frame and the greeting lie below the
// changing text and barcode and the logo above them: two forms, so that each keeps its place. A
// page lists a form once in its resources however often it places it (PDF checkers reject a
// dictionary with a key twice): each placement after a page's first goes through a small form of
// its own that places the shared one, five for each of the two, serving every page alike.
TEST_F(StampedPdfTest, FixedContentIsKeptOnceAndThePagesLookTheSame) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
  MakeSheet();
  const std::string stamped = PrintAs("stamped", 24, true);
  const std::string drawn = PrintAs("drawn", 24, false);
  EXPECT_EQ(Count(stamped, "/Subtype /Form"), 2u + 2u * 5u);
  EXPECT_EQ(Count(stamped, "/Subtype /Image"), 1u);
  EXPECT_EQ(Count(drawn, "/Subtype /Form"), 0u);
  EXPECT_EQ(Count(drawn, "/Subtype /Image"), 24u);
  EXPECT_LT(stamped.size(), drawn.size());
  if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
    for (const char* pdf : {"stamped.pdf", "drawn.pdf"})
      EXPECT_EQ(std::system(("qpdf --check '" + InHome(pdf) + "' >/dev/null 2>&1").c_str()), 0) << pdf;
  }
  ExpectSamePages(4);
  const std::string text = PdfText(InHome("stamped.pdf"));
  EXPECT_EQ(Count(text, "Hello"), 24u);
  for (int n = 1; n <= 24; ++n) {
    char value[16];
    std::snprintf(value, sizeof value, "%06d", n);
    EXPECT_EQ(Count(text, value), 2u) << value;  // the text and the barcode's own line
  }
}

// A label whose every object changes has nothing to keep: no form, and every label drawn.
TEST_F(StampedPdfTest, ALabelWithoutFixedObjectsIsDrawnAsBefore) {
  MakeLabel("", 3, 2, true);
  label->RemoveObject(frame, true);
  label->RemoveObject(greeting, true);
  frame = nullptr;
  greeting = nullptr;
  const std::string stamped = PrintAs("stamped", 6, true);
  EXPECT_EQ(Count(stamped, "/Subtype /Form"), 0u);
  const std::string text = PdfText(InHome("stamped.pdf"));
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  for (int n = 1; n <= 6; ++n) {
    char value[16];
    std::snprintf(value, sizeof value, "%06d", n);
    EXPECT_NE(text.find(value), std::string::npos) << value;
  }
}

}  // namespace
