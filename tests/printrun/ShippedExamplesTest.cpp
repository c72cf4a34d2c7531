// The example labels the package ships (data/examples): how they are made, and each printed on the
// roads a user takes — a job file, the print switch, automation — on both shipped label printer
// models and to PDF, the pictures read back and the roads' pictures compared with each other.
#include <gtest/gtest.h>

#include "app/ExampleLabel.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/TKadroField.h"
#include "database/TSeekOperator.h"
#include "database/TSeekParam.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/Folders.h"
#include "platform/dbengine/SqliteBackend.h"
#include "platform/framework/TXOwl.h"
#include "platform/ole/TOcPropertySet.h"
#include "platform/ole/TOcStorage.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/registry/Registry.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "printer/TKadroPrinters.h"
#include "printrun/TPrintRunner.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "services/GlobalServices.h"
#include "services/JobState.h"
#include "services/TISessionProxy.h"
#include "services/TDeskTop.h"
#include "services/TPrintOptions.h"
#include "services/TRegProfile.h"
#include "tests/support/BarcodeReaders.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/PictureInks.h"
#include "tests/support/ShellCommands.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace fs = std::filesystem;

namespace {

using kadro::test::ShellQuoted;

// The examples, by file name, with what a print of two of their labels must show.
struct Example {
  const char* file;
  const char* barcode;  // what a reader finds on the first label ("" for none)
  int textRecords;      // printer-font text records of two labels on a label printer
  int pictures;         // label printer pictures of two labels: one each time a page is printed
  int pages;            // PDF pages of two labels
  std::vector<const char*> texts;      // on the first label
  std::vector<const char*> pdfTexts;   // what the PDF's text holds
  bool sheet = false;                  // several labels on a page
  const char* printer = nullptr;       // the printer the label stays with (none: the default one)
  RECT secondColour{};                 // where the label's second colour prints (none: nowhere)
};
const Example kExamples[] = {
    {"address sheet.lbl", "", 6, 1, 1, {"Jane Doe", "12 Harbour Road", "000001"}, {"Jane Doe", "000001", "000002"}, true},
    {"shelf label.lbl", "01095011015300031726010110BATCH7", 6, 2, 2, {"Apples", "2.49", "000001"},
     {"00002", "09501101530003(17)260101(10)BATCH7"}},
    // Two labels alike go as one page that the printer prints twice: two pictures all the same.
    {"paragraph.lbl", "", 3, 2, 2, {"Keep in a cool, dry place."}, {"in a cool, dry place."}},
    {"rich text.lbl", "", 0, 2, 2, {}, {"the valley"}},
    // An office printer prints the second colour as a page of its own: two pages a label.
    {"two colours.lbl", "000001", 6, 2, 4, {"FRAGILE", "Handle with care", "000001"}, {"FRAGILE", "Handle with care"},
     false, "TL-300R", RECT{400, 300, 7600, 1300}},
};

// --- making the examples --------------------------------------------------------------------------

template <class T>
T* Add(TLabel& label, std::unique_ptr<T> object, const char* name) {
  object->Name = name;
  T* kept = object.get();
  label.AddObject(std::move(object), false);
  return kept;
}

TText* AddText(TLabel& label, RECT rect, const char* name, const char* text, TVar* variable = nullptr) {
  auto t = std::make_unique<TText>(&label, label.NewObjectId());
  t->Rect = rect;
  if (text) t->Contents = TKadroContents(text);
  t->SetupUnits();
  if (variable) {
    t->LinkVariable(variable, false);
    // Linking takes no value: the text shows the variable's first value in the design view as
    // the print shows it.
    t->SetContents(variable->Value, -1, -1);
  }
  return Add(label, std::move(t), name);
}

// A label of w x h (0.01 mm) on the printer, following the user's default printer wherever it
// is opened.
void SetUpPage(TLabel& label, const char* title, const std::string& printer, long w, long h) {
  TLabelSettings& s = label.GetSettings();
  s.Title = title;
  label.Printer.SetPrinterByName(printer);
  if (label.Printer.IsKadroDriver()) label.Printer.GetDevMode().SetPaperLength(static_cast<int16_t>(h / 10));
  label.Binding.ChangePrinter(false, false, true);
  s.LabelSizeX = s.PageSizeX = s.PaperSizeX = w;
  s.LabelSizeY = s.PageSizeY = s.PaperSizeY = h;
  s.LabelOffsetX = s.LabelOffsetY = 0;
  s.UseDefaultPrinter = true;
  // The label's own paper, not the one the printer has in: the label keeps its size on every
  // printer it is opened for.
  s.UsePrinterPaper = false;
  s.SetupUnitValues(&label);
  // The label printer's paper is the label: its length goes with the label wherever it prints.
  if (label.Printer.IsKadroDriver()) label.Printer.GetDevMode().SetPaperLength(static_cast<int16_t>(h / 10));
}

bool Save(kadroDocument& doc) {
  doc.SetDirty(true);
  return doc.Commit(true);
}

// A shelf label: the product's name and price looked up by its code in "shelf products.db"
// beside it (written here), and a GS1-128; with showCode the code stands on the label too.
std::string MakeShelfLabel(kadroDocManager& manager, const std::string& folder, const char* file, bool showCode) {
  auto path = [&](const char* name) { return (fs::path(folder) / name).string(); };
  const std::string db = path("shelf products.db");
  std::string script = "CREATE TABLE Products (Code INTEGER PRIMARY KEY, Name VARCHAR(30), Price VARCHAR(10));";
  const char* const names[] = {"Apples", "Pears", "Plums", "Cherries", "Grapes"};
  for (int i = 0; i < 5; ++i)
    script += "INSERT INTO Products VALUES (" + std::to_string(i + 1) + ", '" + names[i] + "', '" +
              std::to_string(2 + i) + ".49');";
  std::string why;
  fs::remove(db);
  if (!kadro::platform::dbengine::WriteSqliteDatabase(db, script, why)) return "shelf products: " + why;
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(path(file));
  TLabel& label = *doc.GetLabel();
  SetUpPage(label, "Shelf label", "TL-203", 8000, 6000);
  TPromptVar* code = AddSixDigitCounter(label, "Code", 10001, "Product code?");
  auto lookup = std::make_unique<TSeekOperator>(&label, 1);
  std::strcpy(lookup->Name, "Products");
  // The table lies beside the label: named without a folder, it is found there.
  lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=shelf products.db\r\nUtf8FieldNames=TRUE");
  lookup->TableName = "Products";
  lookup->Database->GetFields("Products", &lookup->Fields, nullptr, nullptr);
  lookup->nFields = lookup->Fields.GetItemsInContainer();
  TKadroField* nameField = lookup->FindField("Name");
  TKadroField* priceField = lookup->FindField("Price");
  if (!nameField || !priceField) return std::string(file) + ": the table's fields";
  auto output = [&](TKadroField* field, int id, const char* name) {
    auto* v = new TVar(&label, id);
    v->LongName = name;
    v->InputType = 7;
    // As long as the table's column: the design view shows a field as that many "?", and a
    // longer stand-in would run past the object's place on the label.
    v->Length = field->Length > 0 ? field->Length : 30;
    v->Lifetime = -1;
    label.Vars.Add(v);
    lookup->AddOutput(v);
    field->bSelected = true;
    field->Variable = v;
    field->VariableID = v->ID;
    return v;
  };
  lookup->AddInput(code);
  TVar* product = output(nameField, 10002, "Products.Name");
  TVar* price = output(priceField, 10003, "Products.Price");
  lookup->Parameters.Create("Code")->Variable = code;
  lookup->bUseFilter = true;
  lookup->SeekType = 0;
  lookup->Lifetime = 1;
  lookup->BuildSQL();
  label.Functions.Add(std::move(lookup));
  AddText(label, RECT{400, 300, 5000, 1100}, "Product", nullptr, product);
  AddText(label, RECT{5200, 300, 7600, 1100}, "Price", nullptr, price);
  // The code the product is looked up by, on the label or only its key.
  if (showCode) AddText(label, RECT{400, 1200, 3000, 1700}, "Code", nullptr, code);
  label.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeGs1_128, 0);
  auto gs1 = std::make_unique<TBarcode>(&label, label.NewObjectId(), 400, 2000);
  gs1->SetContents(TKadroContents(std::string("\xBC" "0109501101530003" "17260101" "10BATCH7")), -1, 0);
  // Narrower bars than the engine's first choice: the symbol fits the label's width.
  gs1->Rect = RECT{400, 2000, 7600, 5600};
  gs1->RecalcSize();
  Add(label, std::move(gs1), "GTIN");
  if (!Save(doc)) return file;
  return {};
}

