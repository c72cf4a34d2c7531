// Declares printers of our label-printer driver, and printers that write PDF files: the
// printer-driver installer that the program offers when it finds no printer, and what scripts use
// to set up a printer without asking.
//
//   kadro-printer-setup --list-models
//   kadro-printer-setup --list
//   kadro-printer-setup [--name NAME] [--model MODEL] [--port PORT] [--pictures on|off] [--outline] [--default] [--machine] [--if-none]
//   kadro-printer-setup --pdf [--name NAME] [--port FILE.pdf] [--outline] [--default] [--machine]
//   kadro-printer-setup --remove NAME [--machine]
//
// MODEL is a shipped model file name (see --list-models) or a path; PORT is a file the jobs are
// written to, a device path, or "cups:QUEUE" for a raw queue of the print scheduler. Without
// choices the first shipped model is declared on a file in the user's documents folder.
// --pictures says whether each job also writes a PNG of every page beside a file port (without
// it: on for a file, off for a device). --list shows, per printer, its name, driver, port and, for
// a label printer, "pictures on" or "pictures off".
// --outline declares a printer that follows contours (a cutting plotter, an engraver): texts and
// shapes print as their outlines; --list adds "outline" for such a printer.
// --pdf declares a printer that writes each job as one PDF file at PORT (by default NAME.pdf in
// the documents folder; the name "PDF" when none is given), as an office printer would print it.
// --if-none declares nothing when any printer is installed already. "/RUN PROGRAM" (as the
// program passes it) starts the program once the printer is declared.
#include "platform/core/ChildProcess.h"
#include "platform/core/Folders.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace kp = kadro::platform;

std::vector<std::pair<std::string, std::string>> ShippedModels() {
  std::vector<std::pair<std::string, std::string>> models;
  std::error_code ec;
  const std::string folder = kp::JoinPath(kp::ProgramDataDir(), "printers");
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".model") continue;
    const std::string file = entry.path().filename().string();
    if (auto model = kp::LoadLabelPrinterModel(file, nullptr)) models.emplace_back(file, model->Name);
  }
  std::sort(models.begin(), models.end());
  return models;
}

// A port is a path (a file, or a device) or a scheduler queue; nothing that a shell would read.
bool UsablePort(const std::string& port) {
  if (port.rfind("cups:", 0) == 0) return port.size() > 5 && port.find_first_of("/\\ \t") == std::string::npos;
  return !port.empty() && port.front() == '/' && port.find('\n') == std::string::npos;
}

std::string InDocuments(const std::string& file) {
  kp::EnsureDir(kp::DocumentsDir());
  return kp::JoinPath(kp::DocumentsDir(), file);
}

