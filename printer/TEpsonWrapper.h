// Custom paper of printers whose maker keeps paper sizes as named layouts in its own driver
// support library. No such library exists on this system: loading it fails with the class
// library's exception, and every layout operation answers that the printer is not such a printer,
// so a label keeps its paper from its DEVMODE and the binding goes on.
#pragma once

#include "platform/print/DevMode.h"

#include <string>

struct TCXPrinterInfo;

class TEpsonLibrary {
 public:
  static TEpsonLibrary& Instance();
  virtual ~TEpsonLibrary() = default;
  // Raises TXOwl: the maker's library is not installed.
  void Load(const std::string& printerName);
  bool IsLoaded() const { return false; }
};

class TEpsonWrapper {
 public:
  virtual ~TEpsonWrapper() = default;

  // Whether the printer is served by the maker's library (never here).
  bool IsEpsonPrinter(const std::string& printerName);
  bool IsOpen() const { return false; }
  void Close() {}

  // The layout operations: each changes nothing and answers "not such a printer".
  bool EpsonIsLayoutSelected(const std::string& printerName, int paperId);
  bool EpsonIsCustomLayoutId(const std::string& printerName, int paperId);
  void EpsonSetLayoutSize(const std::string& printerName, int width, int length);
  void EpsonAdjustPaperSize(const std::string& printerName, DEVMODE& devMode);
  void EpsonGetPaperFromLayout(const std::string& printerName, DEVMODE& devMode);
  int EpsonGetOrientation(const std::string& printerName, const DEVMODE* devMode);
  bool EpsonGetLayoutSize(const std::string& printerName, int& width, int& length);
  bool EpsonGetLayoutArea(const std::string& printerName, int& width, int& length);
  // The library's device context; raises TXOwl, as the library cannot be loaded.
  void CreateDC(const DEVMODE& devMode, const std::string& printerName);
  void DeleteDC() {}
  void RegisterLayout(const std::string& printerName);

 private:
  std::string printer_;
};

// The program's custom layout name: the preference "EpsonCustomLayoutName", else the default.
std::string DefaultEpsonLayoutName();
