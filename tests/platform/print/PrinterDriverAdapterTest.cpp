#include "platform/print/PrinterDriverAdapter.h"

#include "platform/gdi/TPrintDC.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kadro::platform {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }

class PrinterDriverAdapterTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    InstallPrintDriverFactory();
  }
  void TearDown() override {
    SetPrintDriverFactory(nullptr);
    KadroTest::TearDown();
  }
  PrinterInfo Declare(const std::string& name, const std::string& driver, const std::string& model) const {
    PrinterInfo p;
    p.Name = name;
    p.Driver = driver;
    p.Model = model;
    p.Port = InHome(name + ".prn");
    EXPECT_EQ(AddPrinter(p), ERROR_SUCCESS);
    return p;
  }
  // The same printer's driver made directly, to compare the DC's answers with.
  static std::unique_ptr<PrinterEscapeChannel> Direct(const PrinterInfo& p) {
    auto dm = GetPrinterDevMode(p);
    EXPECT_TRUE(dm);
    return CreatePrinterChannel(p, *dm);
  }
};

TEST_F(PrinterDriverAdapterTest, ALabelPrintersDCHasTheModelsPageAndReachesTheLabelDriver) {
  const PrinterInfo p = Declare("Shelf 203", LabelDriverName, "kadro-tl203.model");
  TPrintDC dc(LabelDriverName, p.Name, p.Port);
  ASSERT_TRUE(dc.IsValid());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 203);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 203);
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 832);  // the print head's width
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 400);  // the default label, 50 mm, to the nearest dot
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);

  auto direct = Direct(p);
  ASSERT_TRUE(direct);

  // The old form: the driver answers the record in the caller's own buffer.
  const Bytes block = Hex("10 00 02 00 00 00  0C 00 00 00 00 00 00 00 00 00 00 00");
  Bytes viaDC = block, viaDriver = block;
  const int rcDC = dc.Escape(PASSTHROUGH, static_cast<int>(viaDC.size()), viaDC.data(), nullptr);
  EXPECT_EQ(rcDC, direct->Escape(PASSTHROUGH, viaDriver));
  EXPECT_EQ(rcDC, 18);
  EXPECT_EQ(viaDC, viaDriver);
  EXPECT_NE(viaDC, block) << "the answer must reach the caller";

  // The newer form: the answer goes into the reply buffer.
  Bytes query(43, 0);
  PutU16(query, 0, 43);
  PutI16(query, 2, 309);
  Bytes frame(6 + query.size(), 0);
  PutU16(frame, 0, static_cast<uint16_t>(query.size() + 4));
  PutI16(frame, 2, 6127);
  std::copy(query.begin(), query.end(), frame.begin() + 6);
  Bytes answerDC(frame.size(), 0xEE), answerDriver(frame.size(), 0xEE);
  const int extDC = dc.ExtEscape(PASSTHROUGH, static_cast<int>(frame.size()), frame.data(),
                                 static_cast<int>(answerDC.size()), answerDC.data());
  EXPECT_EQ(extDC, direct->ExtEscape(PASSTHROUGH, frame, answerDriver));
  EXPECT_EQ(extDC, 49);
  EXPECT_EQ(answerDC, answerDriver);

  // The escapes the driver takes are what the DC says it supports.
  int32_t asked = PASSTHROUGH;
  EXPECT_EQ(dc.Escape(QUERYESCSUPPORT, sizeof asked, &asked, nullptr), 1);
}

// The page loop of a banding printer: after each StartPage the first band is the whole page
// and the next one is empty, which ends the page. A first band that came back empty would
// leave every page of a print run blank.
TEST_F(PrinterDriverAdapterTest, ALabelPrintersPageLoopGetsTheWholePageAsItsOnlyBand) {
  const PrinterInfo p = Declare("Shelf 203", LabelDriverName, "kadro-tl203.model");
  TPrintDC dc(LabelDriverName, p.Name, p.Port);
  ASSERT_TRUE(dc.IsValid());
  int32_t asked = NEXTBAND;
  EXPECT_EQ(dc.Escape(QUERYESCSUPPORT, sizeof asked, &asked, nullptr), 1);
  // The job goes into the test's home, not beside the program.
  const std::string output = InHome("bands.prn");
  DOCINFO doc{};
  doc.lpszDocName = "bands";
  doc.lpszOutput = output.c_str();
  ASSERT_GT(dc.StartDoc(doc), 0);
  const RECT page{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
  for (int n = 0; n < 2; ++n) {
    ASSERT_GT(dc.StartPage(), 0);
    RECT band{-1, -1, -1, -1};
    ASSERT_EQ(dc.Escape(NEXTBAND, 0, nullptr, &band), 1);
    EXPECT_EQ(band, page) << "page " << n;
    ASSERT_EQ(dc.Escape(NEXTBAND, 0, nullptr, &band), 1);
    EXPECT_EQ(band, RECT{}) << "page " << n;
    ASSERT_GT(dc.EndPage(), 0);
  }
  EXPECT_GT(dc.EndDoc(), 0);
}

TEST_F(PrinterDriverAdapterTest, ALabelPrintersDeviceFontsAreTheModels) {
  const PrinterInfo p = Declare("Shelf 203", LabelDriverName, "kadro-tl203.model");
  TPrintDC dc(LabelDriverName, p.Name, p.Port);
  auto* driver = dynamic_cast<ChannelPrintDriver*>(dc.Driver());
  ASSERT_NE(driver, nullptr);
  auto* label = dynamic_cast<LabelDriver*>(driver->Channel());
  ASSERT_NE(label, nullptr);
  std::vector<std::string> faces, expected;
  for (const auto& f : driver->DeviceFonts()) faces.push_back(f.logFont.lfFaceName);
  for (const auto& f : label->Model().Fonts)
    if (f.Status >= 0) expected.push_back(f.Face);
  EXPECT_FALSE(faces.empty());
  EXPECT_EQ(faces, expected);
}

TEST_F(PrinterDriverAdapterTest, OtherPrintersAndUnknownOnesAreTold) {
  const PrinterInfo office = Declare("Office", "Office Laser", "");
  TPrintDC plain("Office Laser", office.Name, office.Port);
  ASSERT_TRUE(plain.IsValid());
  EXPECT_EQ(plain.GetDeviceCaps(LOGPIXELSX), 300);
  Bytes record = Hex("10 00 02 00 00 00  0C 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(plain.Escape(PASSTHROUGH, static_cast<int>(record.size()), record.data(), nullptr), 0);

  TPrintDC unknown(LabelDriverName, "Nobody", "");
  EXPECT_FALSE(unknown.IsValid());

  Declare("Broken", LabelDriverName, "no-such.model");
  std::string error;
  EXPECT_EQ(CreatePrintDriver("Broken", {}, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kadro::platform
