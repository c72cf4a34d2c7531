// A label with a counter, a text and a Code 128 showing the counter, and a frame, bound to one
// of our label printers (whose port is a file of the test's home) or to a plain printer that
// writes PDF; printed through the print runner as the program does.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/Folders.h"
#include "platform/framework/TDocManager.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "services/TPrintOptions.h"
#include "printrun/TPrintRunner.h"
#include "richobjects/TBarcode.h"
#include "tests/objects/PrinterBench.h"
#include "tests/support/BarcodeReaders.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

class PrintRunTest : public PrinterBench {
 protected:
  void SetUp() override {
    PrinterBench::SetUp();
    kadro::platform::InstallPrintDriverFactory();
    ClearFormatList();
    ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    document.SetDocPath(InHome("series.lbl"));
  }
  void TearDown() override {
    label->Document = nullptr;
    PrinterBench::TearDown();
    ClearFormatList();
  }

  // The label: 50 x 30 mm, sheets of across x down, printed on our label printer.
  void MakeLabel(const std::string& model = "kadro-tl203.model", int across = 1, int down = 1, bool plain = false) {
    TLabelSettings& s = label->GetSettings();
    s.LabelSizeX = 5000;
    s.LabelSizeY = 3000;
    s.WebX = across;
    s.WebY = down;
    s.PaperSizeX = s.PageSizeX = 5000 * across;
    s.PaperSizeY = s.PageSizeY = 3000 * down;
    if (plain) {
      MakePlainLabel();
    } else {
      Bind(model);
      label->GetPrinter().GetDevMode().WriteU16(DevModeOffset::PaperLength, static_cast<uint16_t>(30 * down * 10));
    }
    counter = new TVar(label.get(), 1);
    counter->LongName = "Counter";
    counter->SetFormatID(1);
    counter->Length = 6;
    counter->Value = TKadroContents(std::string("000001"));
    counter->VarIncrement.IncrementType = 1;
    counter->VarIncrement.StepInt = 1;
    label->Vars.Add(counter);

    frame = Place(new TRectangle(label.get(), label->NewObjectId()));
    frame->Rect = RECT{100, 100, 4900, 2900};
    frame->SetupUnits();
    greeting = Place(new TText(label.get(), label->NewObjectId()));
    greeting->Rect = RECT{400, 2000, 4600, 2700};
    greeting->Contents = TKadroContents(std::string("Hello"));
    greeting->SetupUnits();
    text = Place(new TText(label.get(), label->NewObjectId()));
    text->Rect = RECT{400, 300, 4600, 900};
    text->SetupUnits();
    ASSERT_TRUE(text->LinkVariable(counter, false));
    label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
    barcode = Place(new TBarcode(label.get(), label->NewObjectId(), 400, 1100));
    ASSERT_TRUE(barcode->SetContents(TKadroContents(std::string("000001")), -1, 0));
    ASSERT_TRUE(barcode->LinkVariable(counter, false));
  }

  // The same label on a plain printer that writes its pages as PDF into a file.
  void MakePlainLabel() {
    kadro::platform::PrinterInfo p;
    p.Name = "Office";
    p.Driver = "Office Laser";
    p.Port = InHome("office.pdf");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    label->Printer = TKadroPrinter(p.Name);
    ASSERT_TRUE(label->Printer.IsValid());
    label->GetVisor().SetPrinter(&label->GetPrinter());
    dc = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    ASSERT_TRUE(dc->IsValid());
    label->GetVisor().ReadDriverInfo(&label->GetPrinter(), dc->Channel(), true);
    InitDeviceScale(label->PrinterScale, *dc);
    label->PrinterScale.zoom = 100;
  }
  // A copy of a shipped model with a [Faults] section.
  std::string FaultyModel(const std::string& shipped, const std::string& faults) {
    std::ifstream in(kadro::platform::LabelPrinterModelPath(shipped));
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string path = InHome("faulty-" + shipped);
    std::ofstream(path) << text << "\n[Faults]\n" << faults << "\n";
    return path;
  }
  // The text pdftotext reads from a PDF ("" when it is not installed).
  static std::string PdfText(const std::string& path) {
    FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r");
    std::string text;
    char buf[256];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) text += buf;
    if (pipe) ::pclose(pipe);
    return text;
  }

  // Prints the series; answers whether the run went through.
  bool Print(int quantity, int copies = 1) {
    InitPrintOptions(options);
    options.Quantity = quantity * copies;
    options.nCopies = copies;
    try {
      TPrintRunner::Program().RunPrintJob(*label, options, RunPrint, nullptr);
    } catch (const TXOwl& e) {
      lastError = static_cast<int>(e.GetErrorCode());
      return false;
    }
    return true;
  }

  std::string Port() const { return label->GetPrinter().GetPort(); }
  std::string Picture(int n) const {
    const std::string port = Port();
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%04d.png", n);
    return port.substr(0, port.size() - 4) + suffix;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What zbar reads on a PNG the driver wrote.
  static std::vector<std::string> ReadPicture(const std::string& path) {
    return kadro::test::ReadPngWithZbar(path).value_or(std::vector<std::string>{});
  }
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  TDocument document;
  TPrintOptions options;
  TVar* counter = nullptr;
  TRectangle* frame = nullptr;
  TText* text = nullptr;
  TText* greeting = nullptr;
  TBarcode* barcode = nullptr;
  int lastError = 0;
};
