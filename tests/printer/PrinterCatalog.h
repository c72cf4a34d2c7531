// Printers declared for a test in its fresh home: our label printers of the shipped models, plain
// printers, and label printers whose model has a fault switch on.
#pragma once

#include "services/TDeskTop.h"
#include "platform/core/Folders.h"
#include "platform/print/Printers.h"
#include "tests/support/KadroFixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace kadro::test {

inline platform::PrinterInfo LabelPrinter(const std::string& name, const std::string& model, const std::string& port) {
  platform::PrinterInfo p;
  p.Name = name;
  p.Driver = platform::LabelDriverName;
  p.Model = model;
  p.Port = port;
  return p;
}

inline platform::PrinterInfo PlainPrinter(const std::string& name, const std::string& port) {
  platform::PrinterInfo p;
  p.Name = name;
  p.Driver = "Office Laser";
  p.Port = port;
  return p;
}

// A copy of a shipped model with extra lines (a [Faults] section) written into the folder.
inline std::string FaultyModel(const std::string& folder, const std::string& shipped, const std::string& extra) {
  std::ifstream in(platform::JoinPath(platform::JoinPath(platform::ProgramDataDir(), "printers"), shipped));
  std::stringstream text;
  text << in.rdbuf();
  const std::string path = platform::JoinPath(folder, "faulty-" + shipped);
  std::ofstream(path, std::ios::binary) << text.str() << "\n" << extra << "\n";
  return path;
}

}  // namespace kadro::test
