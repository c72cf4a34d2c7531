// A label linked to a stock of our stock-management server: the stock's definition file, printer
// settings and picture reach the label when it is read, the temporary copies are removed, and a
// stock that is not there is reported.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/gdi/TDib.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/print/Printers.h"
#include "platform/servers/StockManagerServer.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "services/TIStockManagerProxy.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::platform::RegisterAutoServer;
using kadro::platform::StockManagerServer;
using kadro::platform::UnregisterAutoServer;

// Each test writes stock definitions into a folder under the test's home, which a
// StockManagerServer registered for the test serves. Most tests then save a label linked to such a
// stock and open it again, so the stock's values arrive through the normal reading of a label; the
// others call the label's stock methods directly.
class StockLinkTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    VerifyPrinters(nullptr, false);
    folder_ = InHome("stocks");
    std::filesystem::create_directories(folder_ + "/Rolls");
    // The factory captures this and reads folder_ when it is called, so the folder is set first
    // and the registration must not outlive the fixture.
    RegisterAutoServer(TIStockManagerProxy::ProgId,
                       [this] { return std::make_shared<StockManagerServer>(std::vector<std::string>{folder_}); });
    // In silent mode a report can be read from SilentError, which is cleared here so that a test
    // sees its own errors.
    SilentMode = true;
    SilentError = {};
  }
  void TearDown() override {
    SilentMode = false;
    SilentError = {};
    ExtKadroError().Clear();
    // The shared proxy is dropped along with the registration, so that the next test does not go
    // on talking to a server over this test's folder.
    StockManagerProxy.reset();
    UnregisterAutoServer(TIStockManagerProxy::ProgId);
    kadro::test::ForgetLabelPrinters();
    KadroTest::TearDown();
  }
  // Writing a name again replaces its definition, which the tests use to change a stock between
  // two reads.
  void WriteStock(const std::string& name, const std::string& definition) {
    std::ofstream(folder_ + "/Rolls/" + name + ".stock", std::ios::binary) << definition;
  }
  // Returns null when the document cannot be initialised or opened. The saving document is gone
  // before the second one opens the same path.
  std::unique_ptr<kadroDocument> SaveAndOpen(const std::string& stock) {
    const std::string path = InHome("linked.lbl");
    {
      kadroDocument doc(nullptr, &manager_);
      doc.SetDocPath(path);
      TLabel& label = *doc.GetLabel();
      kadro::test::FillSampleLabel(label, 2, false);
      // The link is set after the sample is filled, because FillSampleLabel puts its own stock
      // type and name into the settings.
      label.GetSettings().StockType = "Rolls";
      label.GetSettings().StockName = stock;
      label.GetSettings().IsLinkedToStock = true;
      EXPECT_TRUE(doc.Commit(true));
    }
    auto doc = std::make_unique<kadroDocument>(nullptr, &manager_);
    doc->SetDocPath(path);
    if (!doc->InitDoc() || !doc->Open(0)) return nullptr;
    return doc;
  }

  std::string folder_;
  // The documents keep a pointer to this manager, so a document returned by SaveAndOpen has to go
  // before the fixture does.
  kadroDocManager manager_{dmMDI, nullptr, {}};
};

TEST_F(StockLinkTest, TheStocksDefinitionAndPictureAreAppliedWhenTheLabelIsRead) {
  // The values differ from the sample's where it matters: its size is 10000 x 5000 and its
  // quantity 3, so 8000 x 4000 and 12 can only come from the stock. BgPic names a file that does
  // not exist; the picture has to come from the server.
  WriteStock("Shipping",
             "StockFlags=28\r\nUnitType=3\r\nULabelSizeX=80\r\nULabelSizeY=40\r\nPrintPages=1\r\nDefaultQuantity=12\r\n"
             "HasBgPic=1\r\nShouldEmbedd=1\r\nBgPic=somewhere-else.bmp\r\n");
  // A 2 x 1 picture of the stock, as a bitmap file.
  TDib picture(2, 1, 24);
  const auto& packed = picture.Packed();
  std::string bmp = "BM";
  const uint32_t fileSize = static_cast<uint32_t>(14 + packed.size());
  // The file header is 14 bytes, with the size stored low byte first. The pixel offset 0x36 is 54,
  // the 14 bytes plus a 40-byte info header, as a 24-bit picture has no palette.
  for (int i = 0; i < 4; ++i) bmp += static_cast<char>((fileSize >> (8 * i)) & 0xFF);
  bmp += std::string(4, '\0');
  bmp += std::string("\x36\0\0\0", 4);
  bmp.append(packed.begin(), packed.end());
  std::ofstream(folder_ + "/Rolls/Shipping.bmp", std::ios::binary) << bmp;

  auto doc = SaveAndOpen("Shipping");
  ASSERT_NE(doc, nullptr);
  const TLabel& read = *doc->GetLabel();
  EXPECT_EQ(read.Settings.LabelSizeX, 8000);
  EXPECT_EQ(read.Settings.LabelSizeY, 4000);
  EXPECT_TRUE(read.Settings.PrintPages);
  EXPECT_EQ(read.Settings.DefaultQuantity, 12);
  EXPECT_TRUE(read.Settings.StockWarning);
  EXPECT_TRUE(read.BackgroundPictureEmbedded);
  // The sample label carries a 40 x 20 background of its own, so 2 x 1 shows that the stock's
  // picture replaced it.
  EXPECT_EQ(read.BackgroundPictureWidth, 2);
  EXPECT_EQ(read.BackgroundPictureHeight, 1);
  // The copies handed to the label are gone; the stock's own files stay.
  EXPECT_FALSE(read.StockPictureFile.empty());
  // The label keeps the path after the copy is deleted. The check for a non-empty path above is
  // needed, since an empty one would not exist either.
  EXPECT_FALSE(std::filesystem::exists(read.StockPictureFile));
  EXPECT_FALSE(std::filesystem::exists(read.StockDevModeFile));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/Rolls/Shipping.bmp"));
}

