// The label printers print a barcode as the PDF does: the check characters, error correction,
// matrix sizes and columns the label stores, and the digits EAN and UPC print outside their bars.
// Each case prints one label through the print runner on both label printer models (their
// pictures) and on a plain printer (its PDF, rendered at that printer's resolution); every print is
// read back by zbar or libdmtx and measured in modules.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/barcode/BarcodeTypes.h"
#include "platform/imaging/ImageLibrary.h"
#include "tests/printrun/PrintRunFixture.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/ShellCommands.h"
#include "services/TExtKadroError.h"

namespace {

namespace bc = kadro::platform::barcode;

struct BarcodeCase {
  const char* name;
  int32_t type;
  const char* text;
  int32_t option1 = 0, option2 = 0;
  bool includeCD = true;
  // What a reader finds ("" where neither reader knows the symbology).
  const char* read = "";
  bool matrix = false;  // two-dimensional: its height in modules is fixed too
};

// A grey picture of a whole printed page, one byte a dot.
struct Page {
  std::vector<uint8_t> Gray;
  int Width = 0, Height = 0;
};

// The dots that carry ink, as a box.
RECT InkBox(const Page& page) {
  RECT box{page.Width, page.Height, 0, 0};
  for (int y = 0; y < page.Height; ++y)
    for (int x = 0; x < page.Width; ++x)
      if (page.Gray[static_cast<size_t>(y) * page.Width + x] < 128) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

std::optional<Page> ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  if (!dib) return std::nullopt;
  Page page{std::vector<uint8_t>(static_cast<size_t>(dib->Width()) * dib->Height()), dib->Width(), dib->Height()};
  for (int y = 0; y < page.Height; ++y)
    for (int x = 0; x < page.Width; ++x) {
      const COLORREF c = dib->GetPixel(x, y);
      page.Gray[static_cast<size_t>(y) * page.Width + x] =
          static_cast<uint8_t>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
    }
  return page;
}

// A binary grey PGM as pdftoppm writes it.
std::optional<Page> ReadPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, most = 0;
  in >> magic >> w >> h >> most;
  in.get();
  if (magic != "P5" || w <= 0 || h <= 0 || most != 255) return std::nullopt;
  Page page{std::vector<uint8_t>(static_cast<size_t>(w) * h), w, h};
  in.read(reinterpret_cast<char*>(page.Gray.data()), static_cast<std::streamsize>(page.Gray.size()));
  if (!in) return std::nullopt;
  return page;
}

class LabelPrinterBarcodesTest : public PrintRunTest {
 protected:
  struct Printed {
    Page Picture;
    int Module = 0;  // the narrow module in the printer's dots
    std::string Read;
  };

  // Binds the label to a plain printer that writes PDF, under a name of its own.
  void BindPlain() {
    kadro::platform::PrinterInfo p;
    p.Name = "Office" + std::to_string(++plains_);
    p.Driver = "Office Laser";
    p.Port = InHome(p.Name + ".pdf");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    label->Printer = TKadroPrinter(p.Name);
    ASSERT_TRUE(label->Printer.IsValid());
    label->GetVisor().SetPrinter(&label->GetPrinter());
    dc = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    ASSERT_TRUE(dc->IsValid());
    label->GetVisor().ReadDriverInfo(&label->GetPrinter(), dc->Channel(), true);
    InitDeviceScale(label->PrinterScale, *dc);
    label->PrinterScale.zoom = 100;
  }

