#include "printer/TKadroPrinters.h"

#include "services/TRegProfile.h"
#include "platform/print/Printers.h"
#include "platform/registry/Registry.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::platform::AddPrinter;
using kadro::platform::PrinterInfo;

PrinterInfo Printer(const std::string& name, bool perUser) {
  PrinterInfo p;
  p.Name = name;
  p.Driver = "Shelf Driver";
  p.Port = name + ".prn";
  p.PerUser = perUser;
  return p;
}

class TKadroPrintersTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    kadro::platform::SetMachineHiveWritableForTesting(std::nullopt);
    KadroPrinters.Refresh();
    KadroTest::TearDown();
  }
};

TEST_F(TKadroPrintersTest, TheStartCheckCountsThePrintersOfThePrintLayerOnly) {
  EXPECT_EQ(VerifyPrinters(nullptr, false), 0);

  // A sub-key under the product's own key is not a printer: the print layer's list is the only one.
  HKEY h = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\Printers\\Stray", KEY_ALL_ACCESS, &h),
            ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(VerifyPrinters(nullptr, false), 0);

  kadro::platform::SetMachineHiveWritableForTesting(true);
  ASSERT_EQ(AddPrinter(Printer("Shelf B", false)), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinter(Printer("Shelf A", true)), ERROR_SUCCESS);
  ASSERT_EQ(AddPrinter(Printer("Shelf B", true)), ERROR_SUCCESS);  // the user's hides the machine's
  EXPECT_EQ(VerifyPrinters(nullptr, false), 2);
  EXPECT_EQ(EnumInstalledPrinterNames(), (std::vector<std::string>{"Shelf A", "Shelf B"}));
  ASSERT_NE(KadroPrinters.Find("Shelf B"), nullptr);
  EXPECT_EQ(KadroPrinters.Find("Stray"), nullptr);

  ASSERT_EQ(kadro::platform::DeletePrinter("Shelf A", true), ERROR_SUCCESS);
  EXPECT_EQ(VerifyPrinters(nullptr, false), 1);
}

}  // namespace