// A label that looks a town up by its post code, which the table keeps as text, with a statement
// of the user's own ("... WHERE Zip = :Zip"); the code is a six-digit counter.
std::string MakeTownLabel(kadroDocManager& manager, const std::string& folder) {
  auto path = [&](const char* name) { return (fs::path(folder) / name).string(); };
  std::string why;
  fs::remove(path("towns.db"));
  // "8123" is there too: a code bound as the number 8123 finds that town, not the code's.
  if (!kadro::platform::dbengine::WriteSqliteDatabase(
          path("towns.db"),
          "CREATE TABLE Towns (Zip VARCHAR(6), Town VARCHAR(30));"
          "INSERT INTO Towns VALUES ('08123', 'Springfield'); INSERT INTO Towns VALUES ('8123', 'Shelbyville');",
          why))
    return "towns: " + why;
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(path("town.lbl"));
  TLabel& label = *doc.GetLabel();
  SetUpPage(label, "Town", "PDF", 8000, 3000);
  label.GetSettings().UseDefaultPrinter = false;
  TPromptVar* zip = AddSixDigitCounter(label, "Zip", 10001, "Post code?");
  auto lookup = std::make_unique<TSeekOperator>(&label, 1);
  std::strcpy(lookup->Name, "Towns");
  lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=towns.db\r\nUtf8FieldNames=TRUE");
  lookup->TableName = "Towns";
  lookup->Database->GetFields("Towns", &lookup->Fields, nullptr, nullptr);
  lookup->nFields = lookup->Fields.GetItemsInContainer();
  TKadroField* townField = lookup->FindField("Town");
  if (!townField) return "town.lbl: the table's fields";
  auto* town = new TVar(&label, 10002);
  town->LongName = "Towns.Town";
  town->InputType = 7;
  town->Length = 30;
  town->Lifetime = -1;
  label.Vars.Add(town);
  lookup->AddOutput(town);
  townField->bSelected = true;
  townField->Variable = town;
  townField->VariableID = town->ID;
  lookup->AddInput(zip);
  lookup->SQL = "SELECT Town FROM Towns WHERE Zip = :Zip";
  lookup->CustomSQL = true;
  lookup->bUseFilter = true;
  lookup->SeekType = 0;
  lookup->Lifetime = 1;
  label.Functions.Add(std::move(lookup));
  AddText(label, RECT{1000, 300, 7000, 1100}, "Town", nullptr, town);
  AddText(label, RECT{1000, 1400, 7000, 2200}, "Zip", nullptr, zip);
  if (!Save(doc)) return "town.lbl";
  return {};
}

// Writes the seven examples into the folder, laid out on the test's printers: "TL-203", "TL-300R"
// and "PDF". Answers what failed, or nothing.
std::string MakeExamples(const std::string& folder) {
  fs::create_directories(folder);
  kadroDocManager manager(dmMDI, nullptr, {});
  auto path = [&](const char* name) { return (fs::path(folder) / name).string(); };
  {
    // A sheet of address labels on A4: 3 across x 7 down of 63.5 x 38.1 mm, 7.2 mm from the
    // sheet's side and 15.1 mm from its top, 2.54 mm between the columns.
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path("address sheet.lbl"));
    TLabel& label = *doc.GetLabel();
    label.Printer.SetPrinterByName("PDF");
    label.Printer.GetDevMode().SetPaperSize(9);
    SetUpPage(label, "Address sheet", "PDF", 6350, 3810);
    TLabelSettings& s = label.GetSettings();
    s.SheetPaper = true;
    s.PageSizeX = s.PaperSizeX = 21000, s.PageSizeY = s.PaperSizeY = 29700;
    s.LabelOffsetX = 720, s.LabelOffsetY = 1510;
    s.WebX = 3, s.WebY = 7;
    s.GapX = 254, s.GapY = 0;
    // A sheet stays with the office printer it was laid out for.
    s.UseDefaultPrinter = false;
    s.SetupUnitValues(&label);
    TPromptVar* number = AddSixDigitCounter(label, "Customer", 10001, "First customer number?");
    AddText(label, RECT{400, 500, 6000, 1200}, "Name", "Jane Doe");
    AddText(label, RECT{400, 1500, 6000, 2200}, "Street", "12 Harbour Road");
    AddText(label, RECT{400, 2500, 6000, 3200}, "Customer", nullptr, number);
    if (!Save(doc)) return "address sheet";
  }
  if (std::string why = MakeShelfLabel(manager, folder, "shelf label.lbl", true); !why.empty()) return why;
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path("paragraph.lbl"));
    TLabel& label = *doc.GetLabel();
    SetUpPage(label, "Paragraph", "TL-203", 8000, 5000);
    auto p = std::make_unique<TParagraph>(&label, label.NewObjectId(), 400, 400);
    p->Rect = RECT{400, 400, 7600, 4600};
    p->Contents = TKadroContents(std::string("Keep in a cool, dry place. Once opened, use within three days and "
                                             "close the bag after each use."));
    p->RecalcContents();
    Add(label, std::move(p), "Storage");
    if (!Save(doc)) return "paragraph";
  }
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path("rich text.lbl"));
    TLabel& label = *doc.GetLabel();
    SetUpPage(label, "Rich text", "TL-203", 8000, 5000);
    auto r = std::make_unique<TRTFText>(&label, label.NewObjectId(), 400, 400);
    r->Rect = RECT{400, 400, 7600, 4600};
    r->Contents = TKadroContents(std::string("{\\rtf1{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs36\\b Organic\\b0\\fs24  apples"
                                             "\\par\\i from the valley\\i0\\par}"));
    r->RecalcLayout();
    Add(label, std::move(r), "Origin");
    if (!Save(doc)) return "rich text";
  }
  {
    // A parcel label in two colours for the TL-300R: the warning and the frame in the printer's
    // second colour, the parcel's number and its Code 128 in the first.
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path("two colours.lbl"));
    TLabel& label = *doc.GetLabel();
    SetUpPage(label, "Two colours", "TL-300R", 8000, 5000);
    TLabelSettings& s = label.GetSettings();
    // The label is made for the printer of two colours: it stays with it.
    s.UseDefaultPrinter = false;
    s.TwoSided = true;
    s.CurrentSide = 0;
    TPromptVar* parcel = AddSixDigitCounter(label, "Parcel", 10001, "First parcel number?");
    auto frame = std::make_unique<TRectangle>(&label, label.NewObjectId());
    frame->Rect = RECT{100, 100, 7900, 4900};
    frame->SetupUnits();
    frame->Side = 1;
    Add(label, std::move(frame), "Frame");
    AddText(label, RECT{400, 300, 7600, 1300}, "Warning", "FRAGILE")->Side = 1;
    AddText(label, RECT{400, 1400, 7600, 2000}, "Care", "Handle with care");
    AddText(label, RECT{400, 2100, 3000, 2600}, "Parcel", nullptr, parcel);
    label.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    auto code = std::make_unique<TBarcode>(&label, label.NewObjectId(), 400, 2800);
    code->SetContents(TKadroContents(std::string("000001")), -1, 0);
    code->LinkVariable(parcel, false);
    Add(label, std::move(code), "Code");
    if (!Save(doc)) return "two colours";
  }
  {
    // The day a pack was packed, in a Code 128 that the TL-300R's own clock fills in, as the
    // barcode wizard makes it ("The printer keeps the clock" on its date page): the label stays with the
    // printer whose clock it reads. Elsewhere the program prints the day's date there.
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path("packed on.lbl"));
    TLabel& label = *doc.GetLabel();
    SetUpPage(label, "Packed on", "TL-300R", 8000, 5000);
    label.GetSettings().UseDefaultPrinter = false;
    AddText(label, RECT{400, 300, 7600, 1100}, "Caption", "Packed on");
    auto clock = std::make_unique<TClockVar>(&label, 10001);
    clock->LongName = "Packed";
    clock->SetFormatID(6);
    clock->SetInputPicture(std::make_unique<TDatePicture>("DD.MM.YYYY"));
    clock->SetOutputPicture(std::make_unique<TDatePicture>("DD.MM.YY"));
    clock->InputType = VarPrinterClock;
    TClockVar* packed = clock.get();
    label.Vars.Add(clock.release());
    label.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    auto code = std::make_unique<TBarcode>(&label, label.NewObjectId(), 400, 1400);
    TKadroContents today;
    packed->ComputeValue(today, 0, false);
    code->SetContents(today, -1, 0);
    if (!code->LinkVariable(packed, false)) return "packed on: the printer's clock";
    code->Rect = RECT{400, 1400, 7600, 4600};
    code->RecalcSize();
    Add(label, std::move(code), "Date");
    if (!Save(doc)) return "packed on";
  }
  return {};
}

