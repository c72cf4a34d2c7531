/*
 * Exercises the list of declared printers: adding, finding and deleting them, choosing the
 * default, storing their settings and opening their channels. Each test declares its own printers
 * and checks what later calls answer, so the order of the steps within a test matters. Two
 * printers serve throughout, a label printer declared for the user and a plain one declared for
 * the machine, and differences between their answers show that the driver name decides which kind
 * replies. The last test puts a kind of its own in place and takes it away again.
 */
#include "platform/print/Printers.h"

#include "platform/print/PlainPrinterBackEnd.h"
#include "platform/print/PrinterBackEnd.h"
#include "platform/print/PrinterWatch.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace kadro::platform {
namespace {

class PrintersTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // The office printer is declared for the machine, so the machine's part of the settings must
    // accept writes before a test adds it.
    SetMachineHiveWritableForTesting(true);
  }
  void TearDown() override {
    // The override is dropped before the base class tears down, in the reverse order of SetUp.
    SetMachineHiveWritableForTesting(std::nullopt);
    KadroTest::TearDown();
  }
  // The fields are name, driver, port, model and per-user flag; the flag must match the one given
  // to DeletePrinter.
  const PrinterInfo label{"Shipping", LabelDriverName, "/tmp/labels.prn", "kadro-tl203.model", true};
  const PrinterInfo office{"Office", "Generic PostScript", "cups:office", "", false};
};

// The watch names what changed since its last look: a printer that came or went, another default.
TEST_F(PrintersTest, TheWatchTellsWhichPrinterSettingChangedSinceItsLastLook) {
  ASSERT_EQ(AddPrinter(office), ERROR_SUCCESS);
  PrinterWatch watch;
  // Office was declared before the watch was made, so it is not news.
  EXPECT_TRUE(watch.Poll().empty());
  ASSERT_EQ(AddPrinter(label), ERROR_SUCCESS);
  EXPECT_EQ(watch.Poll(), (std::vector<std::string>{"devices"}));
  EXPECT_TRUE(watch.Poll().empty()) << "told once";
  ASSERT_EQ(SetDefaultPrinter("Shipping"), ERROR_SUCCESS);
  EXPECT_EQ(watch.Poll(), (std::vector<std::string>{"windows"}));
  // Declared again on another port: a label bound to it must print there.
  PrinterInfo moved = label;
  moved.Port = "/tmp/elsewhere.prn";
  ASSERT_EQ(AddPrinter(moved), ERROR_SUCCESS);
  // The name stays the same and so does the default; a new port alone counts as a change of
  // devices.
  EXPECT_EQ(watch.Poll(), (std::vector<std::string>{"devices"}));
  ASSERT_EQ(AddPrinter(moved), ERROR_SUCCESS);
  EXPECT_TRUE(watch.Poll().empty()) << "declared again as it was";
  // The default printer goes with it: both change.
  ASSERT_EQ(DeletePrinter("Shipping", true), ERROR_SUCCESS);
  // The vectors are compared in order, so "windows" has to come before "devices".
  EXPECT_EQ(watch.Poll(), (std::vector<std::string>{"windows", "devices"}));
}

