/*
 * Routes every layout operation through IsEpsonPrinter, whose constant false becomes the answer,
 * so the sizes and DEVMODE passed in are neither read nor written.
 */
#include "printer/TEpsonWrapper.h"

#include "platform/framework/TXOwl.h"

TEpsonLibrary& TEpsonLibrary::Instance() {
  static TEpsonLibrary library;
  return library;
}

void TEpsonLibrary::Load(const std::string&) { throw TXOwl("Cannot load E_BEPSET32.DLL"); }

// Remembers the name asked about last even though the answer is no, so each layout operation
// changes printer_ as well.
bool TEpsonWrapper::IsEpsonPrinter(const std::string& printerName) {
  printer_ = printerName;
  return false;
}

bool TEpsonWrapper::EpsonIsLayoutSelected(const std::string& printerName, int) { return IsEpsonPrinter(printerName); }
bool TEpsonWrapper::EpsonIsCustomLayoutId(const std::string& printerName, int) { return IsEpsonPrinter(printerName); }
void TEpsonWrapper::EpsonSetLayoutSize(const std::string& printerName, int, int) { IsEpsonPrinter(printerName); }
void TEpsonWrapper::EpsonAdjustPaperSize(const std::string& printerName, DEVMODE&) { IsEpsonPrinter(printerName); }
void TEpsonWrapper::EpsonGetPaperFromLayout(const std::string& printerName, DEVMODE&) { IsEpsonPrinter(printerName); }
// The check is false, so the answer is -1; devMode is not looked at and may be null.
int TEpsonWrapper::EpsonGetOrientation(const std::string& printerName, const DEVMODE*) {
  return IsEpsonPrinter(printerName) ? 1 : -1;
}
// The references keep whatever the caller put in them, so the result must be tested before they
// are used as a size.
bool TEpsonWrapper::EpsonGetLayoutSize(const std::string& printerName, int&, int&) { return IsEpsonPrinter(printerName); }
bool TEpsonWrapper::EpsonGetLayoutArea(const std::string& printerName, int&, int&) { return IsEpsonPrinter(printerName); }

// Load throws, so control does not return normally from here.
void TEpsonWrapper::CreateDC(const DEVMODE&, const std::string& printerName) {
  TEpsonLibrary::Instance().Load(printerName);
}

void TEpsonWrapper::RegisterLayout(const std::string& printerName) { IsEpsonPrinter(printerName); }

std::string DefaultEpsonLayoutName() { return "Zarezur Ida custom layout"; }