std::string PictureOf(const std::string& prn, int n) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "-%04d.png", n);
  return prn.substr(0, prn.size() - 4) + suffix;
}

int PicturesOf(const std::string& prn) {
  int n = 0;
  while (fs::exists(PictureOf(prn, n + 1))) ++n;
  return n;
}

class ShippedExamplesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::platform::InstallPrintDriverFactory();
    Declare("TL-203", "kadro-tl203.model", "tl203.prn");
    Declare("TL-300R", "kadro-tl300r.model", "tl300r.prn");
    kadro::platform::PrinterInfo pdf;
    pdf.Name = "PDF";
    pdf.Driver = "kadro PDF";
    pdf.Port = InHome("pdf.pdf");
    ASSERT_EQ(kadro::platform::AddPrinter(pdf), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("TL-203"), ERROR_SUCCESS);
    VerifyPrinters(nullptr, false);
  }
  void TearDown() override {
    SessionProxy.reset();
    SetPrintDriverFactory(nullptr);
    KadroTest::TearDown();
  }
  void Declare(const std::string& name, const std::string& model, const std::string& port) {
    kadro::platform::PrinterInfo p;
    p.Name = name;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = model;
    p.Port = InHome(port);
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
  }
  // Runs the program with its arguments in the home; answers its exit code.
  // Runs the program with its arguments in the home; answers its exit code, and what it wrote in
  // output.
  int Kadro(const std::string& arguments) {
    output.clear();
    return kadro::test::RunCommand("cd " + ShellQuoted(Home()) + " && " +
                                       ShellQuoted(kadro::test::BuildDir() + "/bin/kadro") + " " + arguments + " 2>&1",
                                   &output);
  }
  // What the program needs before it makes or prints a label in this process: the formats, the
  // barcode engine and the database session.
  static void StartProgramParts() {
    if (GlobalBarServer() == nullptr) CreateBarcodeEngine(1, kadro::platform::ProgramDataDir(), false, true);
    if (FindFormatByID(FormatList(), 1) == nullptr) LoadGlobalFormats(kadro::platform::ProgramDataDir());
    if (!SessionProxy) {
      SessionProxy = std::make_unique<TISessionProxy>();
      if (!SessionProxy->Bind(TISessionProxy::ProgId)) SessionProxy.reset();
    }
  }
  // The print runner's road: the saved label opened for the printer as a job's LABEL with a
  // printer opens it, and count labels printed into the printer's port (the port's file and
  // pictures of an earlier print go first).
  bool RunnerPrint(const std::string& path, const std::string& printer, int count, std::string* why) {
    StartProgramParts();
    const std::string port = kadro::platform::FindPrinter(printer)->Port;
    fs::remove(port);
    for (int n = 1; fs::remove(PictureOf(port, n)); ++n) {
    }
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    ForcedPrinter = printer;
    const bool opened = doc.InitDoc() && doc.Open(0);
    ForcedPrinter.clear();
    if (!opened) return *why = "cannot open " + path, false;
    TLabel& label = *doc.GetLabel();
    TPrintOptions options;
    InitPrintOptions(options);
    options.Quantity = count;
    try {
      label.Binding.ChangePrinter(false, false, true);
      TPrintRunner::Program().RunPrintJob(label, options, RunPrint, nullptr);
    } catch (const TXOwl& e) {
      return *why = e.what(), false;
    }
    if (options.PrintedCount != count) return *why = std::to_string(options.PrintedCount) + " labels printed", false;
    return true;
  }
  std::string output;
};

// Set KADRO_WRITE_EXAMPLES to a folder to make the examples there again (then copy them into
// data/examples).
TEST_F(ShippedExamplesTest, MakeTheExamples) {
  const char* folder = std::getenv("KADRO_WRITE_EXAMPLES");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "KADRO_WRITE_EXAMPLES names no folder";
  StartProgramParts();
  ASSERT_TRUE(SessionProxy);
  // A saved label keeps its printer's port: the printers the examples are made on write into
  // files named without a folder, so no folder of this machine goes into them.
  for (const char* name : {"TL-203", "TL-300R", "PDF"}) {
    kadro::platform::PrinterInfo p = *kadro::platform::FindPrinter(name);
    p.Port = fs::path(p.Port).filename().string();
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
  }
  VerifyPrinters(nullptr, false);
  EXPECT_EQ(MakeExamples(folder), "");
}

// What zbar reads on a driver picture ("" for nothing).
std::string BarcodeOn(const std::string& png) {
  const auto found = kadro::test::ReadPngWithZbar(png);
  if (!found) return "<no picture>";
  return found->empty() ? "" : kadro::test::ZbarData(found->front());
}

// The width in millimetres of the bars on a driver picture of the given resolution: from the
// first to the last dark dot of the row that changes between dark and light most often.
double BarsWidthMm(const std::string& png, int dpi) {
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  if (!dib) return 0;
  int bestChanges = 0, first = 0, last = 0;
  for (int y = 0; y < dib->Height(); ++y) {
    int changes = 0, from = -1, to = -1;
    bool dark = false;
    for (int x = 0; x < dib->Width(); ++x) {
      const COLORREF c = dib->GetPixel(x, y);
      const bool d = GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
      if (d != dark) ++changes;
      dark = d;
      if (d) {
        if (from < 0) from = x;
        to = x;
      }
    }
    if (changes > bestChanges) bestChanges = changes, first = from, last = to;
  }
  return (last - first + 1) * 25.4 / dpi;
}

// The printer-font text records (6115: E3 17, the reply word, the long layout's size word 113).
int TextRecords(const std::string& job) {
  int n = 0;
  for (size_t at = job.find("\xE3\x17"); at != std::string::npos && at + 6 <= job.size(); at = job.find("\xE3\x17", at + 1))
    n += job[at + 4] == '\x71' && job[at + 5] == '\0';
  return n;
}

// Whether a driver's job carries the text, in 8 bits or in UTF-16.
bool JobHasText(const std::string& job, const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  return job.find(text) != std::string::npos || job.find(wide) != std::string::npos;
}

