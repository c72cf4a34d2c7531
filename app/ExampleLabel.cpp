#include "printer/TKadroPrinters.h"
#include "app/ExampleLabel.h"

#include <cstring>
#include <memory>

#include "database/TSeekOperator.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TLabelBarServer.h"
#include "services/GlobalServices.h"
#include "services/JobState.h"
#include "services/TISessionProxy.h"
#include "platform/core/Folders.h"
#include "platform/dbengine/SqliteBackend.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "services/TPrintOptions.h"
#include "printrun/TPrintRunner.h"
#include "richobjects/TBarcode.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace {

const char* const kExampleLabelPrinter = "kadro example label printer";
const char* const kExamplePdfPrinter = "kadro example PDF";
const char* const kProductsPrinter = "kadro example products";

// Labels take the program's barcode engine when they are made; before start-up has built it,
// the example builds it (start-up builds it again for itself).
void EnsureBarcodeEngine() {
  if (GlobalBarServer() == nullptr) CreateBarcodeEngine(1, kadro::platform::ProgramDataDir(), false, true);
}

// The formats the counter counts with, when start-up has not read them yet.
void EnsureFormats() {
  if (FindFormatByID(FormatList(), 1) == nullptr) LoadGlobalFormats(kadro::platform::ProgramDataDir());
}

// Declares (for this user) the two printers the example prints to, when they are not there: a
// label printer of our driver and a plain printer, each writing into a file of the folder.
void DeclareExamplePrinters(const std::string& folder) {
  using namespace kadro::platform;
  if (!FindPrinter(kExampleLabelPrinter)) {
    PrinterInfo p;
    p.Name = kExampleLabelPrinter;
    p.Driver = LabelDriverName;
    p.Model = "kadro-tl203.model";
    p.Port = JoinPath(folder, "kadro example.prn");
    AddPrinter(p);
  }
  if (!FindPrinter(kExamplePdfPrinter)) {
    PrinterInfo p;
    p.Name = kExamplePdfPrinter;
    p.Driver = PdfFileDriverName;
    p.Port = JoinPath(folder, "kadro example.pdf");
    AddPrinter(p);
  }
}

// Binds the label to a declared printer: its settings, the driver companion and the printer's
// scale.
bool BindTo(TLabel& label, const std::string& printer) {
  label.Printer = TKadroPrinter(printer);
  if (!label.Printer.IsValid()) return false;
  if (label.Printer.IsKadroDriver())
    label.Printer.GetDevMode().SetPaperLength(static_cast<int16_t>(label.GetSettings().LabelSizeY / 10));
  label.GetVisor().SetPrinter(&label.GetPrinter());
  TKadroPrintDC dc(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
  if (!dc.IsValid()) return false;
  label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dc.Channel(), true);
  InitDeviceScale(label.PrinterScale, dc);
  label.PrinterScale.zoom = 100;
  // The objects lay themselves out again for this printer.
  for (TObject* o : label.GetObjects()) o->RecalcLayout();
  return true;
}

// An 80 mm wide label of the given length (in 1/100 mm) on a page of its size, bound to the
// default printer so that opening it again finds its printer without asking.
void SetUpExamplePage(TLabel& label, const char* title, int32_t length) {
  TLabelSettings& s = label.GetSettings();
  s.Title = title;
  s.LabelSizeX = s.PageSizeX = s.PaperSizeX = 8000;
  s.LabelSizeY = s.PageSizeY = s.PaperSizeY = length;
  s.SetupUnitValues(&label);
  const std::string defaultPrinter = kadro::platform::GetDefaultPrinter();
  if (!defaultPrinter.empty()) BindTo(label, defaultPrinter);
}