  // One label of one barcode printed on a label printer model, or on the plain printer ("").
  Printed PrintOne(const std::string& model, const BarcodeCase& c) {
    Printed out;
    TLabelSettings& s = label->GetSettings();
    s.LabelSizeX = s.PaperSizeX = s.PageSizeX = 9000;
    s.LabelSizeY = s.PaperSizeY = s.PageSizeY = 6000;
    s.WebX = s.WebY = 1;
    if (model.empty()) {
      BindPlain();
    } else {
      Bind(model);
      label->GetPrinter().GetDevMode().WriteU16(DevModeOffset::PaperLength, 600);
    }
    if (HasFatalFailure()) return out;
    label->BarServer->SetDefaultBarcode(c.type, 0);
    auto* b = Place(new TBarcode(label.get(), label->NewObjectId(), 800, 800));
    b->Description.Option1 = c.option1;
    b->Description.Option2 = c.option2;
    b->Description.IncludeCD = c.includeCD;
    EXPECT_TRUE(b->SetContents(TKadroContents(std::string(c.text)), -1, 0));
    out.Module = b->Description.ModuleWidth;
    const bool printed = Print(1);
    EXPECT_TRUE(printed) << lastError;
    label->RemoveObject(b, true);
    if (!printed) return out;

    std::optional<Page> page;
    if (model.empty()) {
      const std::string pdf = Port();
      const std::string stem = pdf.substr(0, pdf.size() - 4);
      kadro::test::RunCommand("pdftoppm -r " + std::to_string(label->PrinterScale.dpiX) + " -gray -singlefile " +
                              kadro::test::ShellQuoted(pdf) + " " + kadro::test::ShellQuoted(stem) + " 2>/dev/null");
      page = ReadPgm(stem + ".pgm");
    } else {
      page = ReadPng(Picture(1));
    }
    EXPECT_TRUE(page.has_value()) << "no picture of the print on " << (model.empty() ? "the PDF" : model);
    if (!page) return out;
    out.Picture = std::move(*page);
    if (c.type == bc::TypeDataMatrix) {
      out.Read = "DataMatrix:" + kadro::test::ReadWithDmtx(out.Picture.Gray, out.Picture.Width, out.Picture.Height);
    } else {
      const auto found = kadro::test::ReadWithZbar(out.Picture.Gray, out.Picture.Width, out.Picture.Height);
      out.Read = found.empty() ? std::string() : found.front();
    }
    return out;
  }

  int plains_ = 0;
};

const BarcodeCase kCases[] = {
    // Check characters the label asks for.
    {"Code 39 with its check character", bc::TypeCode39, "LABEL39", 0, 0, true, "CODE-39:LABEL393"},
    {"Code 39 Full ASCII with its check character", bc::TypeCode39FullAscii, "KADRO-1", 0, 0, true,
     "CODE-39:KADRO-12"},
    {"MSI with its check digit", bc::TypeMsiPlessey, "123456", 0, 1, true, ""},
    // Symbol options: error correction, matrix size, columns.
    {"QR at error correction H", bc::TypeQrCode, "KADRO-QR-2026", 4, 0, true, "QR-Code:KADRO-QR-2026", true},
    {"DataMatrix of 24 x 24", bc::TypeDataMatrix, "Kadro", 0, 8, true, "DataMatrix:Kadro", true},
    {"PDF417 of 4 columns", bc::TypePdf417, "KADRO LABEL PRINTER COLUMNS", 0, 4, true, "", true},
    // Digits outside the bars.
    {"EAN-13 with its first digit", bc::TypeEan13, "400638133393", 0, 0, true, "EAN-13:4006381333931"},
    {"UPC-A with its number system and check digits", bc::TypeUpcA, "03600029145", 0, 0, true,
     "UPC-A:036000291452"},
    {"UPC-E with its number system and check digits", bc::TypeUpcE, "0123456", 0, 0, true, "UPC-E:01234565"},
};

// Every case on the PDF and on both label printers: the same data read back and the same symbol,
// measured in modules (its ink from the first digit to the last, and for a two-dimensional
// symbol from its top row to its bottom one). A label printer that fell back to the type's
// defaults or cut the digits off outside the bars measures differently.
TEST_F(LabelPrinterBarcodesTest, LabelPrintersPrintTheSymbolThePdfPrints) {
  for (const BarcodeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Printed pdf = PrintOne("", c);
    ASSERT_GT(pdf.Module, 0);
    ASSERT_FALSE(pdf.Picture.Gray.empty());
    EXPECT_EQ(pdf.Read, c.read) << "on the PDF";
    const RECT pdfInk = InkBox(pdf.Picture);
    // The human-readable line is drawn in the printer's letters on one road and the page's on the
    // other: a module either way. A check character or a cut-off digit is seven or more.
    const double pdfWidth = double(pdfInk.right - pdfInk.left) / pdf.Module;
    const double pdfHeight = double(pdfInk.bottom - pdfInk.top) / pdf.Module;
    for (const char* model : {"kadro-tl203.model", "kadro-tl300r.model"}) {
      SCOPED_TRACE(model);
      const Printed printed = PrintOne(model, c);
      ASSERT_FALSE(printed.Picture.Gray.empty());
      EXPECT_EQ(printed.Read, c.read);
      const RECT ink = InkBox(printed.Picture);
      EXPECT_NEAR(double(ink.right - ink.left) / printed.Module, pdfWidth, 1.5);
      if (c.matrix) {
        EXPECT_NEAR(double(ink.bottom - ink.top) / printed.Module, pdfHeight, 1.5);
      }
    }
  }
}