// The text pdftotext reads from a PDF, pages separated by form feeds.
std::string PdfText(const std::string& pdf) {
  std::string text;
  kadro::test::RunCommand("pdftotext " + ShellQuoted(pdf) + " - 2>/dev/null", &text);
  return text;
}

// The pages of a PDF as pdftoppm renders them in grey, each page's bytes ("" for a page that is
// not there): two prints of the same labels render alike whatever their files' dates say.
std::vector<std::string> RenderedPages(const std::string& pdf) {
  const std::string stem = pdf.substr(0, pdf.size() - 4) + "-page";
  kadro::test::RunCommand("pdftoppm -r 50 -gray " + ShellQuoted(pdf) + " " + ShellQuoted(stem) + " 2>/dev/null");
  std::vector<std::string> pages;
  for (int n = 1;; ++n) {
    std::string page;
    for (const char* digits : {"%d", "%02d", "%03d"}) {
      char name[16];
      std::snprintf(name, sizeof name, digits, n);
      const std::string path = stem + "-" + name + ".pgm";
      if (fs::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    if (page.empty()) break;
    pages.push_back(page);
  }
  return pages;
}

const char* const kLabelPrinters[] = {"TL-203", "TL-300R"};

// Each shipped example on the roads a user takes. The job file prints two labels of each on both
// label printer models and to PDF; automation, the print switch and the print runner print the
// same labels again, and what each road printed must be what the job printed: the label
// printers' pictures byte for byte, the PDF pages as rendered. The job's prints are read back:
// every label asked for came out, barcodes read as designed, texts reached the label printers as
// their own records and stand in the PDF.
TEST_F(ShippedExamplesTest, EachExamplePrintsAlikeOnEveryRoadAndPrinter) {
  const std::string examples = InHome("examples"), out = InHome("out");
  fs::create_directories(out);
  fs::copy(fs::path(kadro::platform::ProgramDataDir()) / "examples", examples);
  auto jobOut = [&](size_t i, const std::string& printer) {
    return out + "/job-" + std::to_string(i) + "-" + printer + (printer == "PDF" ? ".pdf" : ".prn");
  };

  // The job: printer after printer, so that each LABEL opens another file than the one before
  // (a job keeps the label it has open when it names the same file again).
  std::string job;
  for (const std::string printer : {"TL-203", "TL-300R", "PDF"})
    for (size_t i = 0; i < std::size(kExamples); ++i)
      job += "LABEL \"" + examples + "/" + kExamples[i].file + "\", \"" + printer + "\"\nPORT " + jobOut(i, printer) +
             "\nPRINT 2\n";
  WriteFile(InHome("examples.job"), job + "QUIT\n");
  ASSERT_EQ(Kadro("-x examples.job"), 0) << output;

  // Automation: one label of each on its printer.
  std::string calls = "$app = create Tessaly2.Application\n";
  for (size_t i = 0; i < std::size(kExamples); ++i) {
    const std::string doc = "$d" + std::to_string(i);
    calls += doc + " = open \"" + examples + "/" + kExamples[i].file + "\"\n" + "call " + doc +
             " ExecuteMacro \"s:PORT " + out + "/auto-" + std::to_string(i) + ".prn\"\n" + "call " + doc + " Print s:1\n";
  }
  WriteFile(InHome("calls.txt"), calls + "call $app Quit\n");
  const std::string bin = kadro::test::BuildDir() + "/bin/";
  std::string codes;
  kadro::test::RunCommand("cd " + ShellQuoted(Home()) + " && { " + ShellQuoted(bin + "kadro") +
                              " -Automation >server.out 2>&1 & server=$!; for i in $(seq 1 500); do "
                              "[ -S run/automation.sock ] && break; sleep 0.02; done; timeout 60 " +
                              ShellQuoted(bin + "kadro-auto") + " calls.txt >client.out; echo $?; wait $server; }",
                          &codes);
  EXPECT_EQ(codes, "0\n") << ReadFile(InHome("client.out")) << ReadFile(InHome("server.out"));

  for (size_t i = 0; i < std::size(kExamples); ++i) {
    const Example& e = kExamples[i];
    SCOPED_TRACE(e.file);
    const std::string path = examples + "/" + e.file;

    // The job's prints, read back.
    for (const std::string printer : kLabelPrinters) {
      SCOPED_TRACE(printer);
      const std::string prn = jobOut(i, printer);
      const std::string stream = ReadFile(prn);
      EXPECT_EQ(PicturesOf(prn), e.pictures);
      EXPECT_EQ(TextRecords(stream), e.textRecords);
      for (const char* text : e.texts) EXPECT_TRUE(JobHasText(stream, text)) << text;
      EXPECT_EQ(BarcodeOn(PictureOf(prn, 1)), e.barcode);
    }
    // The second colour: in the second ribbon's red on the printer of two colours, in black on
    // the printer of one, and the first colour never red.
    if (e.secondColour.right > 0) {
      const kadro::test::Inks on300 = kadro::test::InksIn(PictureOf(jobOut(i, "TL-300R"), 1), e.secondColour, 300);
      const kadro::test::Inks on203 = kadro::test::InksIn(PictureOf(jobOut(i, "TL-203"), 1), e.secondColour, 203);
      EXPECT_GT(on300.red, 200);
      EXPECT_EQ(on300.dark, 0);
      EXPECT_GT(on203.dark, 100);
      EXPECT_EQ(on203.red, 0);
      EXPECT_EQ(kadro::test::InksIn(PictureOf(jobOut(i, "TL-300R"), 1), RECT{400, 1400, 7600, 2600}, 300).red, 0);
    }
    // A barcode keeps its size on a printer of another resolution than the one it was laid out
    // for.
    if (*e.barcode) {
      const double on203 = BarsWidthMm(PictureOf(jobOut(i, "TL-203"), 1), 203);
      EXPECT_GT(on203, 40);
      EXPECT_NEAR(BarsWidthMm(PictureOf(jobOut(i, "TL-300R"), 1), 300), on203, on203 * 0.05);
    }
    const std::string pdf = jobOut(i, "PDF");
    const std::string pdfText = PdfText(pdf);
    EXPECT_EQ(std::count(pdfText.begin(), pdfText.end(), '\f'), e.pages) << pdfText;
    for (const char* text : e.pdfTexts) EXPECT_NE(pdfText.find(text), std::string::npos) << text << " in\n" << pdfText;

    // The print switch: one label on the label's printer, into its port. A sheet is laid out for
    // the office printer ("PDF"), the two-colour label for the TL-300R; the other labels follow
    // the default printer, the TL-203.
    const std::string ownPrinter = e.printer ? e.printer : "TL-203";
    const std::string port = e.sheet ? InHome("pdf.pdf") : InHome(ownPrinter == "TL-300R" ? "tl300r.prn" : "tl203.prn");
    fs::remove(port);
    fs::remove(PictureOf(port, 1));
    EXPECT_EQ(Kadro("-p " + ShellQuoted(path)), 0) << output;
    const std::string byAutomation = out + "/auto-" + std::to_string(i) + ".prn";
    if (e.sheet) {
      const std::vector<std::string> bySwitch = RenderedPages(port);
      EXPECT_EQ(bySwitch.size(), 1u);
      EXPECT_TRUE(RenderedPages(byAutomation) == bySwitch) << "automation's page differs from the print switch's";
    } else {
      const std::string bySwitch = ReadFile(PictureOf(port, 1));
      EXPECT_FALSE(bySwitch.empty());
      EXPECT_TRUE(ReadFile(PictureOf(byAutomation, 1)) == bySwitch) << "automation's picture differs from the print switch's";
      EXPECT_TRUE(ReadFile(PictureOf(jobOut(i, ownPrinter), 1)) == bySwitch) << "the print switch's picture differs from the job's";
    }

    // The print runner in this process: the same two labels to PDF, and on the TL-300R.
    std::string why;
    ASSERT_TRUE(RunnerPrint(path, "PDF", 2, &why)) << why;
    const std::vector<std::string> byJob = RenderedPages(pdf), byRunner = RenderedPages(InHome("pdf.pdf"));
    EXPECT_EQ(byJob.size(), static_cast<size_t>(e.pages));
    EXPECT_TRUE(byJob == byRunner) << "the runner's PDF pages differ from the job's";
    if (e.sheet) continue;
    ASSERT_TRUE(RunnerPrint(path, "TL-300R", 2, &why)) << why;
    for (int n = 1; n <= e.pictures; ++n)
      EXPECT_TRUE(ReadFile(PictureOf(InHome("tl300r.prn"), n)) == ReadFile(PictureOf(jobOut(i, "TL-300R"), n)))
          << "the runner's picture " << n << " differs";
  }
}


// A shelf label whose lookup is keyed on a code that no object shows, the code set from outside:
// on every road each label asked for carries its own product, and a code the table does not hold
// ends the run with the reason and a failure (the labels before it printed, none after).
TEST_F(ShippedExamplesTest, ALookupKeyedOnAValueNoObjectShowsPrintsEveryLabelOrFails) {
  StartProgramParts();
  ASSERT_TRUE(SessionProxy);
  const std::string folder = InHome("hidden");
  fs::create_directories(folder);
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    ASSERT_EQ(MakeShelfLabel(manager, folder, "hidden code.lbl", false), "");
  }
  const std::string path = folder + "/hidden code.lbl";
  // The user once ticked "Print to file" in the print dialog, which the preferences remember:
  // a job's PORT and a caller's file still get the labels (nobody is asked for a file there).
  HKEY desktop = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\DESKTOP", KEY_WRITE, &desktop),
            ERROR_SUCCESS);
  kadro::platform::RegSetDword(desktop, "Quillon Print Settings", 3);
  RegCloseKey(desktop);
  ASSERT_TRUE(kadro::platform::FlushRegistry());  // the job and automation programs read it
  const int keptQuickPrintBits = DeskTop.QuickPrintBits;
  DeskTop.QuickPrintBits = 3;
  struct Case {
    const char* road;
    const char* first;                     // the code set before the print of 3
    std::vector<const char*> products;     // what the labels printed carry
    bool ok;
  } const cases[] = {
      {"job", "000002", {"Pears", "Plums", "Cherries"}, true},
      {"job", "000004", {"Cherries", "Grapes"}, false},
      {"automation", "000001", {"Apples", "Pears", "Plums"}, true},
      {"automation", "000005", {"Grapes"}, false},
      {"runner", "000003", {"Plums", "Cherries", "Grapes"}, true},
      {"runner", "000009", {}, false},
  };
  const char* const all[] = {"Apples", "Pears", "Plums", "Cherries", "Grapes"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.road) + " from " + c.first);
    const std::string prn = InHome("lookup-" + std::to_string(++n) + ".prn");
    std::string said;
    if (std::string(c.road) == "job") {
      WriteFile(InHome("lookup.job"), "LABEL \"" + path + "\", \"TL-203\"\nPORT " + prn + "\nSET Code=" + c.first +
                                          "\nPRINT 3\nQUIT\n");
      EXPECT_EQ(Kadro("-x lookup.job"), c.ok ? 0 : 1) << output;
      said = output;
    } else if (std::string(c.road) == "automation") {
      WriteFile(InHome("calls.txt"), "$app = create Tessaly2.Application\n$d = open \"" + path + "\"\n"
                                     "call $d ExecuteMacro \"s:PORT " + prn + "\"\n"
                                     "$vars = get $d Variables\n$v = call $vars FindByName s:Code\n"
                                     "call $v SetValue s:" + c.first + "\ncall $d Print s:3\nget $app ErrorID\ncall $app Quit\n");
      const std::string bin = kadro::test::BuildDir() + "/bin/";
      kadro::test::RunCommand("cd " + ShellQuoted(Home()) + " && { " + ShellQuoted(bin + "kadro") +
                              " -Automation >server.out 2>&1 & server=$!; for i in $(seq 1 500); do "
                              "[ -S run/automation.sock ] && break; sleep 0.02; done; timeout 60 " +
                              ShellQuoted(bin + "kadro-auto") + " calls.txt >client.out; wait $server; }");
      std::vector<std::string> lines;
      std::istringstream in(ReadFile(InHome("client.out")));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      ASSERT_EQ(lines.size(), 9u) << ReadFile(InHome("client.out")) << ReadFile(InHome("server.out"));
      EXPECT_EQ(lines[6], c.ok ? "ok i4 1" : "ok i4 0");
      EXPECT_EQ(lines[7] == "ok i4 0", c.ok) << lines[7];
      said = ReadFile(InHome("server.out"));
    } else {
      StartProgramParts();
      kadroDocManager manager(dmMDI, nullptr, {});
      kadroDocument doc(nullptr, &manager);
      doc.SetDocPath(path);
      ForcedPrinter = "TL-203";
      const bool opened = doc.InitDoc() && doc.Open(0);
      ForcedPrinter.clear();
      ASSERT_TRUE(opened);
      TLabel& label = *doc.GetLabel();
      label.Binding.ChangePrinter(false, false, true);
      ASSERT_EQ(label.SetVariableValue("Code", c.first, -9999, -9999), 0);
      TPrintOptions options;
      InitPrintOptions(options);
      options.Quantity = 3;
      bool failed = false;
      try {
        TPrintRunner::Program().RunPrintJob(label, options, RunPrint, prn.c_str());
      } catch (const TXOwl& e) {
        failed = true;
        said = e.what();
      }
      EXPECT_EQ(failed, !c.ok);
      EXPECT_EQ(options.PrintedCount, static_cast<int>(c.products.size()));
    }
    const std::string stream = ReadFile(prn);
    EXPECT_EQ(PicturesOf(prn), static_cast<int>(c.products.size()));
    for (const char* product : all) {
      const bool printed = std::find_if(c.products.begin(), c.products.end(),
                                        [&](const char* p) { return std::string(p) == product; }) != c.products.end();
      EXPECT_EQ(JobHasText(stream, product), printed) << product << "\n" << said;
    }
    // The job file tells why on standard error; automation through ErrorID, the runner its error.
    if (!c.ok && std::string(c.road) != "automation") {
      EXPECT_FALSE(said.empty()) << "the reason is told";
    }
  }
  DeskTop.QuickPrintBits = keptQuickPrintBits;
}