// Declares the printer under its name and port, for the user or the machine; 0, or the exit code
// of a failure (said on standard error).
int Declare(kp::PrinterInfo printer, const std::string& name, const std::string& port, bool machine, bool makeDefault,
            const std::string& kind) {
  printer.Name = name;
  printer.Port = port;
  printer.PerUser = !machine;
  if (kp::AddPrinter(printer) != ERROR_SUCCESS) {
    std::fprintf(stderr, "kadro-printer-setup: the printer \"%s\" cannot be declared\n", name.c_str());
    return 1;
  }
  if (makeDefault) kp::SetDefaultPrinter(name);
  std::printf("Declared printer \"%s\" (%s) on %s\n", name.c_str(), kind.c_str(), port.c_str());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: kadro-printer-setup [--name NAME] [--model MODEL] [--port PORT] [--pictures on|off] [--outline] "
               "[--default] [--machine] [--if-none]\n"
               "       kadro-printer-setup --pdf [--name NAME] [--port FILE.pdf] [--outline] [--default] [--machine]\n"
               "       kadro-printer-setup --list | --list-models | --remove NAME [--machine]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name, model, port, remove, run, pictures;
  bool makeDefault = false, machine = false, ifNone = false, list = false, listModels = false, pdf = false,
       outline = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--name") { if (!value(name)) return Usage(); }
    else if (a == "--model") { if (!value(model)) return Usage(); }
    else if (a == "--port") { if (!value(port)) return Usage(); }
    else if (a == "--remove") { if (!value(remove)) return Usage(); }
    else if (a == "--pictures") { if (!value(pictures) || (pictures != "on" && pictures != "off")) return Usage(); }
    else if (a == "--default") makeDefault = true;
    else if (a == "--pdf") pdf = true;
    else if (a == "--outline") outline = true;
    else if (a == "--machine") machine = true;
    else if (a == "--if-none") ifNone = true;
    else if (a == "--list") list = true;
    else if (a == "--list-models") listModels = true;
    else if (a == "/RUN") { if (!value(run)) return Usage(); }
    else if (a.rfind("/LANG=", 0) == 0) continue;  // our texts are not translated yet
    else return Usage();
  }

  if (listModels) {
    for (const auto& [file, title] : ShippedModels()) std::printf("%s\t%s\n", file.c_str(), title.c_str());
    return 0;
  }
  if (list) {
    for (const auto& p : kp::EnumPrinters()) {
      std::printf("%s\t%s\t%s", p.Name.c_str(), p.Driver.c_str(), p.Port.c_str());
      if (p.IsLabelPrinter()) std::printf("\tpictures %s", p.WritesPictures() ? "on" : "off");
      if (p.Outline) std::printf("\toutline");
      std::printf("\n");
    }
    return 0;
  }
  if (!remove.empty()) {
    if (kp::DeletePrinter(remove, !machine) != ERROR_SUCCESS) {
      std::fprintf(stderr, "kadro-printer-setup: no printer \"%s\" is declared\n", remove.c_str());
      return 1;
    }
    return 0;
  }
  if (ifNone && !kp::EnumPrinters().empty()) return 0;

  if (pdf) {
    // A model and pictures belong to label printers only.
    if (!model.empty() || !pictures.empty()) return Usage();
    if (name.empty()) name = "PDF";
    if (port.empty()) port = InDocuments(name + ".pdf");
    if (port.front() != '/' || port.find('\n') != std::string::npos) {
      std::fprintf(stderr, "kadro-printer-setup: the PDF file must be an absolute path\n");
      return 2;
    }
    kp::PrinterInfo printer;
    printer.Driver = kp::PdfFileDriverName;
    printer.Outline = outline;
    return Declare(printer, name, port, machine, makeDefault, "PDF");
  }

  if (model.empty()) {
    const auto shipped = ShippedModels();
    if (shipped.empty()) {
      std::fprintf(stderr, "kadro-printer-setup: no printer model is installed\n");
      return 1;
    }
    model = shipped.front().first;
  }
  std::string error;
  const auto loaded = kp::LoadLabelPrinterModel(model, &error);
  if (!loaded) {
    std::fprintf(stderr, "kadro-printer-setup: model %s: %s\n", model.c_str(), error.c_str());
    return 1;
  }
  if (name.empty()) name = loaded->Name;
  if (port.empty()) port = InDocuments(name + ".prn");
  if (!UsablePort(port)) {
    std::fprintf(stderr, "kadro-printer-setup: the port must be an absolute path or cups:QUEUE\n");
    return 2;
  }
  kp::PrinterInfo printer;
  printer.Driver = kp::LabelDriverName;
  printer.Model = model;
  if (!pictures.empty()) printer.Pictures = pictures == "on";
  printer.Outline = outline;
  if (const int failed = Declare(printer, name, port, machine, makeDefault, loaded->Name)) return failed;
  if (!run.empty() && !kp::StartChildProcess(run, {})) {
    std::fprintf(stderr, "kadro-printer-setup: cannot start %s\n", run.c_str());
    return 1;
  }
  return 0;
}