// A barcode whose stored text cannot encode (a wrong EAN-13 check digit, as a label file can hold
// it) fails the run on a label printer, with the engine's refusal, instead of printing the label
// without it.
TEST_F(LabelPrinterBarcodesTest, ABarcodeThatCannotEncodeFailsTheRunInsteadOfPrintingWithoutIt) {
  for (const char* model : {"kadro-tl203.model", "kadro-tl300r.model"}) {
    SCOPED_TRACE(model);
    TLabelSettings& s = label->GetSettings();
    s.LabelSizeX = s.PaperSizeX = s.PageSizeX = 9000;
    s.LabelSizeY = s.PaperSizeY = s.PageSizeY = 6000;
    s.WebX = s.WebY = 1;
    Bind(model);
    label->GetPrinter().GetDevMode().WriteU16(DevModeOffset::PaperLength, 600);
    label->BarServer->SetDefaultBarcode(bc::TypeEan13, 0);
    auto* b = Place(new TBarcode(label.get(), label->NewObjectId(), 800, 800));
    ASSERT_TRUE(b->SetContents(TKadroContents(std::string("4006381333931")), -1, 0));
    b->Contents = TKadroContents(std::string("4006381333932"));
    ExtKadroError().Clear();
    EXPECT_FALSE(Print(1));
    EXPECT_EQ(options.PrintedCount, 0);
    EXPECT_FALSE(std::filesystem::exists(Picture(1))) << "a label printed without its barcode";
    label->RemoveObject(b, true);
  }
}

// A barcode the label printer draws, with its readable line chosen to print as a text object of its
// own: the printer draws the bars without the line, the run adds the line as a text object and
// takes it away afterwards. The print reads back, and the page carries a line under the bars as it
// does when the printer draws the line itself (and unlike a barcode without a line).
TEST_F(LabelPrinterBarcodesTest, AReadableLineCanPrintAsATextObjectOfItsOwn) {
  TLabelSettings& s = label->GetSettings();
  s.LabelSizeX = s.PaperSizeX = s.PageSizeX = 9000;
  s.LabelSizeY = s.PaperSizeY = s.PageSizeY = 6000;
  s.WebX = s.WebY = 1;
  Bind("kadro-tl203.model");
  label->GetPrinter().GetDevMode().WriteU16(DevModeOffset::PaperLength, 600);
  struct Variant {
    const char* name;
    int32_t position;
    bool separate;
  } const variants[] = {{"printer's line", BarTextBelow, false},
                        {"text object's line", BarTextBelow, true},
                        {"no line", BarTextNone, true}};
  int heights[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Variant& v = variants[i];
    SCOPED_TRACE(v.name);
    label->BarServer->SetDefaultBarcode(bc::TypeCode128, 0);
    auto* b = Place(new TBarcode(label.get(), label->NewObjectId(), 800, 800));
    b->Description.TextPosition = v.position;
    b->Description.SeparateText = v.separate;
    ASSERT_TRUE(b->SetContents(TKadroContents(std::string("KADRO-7")), -1, 0));
    ASSERT_TRUE(b->IsNative());
    EXPECT_EQ(b->IsEngineKind(), v.separate && v.position != BarTextNone);
    const size_t objects = static_cast<size_t>(label->GetObjects().Size());
    std::filesystem::remove(Picture(1));
    ASSERT_TRUE(Print(1)) << lastError;
    EXPECT_EQ(static_cast<size_t>(label->GetObjects().Size()), objects);
    const std::optional<Page> page = ReadPng(Picture(1));
    ASSERT_TRUE(page.has_value());
    const auto found = kadro::test::ReadWithZbar(page->Gray, page->Width, page->Height);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), "CODE-128:KADRO-7");
    const RECT ink = InkBox(*page);
    heights[i] = ink.bottom - ink.top;
    label->RemoveObject(b, true);
  }
  EXPECT_NEAR(heights[1], heights[0], 6);
  EXPECT_GT(heights[1], heights[2] + 10);
}

}  // namespace