// The lines pdftotext reads in a PDF as laid out, their runs of blanks made one blank, blank
// lines left out.
std::vector<std::string> PdfLines(const std::string& pdf) {
  std::string text;
  kadro::test::RunCommand("pdftotext -layout " + ShellQuoted(pdf) + " - 2>/dev/null", &text);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (char c : line) {
      if (c == '\f') continue;
      if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
      squeezed += c;
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (!squeezed.empty()) lines.push_back(squeezed);
  }
  return lines;
}

// The lines of text on a part of a driver picture (0.01 mm at the picture's resolution): the runs
// of dot rows with ink, separated by rows without.
int TextLinesIn(const std::string& png, const RECT& area, int dpi) {
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dib = kadro::platform::imaging::ReadPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
  if (!dib) return -1;
  const auto dots = [&](long v) { return static_cast<int>(v * dpi / 2540); };
  int lines = 0;
  bool inLine = false;
  for (int y = dots(area.top); y < std::min(dots(area.bottom), dib->Height()); ++y) {
    bool ink = false;
    for (int x = dots(area.left); x < std::min(dots(area.right), dib->Width()) && !ink; ++x) {
      const COLORREF c = dib->GetPixel(x, y);
      ink = GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
    }
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  return lines;
}

// Jobs as users write them, each printing the labels it asks for whole, whatever its values:
// - a text that lies in the office printer's margin prints as one reaching past it does (the
//   shelf label's code starts 4 mm into the page, the page's printing offset is more);
// - a value of two lines prints on two lines wherever it goes, whether its lines end in CR LF
//   or in a lone LF;
// - a key with a leading zero finds the record kept under it as text;
// - a sheet printed on a label printer and then on the office printer in one job comes out three
//   across there, as the sheet was laid out.
TEST_F(ShippedExamplesTest, JobsPrintWhatTheyAskWhateverTheValuesAndPrinters) {
  StartProgramParts();
  const std::string examples = InHome("examples");
  fs::copy(fs::path(kadro::platform::ProgramDataDir()) / "examples", examples);
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    ASSERT_EQ(MakeTownLabel(manager, examples), "");
  }
  // The shelf label's table, with products whose names are of two lines.
  std::string why;
  const std::string db = examples + "/shelf products.db";
  fs::remove(db);
  ASSERT_TRUE(kadro::platform::dbengine::WriteSqliteDatabase(
      db,
      "CREATE TABLE Products (Code INTEGER PRIMARY KEY, Name VARCHAR(30), Price VARCHAR(10));"
      "INSERT INTO Products VALUES (4, 'Cherries', '5.49');"
      "INSERT INTO Products VALUES (6, 'Once upon ' || char(10) || 'a time', '1.00');"
      "INSERT INTO Products VALUES (7, 'Once upon ' || char(13, 10) || 'a time', '2.00');",
      why))
      << why;
  const std::string shelf = "LABEL \"" + examples + "/shelf label.lbl\", ";
  const std::string sheet = "LABEL \"" + examples + "/address sheet.lbl\", ";
  const std::string gs1 = "(01)09501101530003(17)260101(10)BATCH7";  // under the shelf label's barcode
  struct Case {
    const char* what;
    std::string job;      // the lines before PORT and the print
    std::string printer;  // where the print goes
    std::string print;    // the print's lines after PORT
    std::vector<std::string> pdfLines;  // a PDF's text as laid out
  };
  const Case cases[] = {
      {"a code in the margin", shelf + "\"PDF\"", "PDF", "SET Code=4\nPRINT 1", {"Cherries 5.49", "4", gs1}},
      {"a code past the margin", shelf + "\"PDF\"", "PDF", "SET Code=000004\nPRINT 1", {"Cherries 5.49", "000004", gs1}},
      {"lines ending in LF", shelf + "\"PDF\"", "PDF", "SET Code=6\nPRINT 1", {"Once upon 1.00", "a time", "6", gs1}},
      {"lines ending in CR LF", shelf + "\"PDF\"", "PDF", "SET Code=7\nPRINT 1", {"Once upon 2.00", "a time", "7", gs1}},
      {"lines ending in LF", shelf + "\"TL-203\"", "TL-203", "SET Code=6\nPRINT 1", {}},
      {"lines ending in CR LF", shelf + "\"TL-203\"", "TL-203", "SET Code=7\nPRINT 1", {}},
      {"lines ending in LF", shelf + "\"TL-300R\"", "TL-300R", "SET Code=6\nPRINT 1", {}},
      {"a key with a leading zero", "LABEL \"" + examples + "/town.lbl\", \"PDF\"", "PDF", "SET Zip=08123\nPRINT 1",
       {"Springfield", "08123"}},
      {"a sheet after a label printer", sheet + "\"TL-203\"\nPORT " + InHome("first.prn") + "\nPRINT 1\n" + sheet + "\"PDF\"",
       "PDF", "PRINT 6",
       {"Jane Doe Jane Doe Jane Doe", "12 Harbour Road 12 Harbour Road 12 Harbour Road", "000001 000002 000003",
        "Jane Doe Jane Doe Jane Doe", "12 Harbour Road 12 Harbour Road 12 Harbour Road", "000004 000005 000006"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " on " + c.printer);
    const bool pdf = c.printer == "PDF";
    const std::string out = InHome("case-" + std::to_string(++n) + (pdf ? ".pdf" : ".prn"));
    WriteFile(InHome("case.job"), c.job + "\nPORT " + out + "\n" + c.print + "\nQUIT\n");
    ASSERT_EQ(Kadro("-x case.job"), 0) << output;
    if (pdf) {
      EXPECT_EQ(PdfLines(out), c.pdfLines);
      continue;
    }
    // On a label printer each line of the name goes as a record of its own, the second below the
    // first: two lines of ink where the name stands.
    const std::string stream = ReadFile(out);
    EXPECT_EQ(TextRecords(stream), 4) << "the name's two lines, the price and the code";
    EXPECT_TRUE(JobHasText(stream, "Once upon") && JobHasText(stream, "a time"));
    EXPECT_EQ(TextLinesIn(PictureOf(out, 1), RECT{400, 200, 4000, 1150}, c.printer == "TL-203" ? 203 : 300), 2);
  }
}

// What a label file holds of each object, in the order of the file: name, kind, box and
// contents.
std::vector<std::string> ObjectsOf(TLabel& label) {
  std::vector<std::string> out;
  for (TObject* o : label.GetObjects()) {
    std::string contents;
    if (auto* t = dynamic_cast<TText*>(o)) contents = t->Contents.Narrow();
    else if (auto* b = dynamic_cast<TBarcode*>(o)) contents = b->Contents.Narrow();
    out.push_back(o->Name + " | " + std::to_string(o->Kind) + " | " + std::to_string(o->Rect.left) + "," +
                  std::to_string(o->Rect.top) + "," + std::to_string(o->Rect.right) + "," +
                  std::to_string(o->Rect.bottom) + " | " + contents);
  }
  return out;
}

// The time a label file says it was made (its summary information), as the file counts it.
uint64_t CreatedTime(const std::string& path) {
  std::unique_ptr<TOcStorage> storage = TOcStorage::Open(path, STGM_READ | STGM_SHARE_DENY_NONE);
  if (!storage) return 0;
  std::unique_ptr<TOcPropertySet> summary = TOcPropertySet::Open(*storage, FMTID_SummaryInformation);
  TPropVariant created;
  if (!summary || !summary->ReadProperty(12, created) || created.vt != VT_FILETIME) return 0;
  return uint64_t{created.filetime.dwHighDateTime} << 32 | created.filetime.dwLowDateTime;
}

// Every shipped example opened, saved, opened, saved under another name and that opened: each
// time it holds the objects it was shipped with, under their names, of their kinds, in their
// places, with their contents; and both files keep the time the label was made.
TEST_F(ShippedExamplesTest, EveryExampleKeepsItsObjectsAndItsMakingTimeThroughSaveAndOpen) {
  StartProgramParts();
  const std::string examples = InHome("examples");
  fs::copy(fs::path(kadro::platform::ProgramDataDir()) / "examples", examples);
  int labels = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".lbl") continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(entry.path().filename().string());
    ++labels;
    const uint64_t made = CreatedTime(path);
    EXPECT_NE(made, 0u) << "the shipped file says when it was made";
    const std::string copy = InHome("copy of " + entry.path().filename().string());
    std::vector<std::string> shipped;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("opened " + std::to_string(round + 1) + " times");
      kadroDocManager manager(dmMDI, nullptr, {});
      kadroDocument doc(nullptr, &manager);
      doc.SetDocPath(round < 2 ? path : copy);
      ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
      const std::vector<std::string> objects = ObjectsOf(*doc.GetLabel());
      if (round == 0) {
        shipped = objects;
        EXPECT_FALSE(shipped.empty());
      } else {
        EXPECT_EQ(objects, shipped);
      }
      if (round == 1) doc.SetDocPath(copy);
      if (round < 2) {
        ASSERT_TRUE(Save(doc));
      }
      EXPECT_EQ(CreatedTime(round == 0 ? path : copy), made);
    }
  }
  EXPECT_EQ(labels, 6);
}

