/*
 * Prints through a TKadroPrintDC and checks what the label driver behind it heard. A test declares
 * a printer in its home, selects it in a TKadroPrinter and builds the DC from that printer's info
 * and DEVMODE; a TSVisor then sends records down the DC's channel. The driver keeps a log of the
 * records it got, and its answer comes back in the caller's buffer and reply word. Other tests
 * cover a missing model, a printer of another driver, and a reply that has no room.
 */
#include "printer/TKadroPrintDC.h"

#include "services/StringResources.h"
#include "label/TLabel.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/TSVisor.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using kadro::platform::ChannelPrintDriver;
using kadro::platform::DriverRecord;
using kadro::platform::LabelDriver;
using kadro::platform::LabelDriverName;
using kadro::platform::PrinterInfo;

// The label driver behind a DC, whose records tell what reached the printer.
LabelDriver* LabelDriverOf(const TPrintDC& dc) {
  // Two casts, and either may fail: a DC whose driver is not a ChannelPrintDriver, or whose
  // channel is not a LabelDriver, gives null, so callers assert the result first.
  auto* driver = dynamic_cast<ChannelPrintDriver*>(dc.Driver());
  return driver ? dynamic_cast<LabelDriver*>(driver->Channel()) : nullptr;
}

class TKadroPrintDCTest : public kadro::test::KadroTest {
 protected:
  // A failed ASSERT needs a void function and ends only Declare; the calling test goes on.
  void Declare(const std::string& name, const std::string& driver, const std::string& model) const {
    PrinterInfo p;
    p.Name = name;
    p.Driver = driver;
    p.Model = model;
    p.Port = InHome(name + ".prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
  }
};

TEST_F(TKadroPrintDCTest, ALabelPrintedThroughItsDCEndsAsTheDriversRecords) {
  Declare("Shipping", LabelDriverName, "kadro-tl203.model");
  TKadroPrinter printer("Shipping");
  ASSERT_TRUE(printer.IsValid());
  TSVisor visor;
  visor.SetPrinter(&printer);
  ASSERT_TRUE(visor.HasDriverData());

  TKadroPrintDC dc(printer.GetInfo(), printer.GetDevMode());
  ASSERT_TRUE(dc.IsValid()) << dc.LoadError();
  ASSERT_NE(dc.Channel(), nullptr);
  LabelDriver* driver = LabelDriverOf(dc);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 203);
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 832);

  // The same model and settings answered directly, for a byte-exact comparison.
  LabelDriver direct(driver->Model(), printer.GetDevMode());

  DOCINFO info;
  info.lpszDocName = "Parcel";
  ASSERT_GT(dc.StartDoc(info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  // The black area covers x 100 to 299 and y 50 to 129, so (150, 90) lies in it and (20, 20) stays
  // paper white.
  ASSERT_TRUE(dc.PatBlt(100, 50, 200, 80, BLACKNESS));
  ASSERT_NE(dc.Raster(), nullptr);
  EXPECT_EQ(dc.Raster()->GetPixel(150, 90), RGB(0, 0, 0));
  EXPECT_EQ(dc.Raster()->GetPixel(20, 20), RGB(255, 255, 255));

  // Two records in the middle of the page: a query and a capability block.
  Bytes query = DriverQuery::Make(304);
  Bytes limits(12, 0);
  kadro::platform::PutU16(limits, 0, 12);
  // SendEscape writes the answer into the buffer it was given, so the bytes sent are copied first;
  // the log is compared with these copies, and the second driver below starts from them.
  const Bytes querySent = query, limitsSent = limits;
  int16_t queryReply = -99, limitsReply = -99;
  EXPECT_GE(visor.SendEscape(dc.Channel(), DF_Query, query, &queryReply), 0);
  EXPECT_GE(visor.SendEscape(dc.Channel(), DF_VariableLimits, limits, &limitsReply), 0);

  EXPECT_GT(dc.EndPage(), 0);
  EXPECT_GT(dc.EndDoc(), 0);

  // Exactly two: the drawing and the page and document calls leave no record of their own in this
  // log.
  const std::vector<DriverRecord>& records = driver->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Code, DF_Query);
  EXPECT_EQ(records[0].Payload, querySent);
  EXPECT_EQ(records[1].Code, DF_VariableLimits);
  EXPECT_EQ(records[1].Payload, limitsSent);
  for (const DriverRecord& r : records) {
    EXPECT_TRUE(r.ByExtEscape) << r.Code << ": the model's driver is reached through ExtEscape";
    EXPECT_TRUE(r.Released) << r.Code;
  }
  EXPECT_EQ(driver->ReleaseNotices(), 2);
  EXPECT_EQ(queryReply, records[0].Reply);
  EXPECT_EQ(limitsReply, records[1].Reply);
  EXPECT_EQ(queryReply, 1);

  // What came back through the DC is what the driver answers on its own.
  TSVisor other;
  other.SetPrinter(&printer);
  Bytes queryDirect = querySent, limitsDirect = limitsSent;
  int16_t reply = 0;
  other.SendEscape(&direct, DF_Query, queryDirect, &reply);
  EXPECT_EQ(reply, queryReply);
  other.SendEscape(&direct, DF_VariableLimits, limitsDirect, &reply);
  EXPECT_EQ(reply, limitsReply);
  EXPECT_EQ(query, queryDirect);
  EXPECT_EQ(limits, limitsDirect);
  EXPECT_NE(limits, limitsSent) << "the answer must reach the caller";
}

