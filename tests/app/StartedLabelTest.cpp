// A label made after the program's own start-up (preferences loaded, global services built,
// printer DCs reaching the declared printers' drivers) in a fresh home with a declared printer of
// our label driver: the label stands on what the start built, not on defaults.
#include "app/GlobalObjects.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/gdi/TPrintDC.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/registry/Registry.h"
#include "services/GlobalServices.h"
#include "services/RunLog.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "tests/support/KadroFixture.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {

class StartedLabelTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    AutomationStart = false;
    SilentSwitch = false;
    SetMessageBoxResponder([](const TMessageBoxInfo&) { return IDOK; });
  }
  void TearDown() override {
    DestructGlobals();
    SetPrintDriverFactory(nullptr);
    SetMessageBoxResponder(nullptr);
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }

  static void SetUser(const char* section, const char* name, const std::string& text) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\" + section, KEY_WRITE, &key),
              ERROR_SUCCESS);
    kadro::platform::RegSetString(key, name, text);
    RegCloseKey(key);
  }
  static void SetUser(const char* section, const char* name, DWORD value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\" + section, KEY_WRITE, &key),
              ERROR_SUCCESS);
    kadro::platform::RegSetDword(key, name, value);
    RegCloseKey(key);
  }
};

TEST_F(StartedLabelTest, ANewLabelStandsOnWhatTheStartBuilt) {
  kadro::platform::PrinterInfo shelf;
  shelf.Name = "Shelf Labels";
  shelf.Driver = kadro::platform::LabelDriverName;
  shelf.Model = "kadro-tl203.model";
  shelf.Port = InHome("shelf.prn");
  ASSERT_EQ(kadro::platform::AddPrinter(shelf), ERROR_SUCCESS);
  ASSERT_EQ(kadro::platform::SetDefaultPrinter(shelf.Name), ERROR_SUCCESS);
  SetUser("DESKTOP", "Current unit", DWORD{1});  // inches
  SetUser("GRID", "X size", std::string("0.250"));
  SetUser("GRID", "Y size", std::string("0.500"));
  SetUser("GRID", "Snap to grid", std::string("TRUE"));

  // The program's start: printer DCs reach the drivers, then the preferences and services.
  kadro::platform::InstallPrintDriverFactory();
  ConstructGlobals();
  ASSERT_NE(GlobalBarServer(), nullptr);

  TLabel label(false);
  EXPECT_EQ(label.GetUnit(), TUnit::In);
  EXPECT_EQ(label.Settings.LabelDimensionsUnit, TUnit::In);
  EXPECT_EQ(label.CurrentSnapPreferences().GridSizeX, 635);   // 0.25 in
  EXPECT_EQ(label.CurrentSnapPreferences().GridSizeY, 1270);  // 0.5 in
  EXPECT_TRUE(label.CurrentSnapPreferences().SnapToGrid);

  // The label's printer is the declared one, at its model's resolution, with our driver's data.
  EXPECT_EQ(label.GetPrinter().GetDevice(), "Shelf Labels");
  EXPECT_EQ(label.GetResX(), 203);
  EXPECT_EQ(label.GetResY(), 203);
  EXPECT_TRUE(label.GetVisor().HasDriverData());
  EXPECT_TRUE(label.GetPrinter().IsKadroDriver());
  EXPECT_TRUE(label.Settings.DriverOption);
  EXPECT_FALSE(label.GetVisor().GetAskDriverCutter()) << "the new label took the driver's cutter settings";

  // The barcode engine of the label is the global one, told the label's printer.
  ASSERT_NE(label.BarServer, nullptr);
  EXPECT_EQ(label.BarServer->Printer().Name, "Shelf Labels");
  EXPECT_EQ(label.BarServer->Printer().Dpi, 203);
  EXPECT_TRUE(label.BarServer->Printer().LabelDriver);

  // A binding again (as a document binds its label) keeps the engine told and the scale.
  label.Binding.ChangePrinter(true, false, true);
  EXPECT_EQ(label.GetResX(), 203);
  EXPECT_EQ(label.BarServer->Printer().Dpi, 203);
  EXPECT_TRUE(label.Settings.DriverOption);

  // The label's formats hold the global ones and the printer's own (1000 to 1999).
  for (TFormat* f : FormatList()) EXPECT_NE(FindFormatByID(label.GetFormats(), f->ID), nullptr) << f->ID;
  for (TFormat* f : label.GetFormats()) {
    if (FindFormatByID(FormatList(), f->ID) == nullptr) {
      EXPECT_TRUE(f->ID >= 1000 && f->ID <= 1999) << f->ID;
    }
  }

  // A variable shown by a text object counts as used.
  auto* v = new TVar(&label, 1);
  label.GetVars()->Add(v);
  auto* text = new TText(&label, 1);
  label.AddObject(std::unique_ptr<TObject>(text), false);
  EXPECT_FALSE(v->IsUsed(false));
  ASSERT_TRUE(text->LinkVariable(v, false));
  EXPECT_TRUE(v->IsUsed(false));
}

}  // namespace