TEST_F(PrintersTest, ListsDeclaredPrintersByNameUserBeforeMachine) {
  EXPECT_TRUE(EnumPrinters().empty());
  EXPECT_EQ(GetDefaultPrinter(), "");
  ASSERT_EQ(AddPrinter(label), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinter(office), ERROR_SUCCESS);
  PrinterInfo machineCopy = label;
  machineCopy.PerUser = false;
  machineCopy.Port = "/dev/null";
  ASSERT_EQ(AddPrinter(machineCopy), ERROR_SUCCESS);

  const auto all = EnumPrinters();
  // Three declarations give two entries, because the two named Shipping share one.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], office);
  EXPECT_EQ(all[1], label) << "the user's printer hides the machine's of the same name";
  EXPECT_TRUE(all[1].IsLabelPrinter());
  EXPECT_FALSE(all[0].IsLabelPrinter());

  // No default has been set yet, and the answer is Office, first in the list, although Shipping
  // was declared before it.
  EXPECT_EQ(GetDefaultPrinter(), "Office");
  ASSERT_EQ(SetDefaultPrinter("Shipping"), ERROR_SUCCESS);
  EXPECT_EQ(GetDefaultPrinter(), "Shipping");
  EXPECT_EQ(SetDefaultPrinter("Nowhere"), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(DeletePrinter("Shipping", true), ERROR_SUCCESS);
  // With the user's entry deleted, the machine's entry it hid is found again.
  EXPECT_EQ(FindPrinter("Shipping")->Port, "/dev/null");
  EXPECT_FALSE(FindPrinter("..\\Other"));
  EXPECT_EQ(AddPrinter({"a\\b", "", "", "", true}), ERROR_INVALID_PARAMETER);
}

// Removing the default printer moves the default to a remaining one: a printer declared later
// under the removed name does not become the default unasked, and with none left there is none.
TEST_F(PrintersTest, RemovingTheDefaultPrinterMovesTheDefaultToARemainingOne) {
  ASSERT_EQ(AddPrinter(office), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinter(label), ERROR_SUCCESS);
  ASSERT_EQ(SetDefaultPrinter("Shipping"), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinter("Shipping", true), ERROR_SUCCESS);
  EXPECT_EQ(GetDefaultPrinter(), "Office");
  ASSERT_EQ(AddPrinter(label), ERROR_SUCCESS);
  EXPECT_EQ(GetDefaultPrinter(), "Office") << "the removed printer's name stayed the default";

  ASSERT_EQ(DeletePrinter("Office", false), ERROR_SUCCESS);
  EXPECT_EQ(GetDefaultPrinter(), "Shipping");
  ASSERT_EQ(AddPrinter(office), ERROR_SUCCESS);
  // Office comes before Shipping in the list, so this holds only if the deletion fixed Shipping as
  // the default rather than leaving it to be picked from the list.
  EXPECT_EQ(GetDefaultPrinter(), "Shipping");

  ASSERT_EQ(DeletePrinter("Office", false), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinter("Shipping", true), ERROR_SUCCESS);
  EXPECT_EQ(GetDefaultPrinter(), "");
}

TEST_F(PrintersTest, KeepsChangedSettingsAndFallsBackOnUnusableOnes) {
  ASSERT_EQ(AddPrinter(label), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinter(office), ERROR_SUCCESS);
  // Nothing has been stored for this printer yet, so these are the defaults of its model.
  auto dm = GetPrinterDevMode(label);
  ASSERT_TRUE(dm);
  EXPECT_TRUE(HasKadroDriverData(*dm));
  EXPECT_EQ(dm->dmPrintQuality(), 203);
  dm->SetOrientation(DMORIENT_LANDSCAPE);
  ASSERT_EQ(SetPrinterDevMode(label, *dm), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDevMode(label), dm);

  const auto plain = GetPrinterDevMode(office);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(HasKadroDriverData(*plain));
  // Paper sizes are in tenths of a millimetre: 2100 is 210 mm.
  EXPECT_EQ(plain->dmPaperWidth(), 2100);
  // A label printer's settings stored for a plain printer are not taken.
  ASSERT_EQ(SetPrinterDevMode(office, *dm), ERROR_SUCCESS);
  // Storing the foreign settings succeeded; they are turned down on reading, which gives the
  // defaults again.
  EXPECT_EQ(GetPrinterDevMode(office), plain);
  // Three bytes cannot hold a DEVMODE, so this is refused at storing already.
  EXPECT_EQ(SetPrinterDevMode(office, DEVMODE::FromBytes({1, 2, 3})), ERROR_INVALID_PARAMETER);
}

TEST_F(PrintersTest, ChannelsFollowTheDriver) {
  const auto labelMode = DefaultDevMode(label);
  ASSERT_TRUE(labelMode);
  auto channel = CreatePrinterChannel(label, *labelMode);
  ASSERT_TRUE(dynamic_cast<LabelDriver*>(channel.get()));
  std::vector<uint8_t> ask(4, 0);
  PutI32(ask, 0, PASSTHROUGH);
  EXPECT_EQ(channel->Escape(QUERYESCSUPPORT, ask), 1);
  std::vector<uint8_t> size(8, 0);
  EXPECT_EQ(channel->ExtEscape(GETPHYSPAGESIZE, {}, size), 1);
  EXPECT_EQ(GetI32(size, 0), 832);
  // 50 / 25.4 * 203 is 399.6, which rounds to 400; cutting off the fraction would give 399.
  EXPECT_EQ(GetI32(size, 4), 400);  // 50 mm at 203 dpi, to the nearest dot

  auto plain = CreatePrinterChannel(office, *DefaultDevMode(office));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Escape(QUERYESCSUPPORT, ask), 0);
  // The first word, 4 with its low byte first, counts the bytes that follow it.
  std::vector<uint8_t> frame = {0x04, 0x00, 0x02, 0x00, 0x00, 0x00};
  EXPECT_EQ(plain->Escape(PASSTHROUGH, frame), 0);

  PrinterInfo broken = label;
  broken.Model = "missing.model";
  std::string error;
  EXPECT_FALSE(CreatePrinterChannel(broken, *labelMode, &error));
  EXPECT_NE(error.find("missing.model"), std::string::npos);
  EXPECT_EQ(DeviceCapabilities(label, DC_COPIES), 32000);
  EXPECT_EQ(DeviceCapabilities(office, DC_COPIES), 999);
}

