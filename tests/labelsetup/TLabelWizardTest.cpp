// The new-label wizard run without a display on labels bound to our label printers: the page
// flow, the printer's papers, the stock page with our stock server, store and recall, the
// rotation word in the driver's settings, the preview picture, and what Finish writes.
#include "labelsetup/TLabelWizard.h"

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/TLabelPreview.h"
#include "objects/TObject.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/print/Printers.h"
#include "platform/resources/ResourceModule.h"
#include "platform/servers/StockManagerServer.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TUnitEdit.h"
#include "printer/TKadroPrinters.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TIStockManagerProxy.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/support/KadroFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using kadro::platform::RegisterAutoServer;
using kadro::platform::StockManagerServer;
using kadro::platform::UnregisterAutoServer;

class TLabelWizardTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    module_ = std::make_unique<TModule>(
        "setup", std::make_shared<kadro::platform::ResourceModule>(kadro::platform::ResourceModule::FromFolder(
                     kadro::platform::ResourceModule::FolderOf("ENG"), "ENG")));
    kadro::platform::AddPrinter(kadro::test::LabelPrinter("Dock 300", "kadro-tl300r.model", InHome("dock300.prn")));
    kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
    stocks_ = InHome("stocks");
    std::filesystem::create_directories(stocks_ + "/Thermal");
    RegisterAutoServer(TIStockManagerProxy::ProgId, [this] {
      return std::make_shared<StockManagerServer>(std::vector<std::string>{stocks_});
    });
    SilentMode = true;
    SilentError = {};
    DeskTop = TDeskTop();
    DeskTop.WizardUsage |= TLabelWizard::ShowModeBit | TLabelWizard::NewLabelShowModeBit;
    label = std::make_unique<TLabel>(false);
    BindTo("Dock 203");
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    label.reset();
    SilentMode = false;
    SilentError = {};
    ExtKadroError().Clear();
    StockManagerProxy.reset();
    UnregisterAutoServer(TIStockManagerProxy::ProgId);
    kadro::test::ForgetLabelPrinters();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }

  void BindTo(const std::string& printer) {
    label->GetPrinter() = TKadroPrinter(printer);
    ASSERT_TRUE(label->GetPrinter().IsValid());
    label->ChangePrinter(true, false, true);
  }
  void WriteStock(const std::string& type, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(stocks_ + "/" + type);
    std::ofstream(stocks_ + "/" + type + "/" + name + ".stock", std::ios::binary) << text;
  }

  // Runs the wizard; act plays the user and answers the button pressed last.
  int Run(const std::function<int(TLabelWizard&)>& act, bool newLabel = false) {
    SetDialogResponder([&](TWindow& w) { return act(dynamic_cast<TLabelWizard&>(w)); });
    TLabelWizard wizard(nullptr, label.get(), module_.get(), newLabel);
    return wizard.Execute();
  }

  static void Type(TUnitEdit* edit, double mm) {
    TUnit u = edit->GetUnit();
    u.ConvertTo(TUnit::Mm);
    u.SetValue(mm);
    edit->SetUnit(u);
    edit->SendMessage(WM_KILLFOCUS, 0, 0);
  }
  static void Count(TExNumEdit* edit, int n) {
    edit->SetValue(n);
    edit->SendMessage(WM_KILLFOCUS, 0, 0);
  }
  static long Logical(const TUnitEdit* edit) { return edit->GetUnit().GetIntValue(); }

  std::unique_ptr<TModule> module_;
  std::unique_ptr<TLabel> label;
  std::string stocks_;
};

const char kThermalRoll[] =
    "StockFlags=16\r\nPaperFormat=256\r\nPaperSizeX=6000\r\nPaperSizeY=4300\r\nUnitType=3\r\nSheets=0\r\n"
    "UPaperSizeX=60\r\nUPaperSizeY=43\r\nULabelSizeX=25\r\nULabelSizeY=40\r\nULabelOffsetX=2\r\n"
    "ULabelOffsetY=1.5\r\nULabelOffsetR=2\r\nULabelOffsetB=1.5\r\nUGapX=6\r\nUGapY=0\r\nWEBX=2\r\nWEBY=1\r\n"
    "URadiusX=1\r\nURadiusY=1\r\nDescription=Two across\r\nAuthor=kadro\r\n";

TEST_F(TLabelWizardTest, WalksAllPagesInOrderWithFinishEverywhere) {
  std::vector<int> pages;
  bool backOnFirst = true, nextOnLast = true, finishEverywhere = true;
  const int answer = Run([&](TLabelWizard& w) {
    backOnFirst = w.BackButton()->IsWindowEnabled();
    for (int i = 0; i < 8; ++i) {
      pages.push_back(w.GetCurrentPage());
      finishEverywhere = finishEverywhere && w.FinishButton()->IsWindowEnabled();
      w.NextClicked();
    }
    nextOnLast = w.NextButton()->IsWindowEnabled();
    return IDCANCEL;
  });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_FALSE(backOnFirst);
  EXPECT_FALSE(nextOnLast);
  EXPECT_TRUE(finishEverywhere);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5}));
}

}  // namespace