// The example's lookups need the database engine before start-up binds it; a session bound here
// is let go again so that start-up binds and initialises its own.
class ExampleSession {
 public:
  ExampleSession() {
    if (SessionProxy) return;
    auto session = std::make_unique<TISessionProxy>();
    if (!session->Bind(TISessionProxy::ProgId)) return;
    SessionProxy = std::move(session);
    owned_ = true;
  }
  ~ExampleSession() {
    if (owned_) SessionProxy.reset();
  }
  ExampleSession(const ExampleSession&) = delete;
  ExampleSession& operator=(const ExampleSession&) = delete;

 private:
  bool owned_ = false;
};

// The product table the series looks its names up in, one row per counter value.
bool MakeExampleDatabase(const std::string& path, std::string* error) {
  std::string script = "CREATE TABLE Products (Code INTEGER PRIMARY KEY, Name VARCHAR(30));";
  const char* const names[] = {"Apples", "Pears", "Plums", "Cherries", "Grapes",
                               "Lemons", "Limes", "Oranges", "Peaches", "Apricots"};
  for (int i = 0; i < 10; ++i)
    script += "INSERT INTO Products VALUES (" + std::to_string(i + 1) + ", '" + names[i] + "');";
  std::string why;
  if (kadro::platform::dbengine::WriteSqliteDatabase(path, script, why)) return true;
  if (error) *error = "cannot make " + path + ": " + why;
  return false;
}

// Opens the saved example, binds it to the printer and prints the series; what came out goes
// into the result: the driver's stream and pictures, or the PDF.
bool PrintSavedExample(kadroDocManager& manager, const std::string& path, const char* printer,
                       int count, ExamplePrintResult* result, std::string* error) {
  kadroDocument doc(nullptr, &manager);
  doc.SetDocPath(path);
  // The label is opened for its printer and bound to it the way a job file's LABEL command with a
  // printer does, so that the example prints what a user's own label prints.
  ForcedPrinter = printer;
  const bool opened = doc.InitDoc() && doc.Open(0);
  ForcedPrinter.clear();
  if (!opened) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  TLabel& label = *doc.GetLabel();
  try {
    label.Binding.ChangePrinter(false, false, true);
  } catch (const TXOwl& e) {
    if (error) *error = std::string("cannot use the printer \"") + printer + "\": " + e.what();
    return false;
  }
  if (label.GetPrinter().GetDevice() != printer || !label.GetPrinter().IsValid()) {
    if (error) *error = std::string("cannot use the printer \"") + printer + "\"";
    return false;
  }
  TPrintOptions options;
  InitPrintOptions(options);
  options.Quantity = count;
  try {
    TPrintRunner::Program().RunPrintJob(label, options, RunPrint, nullptr);
  } catch (const TXOwl& e) {
    if (error) *error = std::string("printing to \"") + printer + "\" failed: " + e.what();
    return false;
  }
  if (label.GetVisor().HasDriverData()) {
    result->Stream = label.GetPrinter().GetPort();
    result->PicturesFrom = result->Stream.substr(0, result->Stream.size() - 4) + "-0001.png";
    result->Labels = options.PrintedCount;
  } else {
    result->Pdf = label.GetPrinter().GetPort();
  }
  return true;
}

}  // namespace

TPromptVar* AddSixDigitCounter(TLabel& label, const char* name, int32_t id, const char* prompt) {
  auto* counter = new TPromptVar(&label);
  counter->ID = id;
  counter->LongName = name;
  counter->InputType = VarPrompted;
  counter->Prompt = prompt;
  counter->DefaultType = 1;
  counter->DefaultValue = TKadroContents("000001");
  counter->SetFormatID(1);
  counter->Length = 6;
  counter->VarIncrement.IncrementType = 1;
  counter->VarIncrement.StepInt = 1;
  counter->Value = TKadroContents("000001");
  label.Vars.Add(counter);
  return counter;
}

