// The example series of a first run: the label looks its product name up in the SQLite table the
// example makes, keyed by its counter, and prints a label for every counter value asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/ExampleLabel.h"
#include "database/TSeekOperator.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "platform/gdi/TDib.h"
#include "platform/gdi/TPrintDC.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "services/TISessionProxy.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/KadroFixture.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

namespace fs = std::filesystem;

namespace {

class ExampleLabelTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    folder = InHome("Documents");
    // Opening a label needs an installed printer.
    kadro::platform::PrinterInfo shelf;
    shelf.Name = "Shelf";
    shelf.Driver = kadro::platform::LabelDriverName;
    shelf.Model = "kadro-tl203.model";
    shelf.Port = InHome("shelf.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(shelf), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf"), ERROR_SUCCESS);
  }
  void TearDown() override {
    SetPrintDriverFactory(nullptr);
    KadroTest::TearDown();
  }
  std::string folder;
  // The black dots of a driver picture inside a rectangle of dots.
  static int InkIn(const std::string& png, RECT r) {
    const std::string bytes = ReadFile(png);
    std::string why;
    const auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why);
    EXPECT_TRUE(dib) << png << ": " << why;
    if (!dib) return 0;
    int n = 0;
    for (int y = r.top; y < std::min<int>(r.bottom, dib->Height()); ++y)
      for (int x = r.left; x < std::min<int>(r.right, dib->Width()); ++x) n += dib->GetPixel(x, y) == RGB(0, 0, 0);
    return n;
  }
};

// The example label, saved and opened again, prints what it shows: the greeting and the counter
// in the printer's own font (driver text records), the frame and the barcode.
TEST_F(ExampleLabelTest, TheSavedExamplePrintsItsTexts) {
  std::string error;
  const std::string path = MakeExampleLabel(&error);
  ASSERT_FALSE(path.empty()) << error;
  ExamplePrintResult printed;
  ASSERT_TRUE(PrintExampleSeries(path, 2, &printed, &error)) << error;
  EXPECT_EQ(printed.Labels, 2);
  const std::string job = ReadFile(printed.Stream);
  // The texts reach the driver as printer-font text records: code 6115 (E3 17), the reply word,
  // then the long layout's size word 113.
  int textRecords = 0;
  for (size_t at = job.find("\xE3\x17"); at != std::string::npos && at + 6 <= job.size(); at = job.find("\xE3\x17", at + 1))
    textRecords += job[at + 4] == '\x71' && job[at + 5] == '\0';
  EXPECT_GE(textRecords, 4);
  // At 203 dpi the greeting (6 to 70 mm across, 5 to 13 mm down) and the counter (14 to 20 mm
  // down) hold ink; the frame's edge lies outside these areas.
  const RECT greeting{60, 45, 540, 100}, number{60, 117, 300, 155};
  for (const std::string& picture : {printed.PicturesFrom, printed.PicturesFrom.substr(0, printed.PicturesFrom.size() - 8) + "0002.png"}) {
    EXPECT_GT(InkIn(picture, greeting), 300) << picture;
    EXPECT_GT(InkIn(picture, number), 100) << picture;
  }
}

// Every object of the saved example has a name of its own (an object is named after the
// variable it shows), so each can be edited and finished again; the barcode still prints each
// label's counter value.
TEST_F(ExampleLabelTest, TheExamplesObjectsHaveNamesOfTheirOwnAndTheBarcodeCounts) {
  std::string error;
  const std::string path = MakeExampleLabel(&error);
  ASSERT_FALSE(path.empty()) << error;
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    std::multiset<std::string> names;
    for (TObject* o : doc.GetLabel()->GetObjects()) names.insert(o->GetName());
    EXPECT_EQ(names, (std::multiset<std::string>{"Barcode", "Counter", "Frame", "Greeting"}));
  }
  ExamplePrintResult printed;
  ASSERT_TRUE(PrintExampleSeries(path, 2, &printed, &error)) << error;
  const std::string second = printed.PicturesFrom.substr(0, printed.PicturesFrom.size() - 8) + "0002.png";
  std::vector<std::string> read;
  for (const std::string& picture : {printed.PicturesFrom, second}) {
    const auto found = kadro::test::ReadPngWithZbar(picture);
    ASSERT_TRUE(found && found->size() == 1u) << picture;
    read.push_back(kadro::test::ZbarData(found->front()));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"000001", "000002"}));
}

// Without any printer the example cannot be laid out: it says so and how to declare one.
TEST_F(ExampleLabelTest, WithoutAPrinterTheExampleSaysHowToDeclareOne) {
  ASSERT_EQ(kadro::platform::DeletePrinter("Shelf", true), ERROR_SUCCESS);
  std::string error;
  EXPECT_TRUE(MakeExampleLabel(&error).empty());
  EXPECT_NE(error.find("no printer is installed"), std::string::npos) << error;
  EXPECT_NE(error.find("kadro-printer-setup"), std::string::npos) << error;
}

TEST_F(ExampleLabelTest, PrintsEveryLabelOfACounterKeyedLookup) {
  std::string error;
  const std::string path = MakeExampleLookupLabel(folder, &error);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_TRUE(fs::exists(fs::path(folder) / "kadro products.db"));

  ExamplePrintResult printed;
  ASSERT_TRUE(PrintExampleLookupSeries(path, 10, &printed, &error)) << error;
  // A lookup whose key is a counter must not take the counter for a fixed value and end the
  // series after its first record.
  EXPECT_EQ(printed.Labels, 10);
  for (int i = 1; i <= 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "kadro products-%04d.png", i);
    EXPECT_TRUE(fs::exists(fs::path(folder) / name)) << name;
  }
}

TEST_F(ExampleLabelTest, TheSavedLookupReadsTheRecordOfTheCounter) {
  std::string error;
  const std::string path = MakeExampleLookupLabel(folder, &error);
  ASSERT_FALSE(path.empty()) << error;
  SessionProxy = std::make_unique<TISessionProxy>();
  ASSERT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    TLabel& label = *doc.GetLabel();
    TVar* counter = FindVarByName(label.Vars, "Counter", -1);
    TVar* product = FindVarByName(label.Vars, "Products.Name", -1);
    ASSERT_TRUE(counter && product);
    ASSERT_EQ(label.Functions.Size(), 1u);
    auto* lookup = dynamic_cast<TSeekOperator*>(label.Functions.All()[0]);
    ASSERT_NE(lookup, nullptr);
    const struct {
      const char* code;
      const char* name;
    } rows[] = {{"000001", "Apples"}, {"000007", "Limes"}, {"000010", "Apricots"}};
    for (const auto& row : rows) {
      counter->SetValue(TKadroContents(row.code));
      ASSERT_EQ(lookup->StartLifetime(1, false), 0);
      EXPECT_EQ(lookup->Evaluate(), 0) << row.code;
      EXPECT_EQ(product->Value.Narrow(), row.name) << row.code;
      lookup->EndLifetime();
    }
  }
  SessionProxy.reset();
}

}  // namespace