// The stock's sheet decides the linked label's layout when it is opened: margins, gaps, corners
// and labels across and down come as the definition gives them, on a sheet printer with margins
// of its own and on a label printer alike.
TEST_F(StockLinkTest, ALinkedLabelOpensWithTheWholeSheetLayoutOfItsStock) {
  kadro::platform::PrinterInfo pdf;
  pdf.Name = "Office";
  pdf.Driver = kadro::platform::PdfFileDriverName;
  pdf.Port = InHome("office.pdf");
  ASSERT_EQ(kadro::platform::AddPrinter(pdf), ERROR_SUCCESS);
  struct Case {
    const char* printer;
    const char* definition;
    // Lengths are expected in hundredths of the definition's unit: 63.5 becomes 6350. A corner
    // radius is doubled as well, so 3 becomes 600.
    long sizeX, sizeY, offsetX, offsetY, gapX, gapY, radiusX, radiusY;  // a corner counts as its ellipse
    int across, down;
  } cases[] = {
      {"Office",
       "UnitType=3\r\nULabelSizeX=63.5\r\nULabelSizeY=38.1\r\nULabelOffsetX=7.2\r\nULabelOffsetY=10.7\r\nUGapX=2.5\r\n"
       "UGapY=1.2\r\nURadiusX=3\r\nURadiusY=2\r\nWEBX=3\r\nWEBY=7\r\n",
       6350, 3810, 720, 1070, 250, 120, 600, 400, 3, 7},
      {"Dock 203",
       "UnitType=3\r\nULabelSizeX=40\r\nULabelSizeY=25\r\nULabelOffsetX=3\r\nULabelOffsetY=2\r\nUGapX=2.5\r\n"
       "UGapY=0\r\nURadiusX=3\r\nURadiusY=2\r\nWEBX=2\r\nWEBY=1\r\n",
       4000, 2500, 300, 200, 250, 0, 600, 400, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    // The label is saved without a printer and binds to the default one when read, so changing the
    // default picks the printer of the case. The check of the device below confirms it before the
    // layout is compared.
    ASSERT_EQ(kadro::platform::SetDefaultPrinter(c.printer), ERROR_SUCCESS);
    VerifyPrinters(nullptr, false);
    WriteStock("Sheet", c.definition);
    auto doc = SaveAndOpen("Sheet");
    ASSERT_NE(doc, nullptr);
    const TLabel& read = *doc->GetLabel();
    ASSERT_EQ(read.Printer.GetDevice(), c.printer);
    const TLabelSettings& s = read.Settings;
    EXPECT_EQ(s.LabelSizeX, c.sizeX);
    EXPECT_EQ(s.LabelSizeY, c.sizeY);
    EXPECT_EQ(s.LabelOffsetX, c.offsetX);
    EXPECT_EQ(s.LabelOffsetY, c.offsetY);
    EXPECT_EQ(s.GapX, c.gapX);
    EXPECT_EQ(s.GapY, c.gapY);
    EXPECT_EQ(s.RadiusX, c.radiusX);
    EXPECT_EQ(s.RadiusY, c.radiusY);
    EXPECT_EQ(s.WebX, c.across);
    EXPECT_EQ(s.WebY, c.down);
  }
}

// A definition without labels across and down, or with none, keeps the label's own count (the
// sample label has 2 x 5): the same as a definition that names the label's count outright.
TEST_F(StockLinkTest, AStockThatGivesNoLabelsAcrossOrDownKeepsTheLabelsOwnCount) {
  const std::string sheet = "UnitType=3\r\nULabelSizeX=20\r\nULabelSizeY=10\r\n";
  WriteStock("Named", sheet + "WEBX=2\r\nWEBY=5\r\n");
  auto named = SaveAndOpen("Named");
  ASSERT_NE(named, nullptr);
  // The expected count comes from a label opened the same way, not from fixed numbers. Both must
  // be at least 1, or two labels that lost their count would still compare equal.
  const int across = named->GetLabel()->Settings.WebX, down = named->GetLabel()->Settings.WebY;
  ASSERT_GE(across, 1);
  ASSERT_GE(down, 1);
  // Missing, zero and negative counts all have to be treated as not given.
  for (const char* rest : {"", "WEBX=0\r\nWEBY=0\r\n", "WEBX=-7\r\nWEBY=0\r\n"}) {
    SCOPED_TRACE(rest);
    WriteStock("Loose", sheet + rest);
    auto doc = SaveAndOpen("Loose");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetLabel()->Settings.WebX, across);
    EXPECT_EQ(doc->GetLabel()->Settings.WebY, down);
  }
}