// A job run with nobody there opens the user's labels, sets a value and prints: at its end the
// files stand as the user saved them, byte for byte, and nothing was written beside them.
TEST_F(ShippedExamplesTest, AJobRunLeavesTheLabelFilesItPrintedAsTheyWere) {
  const std::string examples = InHome("examples");
  fs::copy(fs::path(kadro::platform::ProgramDataDir()) / "examples", examples);
  std::map<std::string, std::string> saved;
  for (const auto& e : fs::directory_iterator(examples)) saved[e.path().filename().string()] = ReadFile(e.path().string());
  WriteFile(InHome("keep.job"), "LABEL \"" + examples + "/address sheet.lbl\", \"PDF\"\nPORT " + InHome("keep.pdf") +
                                    "\nSET Customer=000041\nPRINT 3\n"
                                    "LABEL \"" + examples + "/shelf label.lbl\", \"TL-300R\"\nPORT " + InHome("keep.prn") +
                                    "\nPRINT 2\nLABEL \"" + examples + "/two colours.lbl\", \"PDF\"\nPORT " +
                                    InHome("keep2.pdf") + "\nPRINT 1\nQUIT\n");
  ASSERT_EQ(Kadro("-x keep.job"), 0) << output;
  EXPECT_TRUE(fs::exists(InHome("keep.pdf")));
  EXPECT_EQ(PicturesOf(InHome("keep.prn")), 2);
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(examples)) after[e.path().filename().string()] = ReadFile(e.path().string());
  EXPECT_EQ(after.size(), saved.size());
  for (const auto& [name, bytes] : saved) EXPECT_TRUE(after[name] == bytes) << name << " was written";
}