TEST_F(TKadroPrintDCTest, TheLabelsOwnDCCarriesTheDriverReading) {
  // Static, and ResModule is cleared only after the inner block, so the label is destroyed while
  // the module is still set.
  static const TResourceModule english("RESENG.DLL");
  ResModule = &english;
  Declare("Shipping", LabelDriverName, "kadro-tl300r.model");
  ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shipping"), ERROR_SUCCESS);
  {
    TLabel label(false);
    ASSERT_EQ(label.Printer.GetDevice(), "Shipping");
    // The visor reads the label's printer through this DC, which is why the driver found behind it
    // has the records checked below.
    label.PrintDC = std::make_unique<TKadroPrintDC>(label.Printer.GetInfo(), label.Printer.GetDevMode());
    LabelDriver* driver = LabelDriverOf(*label.PrintDC);
    ASSERT_NE(driver, nullptr);

    TSVisor& visor = label.GetVisor();
    visor.SetPrinter(&label.Printer);
    visor.ReadDriverInfo(&label.Printer, nullptr, true);
    EXPECT_EQ(visor.GetTagTypeCount(), 2);
    EXPECT_EQ(visor.GetPrinterModel(), 3002);
    ASSERT_FALSE(driver->Records().empty());
    EXPECT_EQ(driver->Records().front().Code, DF_DriverInfo);
    EXPECT_FALSE(driver->RecordsOf(DF_TagType).empty());

    // Another printer is read through a DC of its own: the label's DC hears nothing of it.
    const size_t heard = driver->Records().size();
    // This printer has the same name and driver; being another TKadroPrinter object is enough to
    // keep the reading off the label's DC.
    TKadroPrinter other("Shipping");
    visor.ReadDriverInfo(&other, nullptr, true);
    EXPECT_EQ(driver->Records().size(), heard);
    EXPECT_EQ(visor.GetTagTypeCount(), 2);
  }
  ResModule = nullptr;
}

TEST_F(TKadroPrintDCTest, APrinterWithoutItsDriverHasNoChannelAndOthersRefuseTheRecords) {
  // A stored label's printer whose model file has gone.
  TSVisor visor;
  TKadroPrintDC none(PrinterInfo{"Broken", LabelDriverName, "Broken.prn", "no-such.model", true}, DEVMODE());
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.Channel(), nullptr);
  EXPECT_FALSE(none.LoadError().empty());
  DOCINFO info;
  EXPECT_EQ(none.StartDoc(info), SP_ERROR);
  Bytes buffer = {1, 2, 3};
  int16_t reply = 77;
  // With no channel the call fails below zero and leaves buffer and reply word as they were; the
  // plain printer further down has a channel and gives 0 instead.
  EXPECT_LT(visor.SendEscape(none.Channel(), DF_VariableLimits, buffer, &reply), 0);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3}));
  EXPECT_EQ(reply, 77);

  Declare("Office", "Office Laser", "");
  TKadroPrinter office("Office");
  TKadroPrintDC plain(office.GetInfo(), office.GetDevMode());
  ASSERT_TRUE(plain.IsValid());
  EXPECT_EQ(plain.GetDeviceCaps(LOGPIXELSX), 300);
  ASSERT_NE(plain.Channel(), nullptr);
  EXPECT_EQ(visor.SendEscape(plain.Channel(), DF_VariableLimits, buffer, &reply), 0);
}

TEST_F(TKadroPrintDCTest, AReplyWithoutRoomNeverWritesIntoTheCallersRecord) {
  Declare("Shipping", LabelDriverName, "kadro-tl203.model");
  TKadroPrinter printer("Shipping");
  TKadroPrintDC dc(printer.GetInfo(), printer.GetDevMode());
  ASSERT_TRUE(dc.IsValid());

  // An old-form record (length, code, reply word, payload) that the driver answers in place.
  Bytes record(18, 0);
  // The length word counts what follows it, 18 - 2 = 16. Code and reply word take offsets 2 and 4,
  // and the payload starts at 6 with its own size, 12.
  kadro::platform::PutU16(record, 0, 16);
  kadro::platform::PutI16(record, 2, DF_VariableLimits);
  kadro::platform::PutU16(record, 6, 12);
  const Bytes sent = record;
  // The empty output span leaves the driver nowhere to answer, yet the return value is the same as
  // for the in-place call below.
  const int viaExt = dc.Channel()->ExtEscape(PASSTHROUGH, std::span<const uint8_t>(record), {});
  EXPECT_EQ(record, sent);

  Bytes inPlace = sent;
  EXPECT_EQ(dc.Channel()->Escape(PASSTHROUGH, inPlace), viaExt);
  EXPECT_NE(inPlace, sent) << "the old form answers in the record";
}

}  // namespace
