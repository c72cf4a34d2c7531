// A text label (.lbt) keeps its size on every label printer: the file carries no printer
// settings, so the label's own paper is what the printer must be given when it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "platform/core/Folders.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "printrun/TPrintRunner.h"
#include "services/JobState.h"
#include "services/TPrintOptions.h"
#include "tests/support/KadroFixture.h"
#include "variables/TFormat.h"

namespace {

namespace fs = std::filesystem;

class TextLabelLengthTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::platform::InstallPrintDriverFactory();
    if (FindFormatByID(FormatList(), 1) == nullptr) LoadGlobalFormats(kadro::platform::ProgramDataDir());
    Declare("TL-203", "kadro-tl203.model");
    Declare("TL-300R", "kadro-tl300r.model");
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("TL-203"), ERROR_SUCCESS);
    VerifyPrinters(nullptr, false);
  }
  void TearDown() override {
    SetPrintDriverFactory(nullptr);
    KadroTest::TearDown();
  }
  void Declare(const std::string& name, const std::string& model) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = model;
    p.Port = InHome(name + ".prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
  }
  // The size of the first picture the printer's port got, in dots.
  SIZE PictureSize(const std::string& printer) {
    const std::string png = InHome(printer + "-0001.png");
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
    if (!dib) return SIZE{0, 0};
    return SIZE{dib->Width(), dib->Height()};
  }
};

// An 80 x 30 mm text label made on one printer, opened again from its file for the same printer
// or for another one (as a job names it) and printed there: the page is 30 mm long (the TL-203's
// 203 dots an inch give 240 dots, the TL-300R's 300 give 354), never the printer's own default
// label (50 or 70 mm).
TEST_F(TextLabelLengthTest, ATextLabelPrintsAtItsOwnLengthOnEveryLabelPrinter) {
  const struct {
    const char* madeOn;
    const char* printedOn;
    int dpi;
  } cases[] = {
      {"TL-203", "TL-203", 203},
      {"TL-300R", "TL-300R", 300},
      {"TL-203", "TL-300R", 300},
      {"TL-300R", "TL-203", 203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.madeOn) + " to " + c.printedOn);
    const std::string path = InHome(std::string("made on ") + c.madeOn + ".lbt");
    {
      kadroDocManager manager(dmMDI, nullptr, {});
      kadroDocument doc(nullptr, &manager);
      doc.SetDocPath(path);
      doc.TextLabel = true;
      TLabel& label = *doc.GetLabel();
      label.Printer.SetPrinterByName(c.madeOn);
      label.Binding.ChangePrinter(false, false, true);
      TLabelSettings& s = label.GetSettings();
      s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 8000;
      s.LabelSizeY = s.PageSizeY = s.PaperSizeY = 3000;
      s.LabelOffsetX = s.LabelOffsetY = 0;
      s.UseDefaultPrinter = false;
      s.UsePrinterPaper = false;
      s.SetupUnitValues(&label);
      label.Printer.GetDevMode().SetPaperLength(300);
      auto frame = std::make_unique<TRectangle>(&label, label.NewObjectId());
      frame->Rect = RECT{100, 100, 7900, 2900};
      frame->SetupUnits();
      label.AddObject(std::move(frame), false);
      doc.SetDirty(true);
      ASSERT_TRUE(doc.Commit(true));
    }
    ASSERT_TRUE(kadroDocument::IsTextLabelFile(path));
    fs::remove(InHome(std::string(c.printedOn) + "-0001.png"));

    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    ForcedPrinter = c.printedOn;
    const bool opened = doc.InitDoc() && doc.Open(0);
    ForcedPrinter.clear();
    ASSERT_TRUE(opened);
    TLabel& label = *doc.GetLabel();
    EXPECT_EQ(label.GetPrinter().GetDevice(), c.printedOn);
    EXPECT_EQ(label.GetSettings().LabelSizeY, 3000);
    label.Binding.ChangePrinter(false, false, true);
    TPrintOptions options;
    InitPrintOptions(options);
    options.Quantity = 1;
    ASSERT_NO_THROW(TPrintRunner::Program().RunPrintJob(label, options, RunPrint, nullptr));
    EXPECT_EQ(options.PrintedCount, 1);
    const SIZE page = PictureSize(c.printedOn);
    EXPECT_NEAR(page.cy, 30 * c.dpi / 25.4, 2);
    EXPECT_GE(page.cx, 80 * c.dpi / 25.4 - 2);
  }
}

}  // namespace