// A kind of printer is one back end, registered under its driver's name: every question about
// a printer of that driver goes to it, and taking it away gives the printer the plain kind.
TEST_F(PrintersTest, ABackEndRegisteredForADriverAnswersForItsPrinters) {
  // Deriving from the plain kind keeps its answer for whatever is not overridden here.
  struct Thermal : PlainPrinterBackEnd {
    std::optional<DEVMODE> DefaultDevMode(const PrinterInfo& printer, std::string* error) const override {
      auto dm = PlainPrinterBackEnd::DefaultDevMode(printer, error);
      dm->SetPrintQuality(600);
      return dm;
    }
    std::vector<PaperEntry> Papers(const PrinterInfo&) const override { return {{400, "Ticket", 800, 1500}}; }
    std::vector<std::pair<int16_t, std::string>> Bins(const PrinterInfo&) const override { return {{15, "Roll"}}; }
    // Width goes in the low 16 bits and length in the high 16: 800 | (3000 << 16) is 196608800, or
    // 80 by 300 mm.
    long PaperExtent(const PrinterInfo&, bool largest) const override { return largest ? 800 | (3000 << 16) : 1; }
    long MaxCopies(const PrinterInfo&) const override { return 5; }
  };
  const PrinterInfo ticket{"Tickets", "Thermal Ticket", "/tmp/tickets.prn", "", true};
  RegisterPrinterBackEnd("Thermal Ticket", std::make_unique<Thermal>());
  EXPECT_EQ(DefaultDevMode(ticket)->dmPrintQuality(), 600);
  ASSERT_EQ(PaperList(ticket).size(), 1u);
  EXPECT_EQ(PaperList(ticket)[0].Name, "Ticket");
  EXPECT_EQ(BinList(ticket), (std::vector<std::pair<int16_t, std::string>>{{15, "Roll"}}));
  EXPECT_EQ(DeviceCapabilities(ticket, DC_PAPERS), 1);
  EXPECT_EQ(DeviceCapabilities(ticket, DC_MAXEXTENT), 800 | (3000 << 16));
  EXPECT_EQ(DeviceCapabilities(ticket, DC_COPIES), 5);
  // Here 999 is a capability number that no case answers, not a count of copies.
  EXPECT_EQ(DeviceCapabilities(ticket, 999), -1);

  // A null back end removes the registration, and the same printer falls back to the plain answers
  // below.
  RegisterPrinterBackEnd("Thermal Ticket", nullptr);
  EXPECT_EQ(DefaultDevMode(ticket)->dmPrintQuality(), 300);
  EXPECT_EQ(PaperList(ticket).size(), 3u);
  EXPECT_EQ(DeviceCapabilities(ticket, DC_COPIES), 999);
  EXPECT_EQ(DeviceCapabilities(ticket, DC_MAXEXTENT), -1);
  // Label printers keep their own kind throughout: 10 mm each way, packed as 100 in both halves.
  EXPECT_EQ(DeviceCapabilities(label, DC_MINEXTENT), 100 | (100 << 16));
}

}  // namespace
}  // namespace kadro::platform