TEST_F(StockLinkTest, FetchingHandsOverThePrinterSettingsAndRefreshingLeavesNoFileBehind) {
  WriteStock("Small", "StockFlags=16\r\nHasPrnSettings=1\r\n");
  // The length is passed explicitly because the data contains a null byte, at which a plain
  // literal would end.
  std::ofstream(folder_ + "/Rolls/Small.devmode", std::ios::binary) << std::string("DM\0\x01", 4);
  TLabel label(false);
  label.Settings.StockType = "Rolls";
  label.Settings.StockName = "Small";
  std::string definition;
  ASSERT_TRUE(label.FetchStockFiles(definition));
  EXPECT_NE(definition.find("StockFlags=16\r\n"), std::string::npos);
  // The definition on disk has no DevMode line; the fetched one names the temporary copy, whose
  // content is compared next.
  EXPECT_NE(definition.find("DevMode=" + label.StockDevModeFile + "\r\n"), std::string::npos);
  std::ifstream in(label.StockDevModeFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("DM\0\x01", 4));
  // After a direct fetch the copies stay until the caller deletes them, whereas RefreshStockFlags
  // below leaves none.
  label.DeleteStockTempFiles();
  EXPECT_FALSE(std::filesystem::exists(label.StockDevModeFile));

  label.RefreshStockFlags();
  EXPECT_TRUE(label.Settings.StockWarning);
  EXPECT_FALSE(std::filesystem::exists(label.StockDevModeFile));
  EXPECT_FALSE(std::filesystem::exists(label.StockPictureFile));
  // Flags 4 alone do not restrict the stock.
  WriteStock("Small", "StockFlags=4\r\n");
  // The warning was true from the flags 16, so this also shows that a refresh clears it.
  label.RefreshStockFlags();
  EXPECT_FALSE(label.Settings.StockWarning);
}

TEST_F(StockLinkTest, AMissingStockIsReportedAndANameThatLeavesTheFolderIsNeverLookedUp) {
  WriteStock("Small", "StockFlags=16\r\n");
  // A definition outside the type's folder must not be reachable through the name.
  std::ofstream(folder_ + "/Outside.stock", std::ios::binary) << "StockFlags=16\r\n";
  // The second name would resolve to the Outside.stock written above. As that file exists, the
  // failure comes from refusing the name and not from a missing file.
  for (const char* name : {"Missing", "../Outside", ""}) {
    SCOPED_TRACE(name);
    SilentError = {};
    TLabel label(false);
    label.Settings.StockType = "Rolls";
    label.Settings.StockName = name;
    // The warning and the definition start with stale values, so the checks prove that a failed
    // fetch empties the text and a failed refresh resets the flag.
    label.Settings.StockWarning = true;
    std::string definition = "old";
    EXPECT_FALSE(label.FetchStockFiles(definition));
    EXPECT_TRUE(definition.empty());
    if (*name != '\0') {
      // Only the last four decimal digits are compared, so an offset in steps of 10000 added to
      // the server's code does not matter.
      EXPECT_EQ(SilentError.ErrorID % 10000, kadro::platform::kStockNotFound);
      // The server's text comes with the report.
      EXPECT_NE(SilentError.detailedMessage.find(std::string("Stock=Rolls/") + name), std::string::npos)
          << SilentError.detailedMessage;
    }
    EXPECT_FALSE(std::filesystem::exists(label.StockDevModeFile));
    label.RefreshStockFlags();
    EXPECT_FALSE(label.Settings.StockWarning);
  }
}

// One label is taken through the states in turn: empty, a picture with a file name, an embedded
// background, and a picture without a file name.
TEST_F(StockLinkTest, OnlyALabelWhosePicturesAreFilesMayBecomeAStock) {
  TLabel label(false);
  EXPECT_TRUE(label.CanSaveAsStock());
  auto* filed = new TGraphics(&label, label.NewObjectId());
  filed->FileName = "logo.png";
  label.AddObject(std::unique_ptr<TObject>(filed), false);
  EXPECT_TRUE(label.CanSaveAsStock());
  label.BackgroundPictureHas = label.BackgroundPictureEmbedded = true;
  EXPECT_FALSE(label.CanSaveAsStock());
  // The background stops being embedded first, so that the last refusal can only come from the
  // picture without a file.
  label.BackgroundPictureEmbedded = false;
  auto* pasted = new TGraphics(&label, label.NewObjectId());
  label.AddObject(std::unique_ptr<TObject>(pasted), false);
  EXPECT_FALSE(label.CanSaveAsStock());
}

}  // namespace