// The date example on each printer, by a job as a user prints it. The TL-300R keeps the date in
// its own clock: the job hands the clock to it (a printer-kept value record with the clock's
// picture), and its barcode record stands in with the day's date. The TL-203's driver takes no
// printer-kept values, so the program's date goes there, as it does on the office printer.
// Every road prints the day's date.
TEST_F(ShippedExamplesTest, ThePackedOnDateIsKeptByThePrintersClockWhereThePrinterHasOne) {
  const std::string examples = InHome("examples");
  fs::copy(fs::path(kadro::platform::ProgramDataDir()) / "examples", examples);
  const std::string label = examples + "/packed on.lbl";
  {
    // As saved: a barcode fed by a clock the printer keeps, in one of the TL-203's pictures.
    StartProgramParts();
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(label);
    ASSERT_TRUE(doc.InitDoc() && doc.Open(0));
    TBarcode* code = nullptr;
    for (TObject* o : doc.GetLabel()->GetObjects())
      if (auto* b = dynamic_cast<TBarcode*>(o)) code = b;
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->Variable, nullptr);
    EXPECT_EQ(code->Variable->InputType, VarPrinterClock);
    EXPECT_EQ(code->Variable->GetOutputPicture()->Text, "DD.MM.YY");
  }
  const auto day = [] {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%y", std::localtime(&now));
    return std::string(text);
  };
  const std::string before = day();
  std::string job;
  for (const char* printer : {"TL-203", "TL-300R", "PDF"})
    job += "LABEL \"" + label + "\", \"" + printer + "\"\nPORT " + InHome(std::string("date-") + printer) +
           (std::string(printer) == "PDF" ? ".pdf" : ".prn") + "\nPRINT 1\n";
  WriteFile(InHome("date.job"), job + "QUIT\n");
  ASSERT_EQ(Kadro("-x date.job"), 0) << output;
  const std::string after = day();
  for (const char* printer : kLabelPrinters) {
    SCOPED_TRACE(printer);
    const std::string prn = InHome(std::string("date-") + printer + ".prn");
    const std::string stream = ReadFile(prn);
    const bool keeps = std::string(printer) == "TL-300R";
    // The clock's picture travels only in the printer-kept value's record.
    EXPECT_EQ(JobHasText(stream, "DD.MM.YY"), keeps);
    ASSERT_EQ(PicturesOf(prn), 1);
    const std::string read = BarcodeOn(PictureOf(prn, 1));
    EXPECT_TRUE(read == before || read == after) << read;
  }
  const std::string pdfText = PdfText(InHome("date-PDF.pdf"));
  EXPECT_NE(pdfText.find("Packed on"), std::string::npos) << pdfText;
  EXPECT_TRUE(pdfText.find(before) != std::string::npos || pdfText.find(after) != std::string::npos) << pdfText;
}

}  // namespace
// A label of two sides made on the office printer, printed by jobs: the office printer prints
// both sides; a label printer, which prints one, prints nothing and the job fails, naming the
// objects of the back side.
TEST_F(ShippedExamplesTest, AJobOfATwoSidedLabelOnALabelPrinterFailsNamingTheBackSide) {
  StartProgramParts();
  const std::string path = InHome("two sides.lbl");
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    SetUpPage(label, "Two sides", "PDF", 8000, 5000);
    label.GetSettings().UseDefaultPrinter = false;
    label.GetSettings().PlaneCount = 2;
    AddText(label, RECT{400, 300, 7600, 1300}, "Front", "Front text");
    AddText(label, RECT{400, 1400, 7600, 2400}, "Back", "Back text")->PageNumber = 2;
    ASSERT_TRUE(Save(doc));
  }
  WriteFile(InHome("office.job"), "LABEL \"" + path + "\"\nPORT " + InHome("sides.pdf") + "\nPRINT 1\nQUIT\n");
  ASSERT_EQ(Kadro("-x office.job"), 0) << output;
  const std::string pdf = PdfText(InHome("sides.pdf"));
  EXPECT_EQ(std::count(pdf.begin(), pdf.end(), '\f'), 2) << pdf;
  EXPECT_NE(pdf.find("Back text"), std::string::npos) << pdf;
  WriteFile(InHome("label.job"), "LABEL \"" + path + "\", \"TL-203\"\nPRINT 1\nQUIT\n");
  EXPECT_EQ(Kadro("-x label.job"), 1) << output;
  EXPECT_NE(output.find("Objects=Back (side 2)"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(InHome("tl203.prn"))) << "nothing reached the printer";
}