std::string MakeExampleLabel(std::string* error) {
  EnsureFormats();
  EnsureBarcodeEngine();
  const std::string folder = kadro::platform::DocumentsDir();
  kadro::platform::EnsureDir(folder);
  const std::string path = kadro::platform::JoinPath(folder, "kadro example.lbl");
  // The example runs before the program's start-up check: the list of usable printers that
  // opening a label binds against is made here. Without any printer a label cannot be laid out
  // on a page, nor printed: say so, and how to declare one.
  if (VerifyPrinters(nullptr, false) < 1) {
    if (error)
      *error = "no printer is installed. Declare one, for example a label printer that writes its jobs into a "
               "file: kadro-printer-setup --name \"Label printer\" --model kadro-tl203.model --port "
               "\"" + kadro::platform::JoinPath(folder, "labels.prn") + "\" --default (or kadro-printer-setup "
               "--if-none), and run kadro -example again";
    return {};
  }
  kadroDocManager manager(dmMDI, nullptr, {});
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    SetUpExamplePage(label, "Example label", 6000);  // 80 mm x 60 mm

    TPromptVar* counter = AddSixDigitCounter(label, "Counter", 10001, "First number?");

    auto frame = std::make_unique<TRectangle>(&label, label.NewObjectId());
    frame->Rect = RECT{200, 200, 7800, 5800};
    frame->Name = "Frame";
    frame->SetupUnits();
    label.AddObject(std::move(frame), false);

    auto text = std::make_unique<TText>(&label, label.NewObjectId());
    text->Rect = RECT{600, 500, 7000, 1300};
    text->Contents = TKadroContents("Hello from kadro");
    text->Name = "Greeting";
    text->SetupUnits();
    label.AddObject(std::move(text), false);

    auto number = std::make_unique<TText>(&label, label.NewObjectId());
    number->Rect = RECT{600, 1400, 4000, 2000};
    number->Name = "Number";
    number->SetupUnits();
    number->LinkVariable(counter, false);
    // Linking takes no value: the text shows the counter's first value in the design view as
    // the print shows it.
    number->SetContents(counter->Value, -1, -1);
    label.AddObject(std::move(number), false);

    label.BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    auto barcode = std::make_unique<TBarcode>(&label, label.NewObjectId(), 600, 2200);
    barcode->Name = "Barcode";
    barcode->SetContents(TKadroContents("000001"), -1, 0);
    barcode->LinkVariable(counter, false);
    label.AddObject(std::move(barcode), false);

    doc.SetDirty(true);
    if (!doc.Commit(true)) {
      if (error) *error = "cannot save " + path;
      return {};
    }
  }
  kadroDocument reopened(nullptr, &manager);
  reopened.SetDocPath(path);
  if (!reopened.InitDoc() || !reopened.Open(0) || reopened.GetLabel()->GetObjects().Size() != 4 ||
      reopened.GetLabel()->Vars.Size() != 1) {
    if (error)
      *error = "cannot open " + path + " again (" + std::to_string(reopened.GetLabel()->GetObjects().Size()) +
               " objects, " + std::to_string(reopened.GetLabel()->Vars.Size()) + " variables)";
    return {};
  }
  return path;
}

bool PrintExampleSeries(const std::string& path, int count, ExamplePrintResult* result, std::string* error) {
  EnsureFormats();
  EnsureBarcodeEngine();
  kadro::platform::InstallPrintDriverFactory();
  const std::string folder = path.substr(0, path.find_last_of('/'));
  DeclareExamplePrinters(folder);
  VerifyPrinters(nullptr, false);
  kadroDocManager manager(dmMDI, nullptr, {});
  for (const char* printer : {kExamplePdfPrinter, kExampleLabelPrinter}) {
    // Each print starts from the label as saved: the same series on both printers.
    if (!PrintSavedExample(manager, path, printer, count, result, error)) return false;
  }
  return true;
}

