/*
 * Tests how a label's export definition decides which of the fifteen item codes are supported and
 * which printer stores it gives. A test writes a definition file, or a changed copy of a printer
 * model, into the test home, makes a label, binds it to a printer where the limitation asks for
 * one, and then reads the definition from the label. The file has to be written before
 * GetExportDef is called, since a label makes its definition once.
 */
#include "label/TExportDef.h"

#include "label/TLabel.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/TKadroPrintDC.h"
#include "services/TDeskTop.h"
#include "services/TKadroProfile.h"
#include "tests/support/KadroFixture.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

class TExportDefTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    DeskTop.SystemDir = InHome("system");
    kadro::platform::EnsureDir(DeskTop.SystemDir);
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box);
      return IDOK;
    });
  }
  void TearDown() override {
    // The responder captures this fixture, so it is taken off before the fixture is gone.
    SetMessageBoxResponder(nullptr);
    DropProfileCache();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  void WriteDefinition(const std::string& text) {
    // One test writes several definitions to the same path, so the cached profile is dropped
    // before each write.
    DropProfileCache();
    WriteFile(TExportDef::FilePath(), text);
  }
  // The item codes 1 to 15 that a section supports.
  static std::vector<int> Supported(const TExportDef& def, int section) {
    std::vector<int> codes;
    // Codes are asked in rising order, so the expected lists must be sorted too; a section without
    // a record gives an empty list.
    for (int code = 1; code <= TExportDef::ItemCount; ++code)
      if (def.IsItemSupported(code, section)) codes.push_back(code);
    return codes;
  }
  // Binds the label to a printer of our label driver of a model (a shipped name or a path).
  void BindPrinter(TLabel& label, const std::string& model) {
    kadro::platform::PrinterInfo p;
    // The counter gives each printer a name and port file of its own, as a test may bind several
    // labels.
    p.Name = "Export " + std::to_string(++printers_);
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = model;
    p.Port = InHome("port-" + std::to_string(printers_) + ".prn");
    kadro::platform::AddPrinter(p);
    label.Printer = TKadroPrinter(p.Name);
    label.GetVisor().SetPrinter(&label.GetPrinter());
    // Kept in the fixture so that the channel passed to the visor outlives this call and the label
    // of the test.
    dcs_.push_back(std::make_unique<TKadroPrintDC>(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode()));
    label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dcs_.back()->Channel(), true);
  }
  // A shipped model whose store-location section has another line appended.
  std::string ModelWith(const std::string& shipped, const std::string& extraLine) {
    std::ifstream in(kadro::platform::JoinPath(kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "printers"), shipped));
    std::stringstream text;
    text << in.rdbuf();
    std::string model = text.str();
    const size_t at = model.find("[StoreLocations]\n");
    // The line goes in right after the header, ahead of the lines the shipped section holds. The
    // result is written as a copy in the test home, and BindPrinter takes its path as the model.
    model.insert(at + std::string("[StoreLocations]\n").size(), extraLine + "\n");
    return WriteFile(InHome("models/" + shipped), model);
  }

  std::vector<TMessageBoxInfo> boxes;
  int printers_ = 0;
  std::vector<std::unique_ptr<TKadroPrintDC>> dcs_;
};

