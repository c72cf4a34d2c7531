// Fuzz target of the label file in each of its forms. The first byte says which: 0 the stream of
// a stock label (read straight from the bytes), 1 a compound label file, 2 a text label file; the
// rest is the file. Every input either opens or is refused with a message: nothing may crash,
// hang or allocate beyond what the bytes can justify. A label that opens is saved, drawn and
// printed once, so that every size and count the reader let through meets the code that uses it.
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/ModalResponder.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "printrun/TPrintRunner.h"
#include "services/PrintRunMode.h"
#include "services/JobState.h"
#include "services/StringResources.h"
#include "tests/fuzz/FuzzTarget.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  kadro::fuzz::FuzzHome();
  static const TResourceModule english("ENG");
  ResModule = &english;
  // Every message is answered with its default button, as nobody is there to read it.
  SetMessageBoxResponder([](const TMessageBoxInfo&) { return IDOK; });
  // A label printer to bind to, as a job file's label does when its own printer is missing.
  kadro::platform::PrinterInfo printer;
  printer.Name = "Fuzz 203";
  printer.Driver = kadro::platform::LabelDriverName;
  printer.Model = "kadro-tl203.model";
  printer.Port = kadro::fuzz::FuzzHome() + "/fuzz.prn";
  printer.Pictures = false;  // the records are the print; a picture a label would only take time
  kadro::platform::AddPrinter(printer);
  kadro::platform::SetDefaultPrinter(printer.Name);
  VerifyPrinters(nullptr, false);
  JobFileRunning = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  if (size < 1) return 0;
  const uint8_t form = data[0] % 3;
  ++data, --size;
  if (form == 0) {
    TLabel label(true);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    label.AttachInStream(&in, 0);
    try {
      label.Read();
    } catch (const TXOwl&) {
    }
    label.AttachInStream(nullptr, 0);
    return 0;
  }
  const std::string path = kadro::fuzz::WriteInput(form == 1 ? "fuzz.lbl" : "fuzz.lbt", data, size);
  static kadroDocManager manager(dmMDI, nullptr, {});
  auto doc = std::make_unique<kadroDocument>(nullptr, &manager);
  doc->SetDocPath(path);
  if (doc->InitDoc() && doc->Open(0)) {
    // What opened must also save: the writer meets every value the reader let through.
    doc->SetDocPath(kadro::fuzz::FuzzHome() + (form == 1 ? "/again.lbl" : "/again.lbt"));
    doc->SetDirty(true);
    doc->Commit(true);
    TLabel* label = doc->GetLabel();
    if (label != nullptr && !label->IsStockLabel()) {
      label->MakePreviewDib(48, 48, true, false);
      try {
        TPrintRunner::Program().PrintWithOptions(1, 0, 1, 1, nullptr, RunPrint, doc.get(), std::string());
      } catch (const TXOwl&) {
        // Refused or failed: said, and nothing more to do.
      }
    }
  }
  return 0;
}