std::string MakeExampleLookupLabel(const std::string& folder, std::string* error) {
  EnsureFormats();
  EnsureBarcodeEngine();
  kadro::platform::EnsureDir(folder);
  const std::string path = kadro::platform::JoinPath(folder, "kadro products.lbl");
  const std::string dbPath = kadro::platform::JoinPath(folder, "kadro products.db");
  if (!MakeExampleDatabase(dbPath, error)) return {};
  ExampleSession session;
  VerifyPrinters(nullptr, false);
  kadroDocManager manager(dmMDI, nullptr, {});
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    SetUpExamplePage(label, "Products", 3000);  // 80 mm x 30 mm

    TPromptVar* counter = AddSixDigitCounter(label, "Counter", 10001, "First product code?");

    // A database lookup: the product whose code is the counter, read once per label.
    auto lookup = std::make_unique<TSeekOperator>(&label, 1);
    std::strcpy(lookup->Name, "Products");
    lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + dbPath + "\r\nUtf8FieldNames=TRUE");
    lookup->TableName = "Products";
    lookup->Database->GetFields("Products", &lookup->Fields, nullptr, nullptr);
    lookup->nFields = lookup->Fields.GetItemsInContainer();
    TKadroField* nameField = lookup->FindField("Name");
    if (nameField == nullptr) {
      if (error) *error = "cannot read the fields of " + dbPath;
      return {};
    }
    auto* product = new TVar(&label, 10002);
    product->LongName = "Products.Name";
    product->InputType = 7;
    product->Length = 30;
    product->Lifetime = -1;
    label.Vars.Add(product);
    lookup->AddInput(counter);
    lookup->AddOutput(product);
    nameField->bSelected = true;
    nameField->Variable = product;
    nameField->VariableID = product->ID;
    TSeekParam* key = lookup->Parameters.Create("Code");
    key->Variable = counter;
    lookup->bUseFilter = true;
    lookup->SeekType = 0;
    lookup->Lifetime = 1;
    lookup->BuildSQL();
    label.Functions.Add(std::move(lookup));

    auto number = std::make_unique<TText>(&label, label.NewObjectId());
    number->Rect = RECT{600, 600, 3800, 1400};
    number->Name = "Number";
    number->SetupUnits();
    number->LinkVariable(counter, false);
    // Linking takes no value: the text shows the counter's first value in the design view as
    // the print shows it.
    number->SetContents(counter->Value, -1, -1);
    label.AddObject(std::move(number), false);

    auto productText = std::make_unique<TText>(&label, label.NewObjectId());
    productText->Rect = RECT{4200, 600, 7600, 1400};
    productText->Name = "Product";
    productText->SetupUnits();
    productText->LinkVariable(product, false);
    label.AddObject(std::move(productText), false);

    doc.SetDirty(true);
    if (!doc.Commit(true)) {
      if (error) *error = "cannot save " + path;
      return {};
    }
  }
  kadroDocument reopened(nullptr, &manager);
  reopened.SetDocPath(path);
  if (!reopened.InitDoc() || !reopened.Open(0) || reopened.GetLabel()->Functions.Size() != 1 ||
      reopened.GetLabel()->Vars.Size() != 2) {
    if (error) *error = "cannot open " + path + " again";
    return {};
  }
  return path;
}

bool PrintExampleLookupSeries(const std::string& path, int count, ExamplePrintResult* result, std::string* error) {
  EnsureFormats();
  EnsureBarcodeEngine();
  kadro::platform::InstallPrintDriverFactory();
  const std::string folder = path.substr(0, path.find_last_of('/'));
  if (!kadro::platform::FindPrinter(kProductsPrinter)) {
    kadro::platform::PrinterInfo p;
    p.Name = kProductsPrinter;
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = "kadro-tl203.model";
    p.Port = kadro::platform::JoinPath(folder, "kadro products.prn");
    kadro::platform::AddPrinter(p);
  }
  VerifyPrinters(nullptr, false);
  ExampleSession session;
  kadroDocManager manager(dmMDI, nullptr, {});
  return PrintSavedExample(manager, path, kProductsPrinter, count, result, error);
}
