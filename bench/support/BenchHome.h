// What the benchmarks share: a private home for the run, and a label bound to one of our label
// printers declared in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "label/TLabel.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/TKadroPrintDC.h"

namespace kadro::bench {

// A fresh folder as KADRO_HOME, headless, with no print scheduler: a benchmark never touches the
// user's files or printers.
inline std::string MakeBenchHome() {
  std::string templ = (std::filesystem::temp_directory_path() / "kadro-bench-XXXXXX").string();
  const std::string home = ::mkdtemp(templ.data()) ? templ : std::filesystem::temp_directory_path().string();
  ::setenv("KADRO_HOME", home.c_str(), 1);
  ::setenv("KADRO_BACKEND", "headless", 1);
  ::setenv("CUPS_SERVER", (home + "/no-scheduler.sock").c_str(), 1);
  return home;
}

// Declares a printer of our label driver with the given model and port, binds the label to it
// (driver companion and printer scale) and makes a printer DC on it; answers the DC's driver.
inline kadro::platform::LabelDriver* BindLabelPrinter(TLabel& label, std::unique_ptr<TKadroPrintDC>& dc,
                                                      const std::string& name, const std::string& model,
                                                      const std::string& port) {
  kadro::platform::PrinterInfo p;
  p.Name = name;
  p.Driver = kadro::platform::LabelDriverName;
  p.Model = model;
  p.Port = port;
  kadro::platform::AddPrinter(p);
  label.Printer = TKadroPrinter(p.Name);
  label.GetVisor().SetPrinter(&label.GetPrinter());
  dc = std::make_unique<TKadroPrintDC>(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
  label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dc->Channel(), true);
  InitDeviceScale(label.PrinterScale, *dc);
  label.PrinterScale.zoom = 100;
  auto* channel = dynamic_cast<kadro::platform::ChannelPrintDriver*>(dc->Driver());
  return channel ? dynamic_cast<kadro::platform::LabelDriver*>(channel->Channel()) : nullptr;
}

}  // namespace kadro::bench