// A label printed on the office printer comes out on its own paper: the page of a PDF print is
// the paper the label was laid out on (US Letter, A5), not the printer's A4, through a job and
// through the print switch.
TEST_F(ShippedExamplesTest, APdfPrintIsOnTheLabelsOwnPaper) {
  StartProgramParts();
  struct Paper {
    const char* file;
    short code;   // the paper's code
    long w, h;    // 0.01 mm
    double ptW, ptH;  // the page pdfinfo reads, in points
  } const papers[] = {{"letter.lbl", 1, 21590, 27940, 612, 792}, {"a5.lbl", 11, 14850, 21000, 420.94, 595.28}};
  {
    kadroDocManager manager(dmMDI, nullptr, {});
    for (const Paper& p : papers) {
      kadroDocument doc(nullptr, &manager);
      doc.SetDocPath(InHome(p.file));
      TLabel& label = *doc.GetLabel();
      label.Printer.SetPrinterByName("PDF");
      label.Binding.ChangePrinter(false, false, true);
      // The paper chosen by its code alone, as a driver's own settings name a standard paper:
      // the width and length stay the A4 they were, and the driver prints on the paper the code
      // names. The label is bound to the settings again.
      DEVMODE& dm = label.Printer.GetDevMode();
      dm.SetPaperSize(p.code);
      label.Binding.ChangePrinter(true, false, true);
      ASSERT_EQ(label.GetSettings().PhysPageSizeX / 100, p.w / 100) << "the page the driver reports";
      TLabelSettings& s = label.GetSettings();
      s.Title = p.file;
      s.LabelSizeX = p.w - 2000, s.LabelSizeY = p.h - 2000;
      s.LabelOffsetX = s.LabelOffsetY = 1000;
      s.UseDefaultPrinter = false;
      s.SetupUnitValues(&label);
      AddText(label, RECT{400, 400, 6000, 1200}, "Name", p.file);
      ASSERT_TRUE(Save(doc)) << p.file;
    }
  }
  // The page size pdfinfo reads, in points (0 x 0 when it reads none).
  auto pageSize = [](const std::string& pdf) {
    std::string info;
    kadro::test::RunCommand("pdfinfo " + ShellQuoted(pdf) + " 2>&1", &info);
    double w = 0, h = 0;
    if (const size_t at = info.find("Page size:"); at != std::string::npos)
      std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h);
    return std::pair{w, h};
  };
  for (const Paper& p : papers) {
    SCOPED_TRACE(p.file);
    const std::string pdf = InHome(std::string(p.file) + ".pdf");
    WriteFile(InHome("paper.job"), "LABEL \"" + InHome(p.file) + "\"\nPORT " + pdf + "\nPRINT 1\nQUIT\n");
    ASSERT_EQ(Kadro("-x paper.job"), 0) << output;
    auto [w, h] = pageSize(pdf);
    EXPECT_NEAR(w, p.ptW, 0.5) << "by the job";
    EXPECT_NEAR(h, p.ptH, 0.5) << "by the job";
    fs::remove(InHome("pdf.pdf"));
    ASSERT_EQ(Kadro("-p " + ShellQuoted(InHome(p.file))), 0) << output;
    std::tie(w, h) = pageSize(InHome("pdf.pdf"));
    EXPECT_NEAR(w, p.ptW, 0.5) << "by the print switch";
    EXPECT_NEAR(h, p.ptH, 0.5) << "by the print switch";
  }
}

// The two-colour label opened for another printer first and then sent by the job to a printer
// the user has just declared: on a printer of two colours its second colour comes back in the
// second ribbon's red, whether the printer in between had one colour (the marks kept) or was an
// office printer (the second colour moved to a back side); on a label printer of one colour
// every object prints, the second colour in its one. Each label is one picture.
TEST_F(ShippedExamplesTest, TheTwoColourLabelKeepsItsColoursWhenAJobSwitchesPrinters) {
  Declare("Parcel", "kadro-tl300r.model", "parcel.prn");
  Declare("Shelf", "kadro-tl203.model", "shelf.prn");
  const std::string source = kadro::platform::ProgramDataDir() + "/examples/two colours.lbl";
  struct Case {
    const char* first;
    const char* then;
    int dpi;
    bool red;
  } const cases[] = {{"TL-203", "Parcel", 300, true}, {"PDF", "Parcel", 300, true}, {"PDF", "Shelf", 203, false}};
  auto port = [&](const Case& c) { return InHome(std::string("via-") + c.first + "-" + c.then + ".prn"); };
  std::string job;
  for (const Case& c : cases) {
    const std::string copy = InHome(std::string("two colours via ") + c.first + " to " + c.then + ".lbl");
    fs::copy_file(source, copy);
    job += "LABEL \"" + copy + "\", \"" + c.first + "\"\nPRINTER \"" + c.then + "\"\nPORT " + port(c) + "\nPRINT 2\n";
  }
  WriteFile(InHome("switch.job"), job + "QUIT\n");
  ASSERT_EQ(Kadro("-x switch.job"), 0) << output;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.then);
    const std::string prn = port(c);
    EXPECT_EQ(PicturesOf(prn), 2);
    const kadro::test::Inks warning = kadro::test::InksIn(PictureOf(prn, 1), RECT{400, 300, 7600, 1300}, c.dpi);
    const kadro::test::Inks edge = kadro::test::InksIn(PictureOf(prn, 1), RECT{100, 100, 7900, 200}, c.dpi);
    if (c.red) {
      EXPECT_GT(warning.red, 200) << "the warning in the second colour";
      EXPECT_EQ(warning.dark, 0);
      EXPECT_GT(edge.red, 50) << "the frame in the second colour";
    } else {
      EXPECT_GT(warning.dark, 100) << "the warning in the printer's one colour";
      EXPECT_GT(edge.dark, 50) << "the frame";
    }
    EXPECT_EQ(kadro::test::InksIn(PictureOf(prn, 1), RECT{400, 1400, 7600, 2600}, c.dpi).red, 0) << "the first colour";
    EXPECT_EQ(BarcodeOn(PictureOf(prn, 2)), "000002");
  }
}

// A print offset that moves the two-colour label's frame past the end of the TL-203's label
// prints the label with the frame cut off at the edge, its objects where the offset puts them.
TEST_F(ShippedExamplesTest, AnOffsetPastTheLabelsEdgeCutsTheObjectsOffThere) {
  Declare("Shelf", "kadro-tl203.model", "shelf.prn");
  const std::string source = kadro::platform::ProgramDataDir() + "/examples/two colours.lbl";
  for (const int offset : {100, 200, 300}) {
    SCOPED_TRACE(offset);
    const std::string copy = InHome("offset " + std::to_string(offset) + ".lbl");
    const std::string prn = InHome("offset-" + std::to_string(offset) + ".prn");
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    WriteFile(InHome("offset.job"), "LABEL \"" + copy + "\", \"Shelf\"\nSETPRINTPARAM PRINTOFFSETY=" +
                                        std::to_string(offset) + "\nPORT " + prn + "\nPRINT 1\nQUIT\n");
    ASSERT_EQ(Kadro("-x offset.job"), 0) << output;
    ASSERT_EQ(PicturesOf(prn), 1);
    const std::string picture = PictureOf(prn, 1);
    const auto down = [offset](RECT r) { return RECT{r.left, r.top + offset, r.right, r.bottom + offset}; };
    EXPECT_GT(kadro::test::InksIn(picture, down(RECT{100, 100, 7900, 200}), 203).dark, 50) << "the frame's top";
    EXPECT_GT(kadro::test::InksIn(picture, down(RECT{400, 1400, 7600, 2000}), 203).dark, 100) << "the care text";
  }
}

namespace {

// The user who shows live values in the design view (View > "Show variable values", kept across
// starts) prints the rich-text example by a job: every printer prints its words, none a blank
// label.
TEST_F(ShippedExamplesTest, TheRichTextPrintsItsWordsWhileTheViewShowsLiveValues) {
  TRegProfile("Production", true, false).SetInt("Variable View Mode", 1);
  const std::string rich = (fs::path(kadro::platform::ProgramDataDir()) / "examples" / "rich text.lbl").string();
  std::string job;
  for (const std::string printer : {"TL-203", "TL-300R", "PDF"})
    job += "LABEL \"" + rich + "\", \"" + printer + "\"\nPORT " + InHome("rich-" + printer) +
           (printer == "PDF" ? ".pdf" : ".prn") + "\nPRINT 1\n";
  WriteFile(InHome("rich.job"), job + "QUIT\n");
  ASSERT_EQ(Kadro("-x rich.job"), 0) << output;
  for (const auto& [printer, dpi] : {std::pair{"TL-203", 203}, std::pair{"TL-300R", 300}}) {
    const kadro::test::Inks inks = kadro::test::InksIn(PictureOf(InHome(std::string("rich-") + printer + ".prn"), 1),
                                                       RECT{400, 400, 7600, 4600}, dpi);
    EXPECT_GT(inks.dark, 500) << printer << " printed the rich text blank";
  }
  EXPECT_NE(PdfText(InHome("rich-PDF.pdf")).find("the valley"), std::string::npos);
}

}  // namespace