const std::vector<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST_F(TExportDefTest, TheFileDecidesWhichItemsAreSupported) {
  // CON takes out code 1 and DAD code 6, which leaves 13 of the 15 codes; XCONX takes out only
  // code 1, and con none.
  const struct {
    const char* file;  // null: no file
    std::vector<int> section0, section1;
    size_t boxes;
  } cases[] = {
      {nullptr, {}, {}, 0},
      {"[Export0]\nLimitation=none\n", kAll, {}, 0},
      {"[Export0]\nLimitation=FILE\n[Export0.Unsupported]\nItems=CON,DAD\n", {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, 0},
      // The three letters count anywhere in the text, in their own letter case only.
      {"[Export0]\nLimitation=File\n[Export0.Unsupported]\nItems=XCONX\n", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}, 0},
      {"[Export0]\nLimitation=File\n[Export0.Unsupported]\nItems=con\n", kAll, {}, 0},
      {"[Export0]\nLimitation=File\n", kAll, {}, 0},
      // Only the first export section is read.
      {"[Export0]\nLimitation=None\n[Export1]\nLimitation=None\n", kAll, {}, 0},
      // An empty or unknown limitation: a message and no record.
      {"[Export0]\nLimitation=\n", {}, {}, 1},
      {"[Export0]\nLimitation=Everything\n", {}, {}, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    if (c.file)
      WriteDefinition(c.file);
    else
      std::remove(TExportDef::FilePath().c_str());
    boxes.clear();
    TLabel label(false);
    const TExportDef& def = label.GetExportDef();
    EXPECT_EQ(Supported(def, 0), c.section0) << i;
    EXPECT_EQ(Supported(def, 1), c.section1) << i;
    // Codes outside the fifteen are never supported, whatever the file says.
    for (int code : {0, 16, -1, 1000}) EXPECT_FALSE(def.IsItemSupported(code, 0)) << i << " code " << code;
    // No printer is bound here, so the store value is 1 whatever the file says.
    EXPECT_EQ(def.GetPrinterStoreValue(TExportDef::LimitPrinter), 1) << i;
    // Stops on a wrong count, as boxes[0] is read next. The cases that expect a box have a file,
    // so c.file is not null below.
    ASSERT_EQ(boxes.size(), c.boxes) << i;
    if (c.boxes) {
      EXPECT_EQ(boxes[0].caption, "Unknown Limitation");
      EXPECT_EQ(boxes[0].text, std::string("Section: Export0\r\nLimitation: ") +
                                   (std::string(c.file).find("Everything") != std::string::npos ? "Everything" : "") + "\r\n");
    }
  }
}

TEST_F(TExportDefTest, WithoutAFileNothingIsSupportedAndTheDefaultRecordIsKindOne) {
  TLabel label(false);
  const TExportDef& def = label.GetExportDef();
  // One default record is there although no item is supported, unlike a file with Limitation=none,
  // which supports all fifteen.
  ASSERT_EQ(def.Sections().size(), 1u);
  EXPECT_EQ(def.Sections()[0].limitation, TExportDef::LimitNone);
  EXPECT_EQ(&label.GetExportDef(), &def) << "made once per label";
}

TEST_F(TExportDefTest, APrinterLimitedDefinitionAsksTheLabelPrinter) {
  WriteDefinition("[Export0]\nLimitation=Printer\n");
  const struct {
    const char* model;
    std::vector<std::string> names;
  } cases[] = {
      {"kadro-tl203.model", {"Internal flash", "RAM"}},
      {"kadro-tl300r.model", {"Internal flash", "Memory card", "RAM"}},
  };
  for (const auto& c : cases) {
    TLabel label(false);
    BindPrinter(label, c.model);
    const TExportDef& def = label.GetExportDef();
    // The shipped models refuse the kinds marked 1 in their ExportKinds.
    EXPECT_EQ(Supported(def, 0), (std::vector<int>{1, 2, 3, 6, 10})) << c.model;
    EXPECT_EQ(def.GetPrinterStoreValue(TExportDef::LimitPrinter), static_cast<int>(c.names.size())) << c.model;
    // The bound printer's stores count only under LimitPrinter: LimitFile still gives 1, and
    // LimitNone gives no names.
    EXPECT_EQ(def.GetPrinterStoreValue(TExportDef::LimitFile), 1);
    TExportDef::StoreNames names{};
    EXPECT_FALSE(def.GetPrinterStoreLocations(TExportDef::LimitNone, names));
    ASSERT_TRUE(def.GetPrinterStoreLocations(TExportDef::LimitPrinter, names)) << c.model;
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(std::string(names[i].data()), c.names[i]);
  }
}

TEST_F(TExportDefTest, AStoreLocationCountOutsideOneToEightGivesNoNames) {
  WriteDefinition("[Export0]\nLimitation=Printer\n");
  const struct {
    const char* line;
    int value;
  } cases[] = {{"Count = 9", 9}, {"Count = 0", 1}};
  // A count of 9 is still given as the value but yields no names; a count of 0 becomes the value
  // 1, also without names.
  for (const auto& c : cases) {
    TLabel label(false);
    BindPrinter(label, ModelWith("kadro-tl203.model", c.line));
    TExportDef::StoreNames names{};
    EXPECT_FALSE(label.GetExportDef().GetPrinterStoreLocations(TExportDef::LimitPrinter, names)) << c.line;
    EXPECT_EQ(label.GetExportDef().GetPrinterStoreValue(TExportDef::LimitPrinter), c.value) << c.line;
  }
}

TEST_F(TExportDefTest, ADriverWithoutValidKindsSupportsNothing) {
  WriteDefinition("[Export0]\nLimitation=Printer\n");
  // The driver information without bit 0x10: every kind counts as unsupported.
  std::ifstream in(kadro::platform::JoinPath(kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "printers"),
                                             "kadro-tl203.model"));
  std::stringstream text;
  text << in.rdbuf();
  std::string model = text.str();
  const size_t at = model.find("Flags = 0x03F1");
  // A search that misses gives npos, on which replace would throw, so the test stops here first.
  ASSERT_NE(at, std::string::npos);
  // 0x03F1 without bit 0x10 is 0x03E1, and both texts are 14 characters long. The unchanged model
  // supports 1, 2, 3, 6 and 10, so the empty list below comes from that one bit.
  model.replace(at, 14, "Flags = 0x03E1");
  TLabel label(false);
  BindPrinter(label, WriteFile(InHome("models/no-kinds.model"), model));
  EXPECT_EQ(Supported(label.GetExportDef(), 0), std::vector<int>{});
}

}  // namespace
