// The printer of a label: a declared printer with the settings (DEVMODE) the label prints with,
// and the state of one print session. The label's driver companion (TSVisor) reads and rewrites
// the DEVMODE in place and tells the printer whether its driver is our label-printer driver.
//
// A session is split into three steps so that several labels can go into one job: BeginSession
// makes the device context, PrintPageBands prints the pages the print-out has (and may be called
// again for more), EndSession ends or aborts the document.
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/Printers.h"
#include "printer/TEpsonWrapper.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

class TKadroPrintDC;
class TPrintout;
class TWindow;
class TDC;
class TPrintAbortWindow;

class TKadroPrinter {
 public:
  TKadroPrinter();
  // Binds to a declared printer with its current settings; IsValid() tells whether it exists.
  explicit TKadroPrinter(const std::string& device);
  // A printer with given settings (a stored label's, or a test's).
  TKadroPrinter(const kadro::platform::PrinterInfo& info, DEVMODE devMode);
  TKadroPrinter(TKadroPrinter&&) noexcept;
  TKadroPrinter& operator=(TKadroPrinter&&) noexcept;
  TKadroPrinter(const TKadroPrinter&) = delete;
  TKadroPrinter& operator=(const TKadroPrinter&) = delete;
  virtual ~TKadroPrinter();

  bool IsValid() const { return valid_; }
  const std::string& GetDevice() const { return info_.Name; }
  const std::string& GetDriver() const { return info_.Driver; }
  const std::string& GetPort() const { return info_.Port; }
  const kadro::platform::PrinterInfo& GetInfo() const { return info_; }
  // The set-up is in error while no printer is selected.
  bool SetupError() const { return !valid_; }

  // The settings the printer object holds; changed in place.
  DEVMODE& GetDevMode() { return devMode_; }
  const DEVMODE& GetDevMode() const { return devMode_; }
  void SetDevMode(DEVMODE devMode) { devMode_ = std::move(devMode); }

  // Selection.
  // Selects a printer of the installed-printer list with the list's DEVMODE; a name that is not
  // listed raises TXOwl with message 1012.
  void SetPrinterByName(const std::string& device);
  // Selects the default label printer of the installed-printer list.
  virtual void SelectDefaultPrinter();
  // Selects the printer by driver, device and port; whether it then has a DEVMODE.
  bool IsPrinterGood(const std::string& driver, const std::string& device, const std::string& port);
  virtual void SetPrinter(const std::string& driver, const std::string& device, const std::string& port);
  // The printer set-up dialog: a framework dialog choosing among the installed printers.
  int ExecPrintSetupDialog(TWindow* parent);
  virtual int ExecPrintDialog(TWindow* parent);
  bool InPrintSetupDialog() const { return printSetupDialog_; }

  // Merges a DEVMODE into the printer's own (see the file's head of the .cpp).
  void ApplyDevMode(const DEVMODE& devMode, bool force);

  // Whether the printer's driver is our label-printer driver with the protocol in use.
  virtual void SetKadroDriver(bool on) { kadroDriver_ = on; }
  virtual bool IsKadroDriver() const { return kadroDriver_; }

  long DeviceCapabilities(int capability) const;

  // The session.
  bool BeginSession(TPrintout& printout, TWindow* parent, bool showAbortWindow);
  bool PrintPageBands();
  bool EndSession();
  // The session stays open but prints nothing until its next PrintPageBands (a session an
  // outside program keeps open between its requests): a stop asked meanwhile is not held back
  // for pages that may never come, it does at once what it does when the program is idle.
  void SessionWaits();
  bool IsPrinting() const { return printout_ != nullptr; }
  // Between two pages of the session: the pages from the next one on are printed with these
  // settings (a label whose length follows its contents, each on paper of its own length).
  bool ResetDC(const DEVMODE& devMode);
  TKadroPrintDC* GetPrintDC() const { return printDC_.get(); }
  int GetPageNumber() const { return pageNumber_; }
  // The device context the user aborted (the abort window's cancel); -1 aborts every session.
  static TDC* UserAbortDC;

  // State of a session and the print runs.
  int GetErrorCode() const { return ErrorCode; }
  void ClearErrorCode() { ErrorCode = 0; }
  virtual void SetAborted() { aborted_ = true; }
  bool IsAborted() const { return aborted_; }
  virtual void SetPageCopies(int count) { pageCopies_ = count; }
  int GetPageCopies() const { return pageCopies_; }
  void SetUnattended(bool flag) { Unattended = flag; }
  std::string TakeErrorText() { return std::exchange(errorText_, std::string()); }
  void SetErrorText(std::string text) { errorText_ = std::move(text); }
  // append: each document goes on the end of the file instead of replacing it.
  virtual void SetOutputFile(const char* path, bool append = false) {
    outputFile_ = path ? std::string(path).substr(0, 259) : std::string();
    outputAppend_ = append && !outputFile_.empty();
  }
  const std::string& GetOutputFile() const { return outputFile_; }
  // Long jobs to a print queue go as jobs of `pages` pages each; 0, or a job into a file, keeps
  // one job.
  void SetSplitJob(int pages) { splitPages_ = pages > 0 ? pages : 0; }
  int GetSplitJob() const { return splitPages_; }
  virtual void ReportError(TWindow* parent, TPrintout* printout);

  // The driver gives paper width and length already turned for the orientation. Once marked it
  // stays marked for the life of the object.
  bool IsPaperTurned() const { return paperTurned_; }
  void MarkPaperTurned(bool flag) { paperTurned_ = paperTurned_ || flag; }
  void NotePaperAxes(bool fromDriver) { MarkPaperTurned(fromDriver); }

  // Settings only the printer's own code uses.
  virtual void SetExtraOption(uint8_t option, int32_t value) { extraOption_ = option, extraValue_ = value; }
  virtual void SetExtraFlagA(uint8_t flag) { extraFlagA_ = flag; }
  virtual uint8_t GetExtraFlagA() const { return extraFlagA_; }
  virtual void SetExtraFlagB(uint8_t flag) { extraFlagB_ = flag; }
  virtual uint8_t GetExtraFlagB() const { return extraFlagB_; }
  virtual uint8_t GetExtraFlagC() const { return extraFlagC_; }
  virtual void SetExtraSettings(int32_t a, int32_t b, int16_t c, uint8_t d, uint8_t e, uint8_t f);

  TEpsonWrapper& Epson() { return epson_; }

  // The last result of the printer object: 1 while a session runs, above 0 fine; bit 0x4000 an
  // error not yet reported; -16385 an error reported already; 4104 the printer is not available.
  int ErrorCode = 0;
  bool Unattended = false;

 private:
  void Select(const kadro::platform::PrinterInfo& info, std::optional<DEVMODE> devMode);
  // Shows the page being printed in the abort window and lets it take the user's Cancel.
  void ServiceAbortWindow();

  kadro::platform::PrinterInfo info_;
  DEVMODE devMode_;
  bool valid_ = false;
  bool kadroDriver_ = false;
  bool aborted_ = false;
  int documentResult_ = 0;
  int pageCopies_ = 1;
  std::string outputFile_;
  bool outputAppend_ = false;
  std::string errorText_;
  std::unique_ptr<TPrintAbortWindow> abortWindow_;

  std::unique_ptr<TKadroPrintDC> printDC_;
  bool banding_ = false;
  bool bandStalled_ = false;  // the driver did not advance its bands: the page failed
  bool bandInfo_ = false;
  RECT band_{};
  unsigned bandFlags_ = 0;
  int pageNumber_ = 0;
  int splitPages_ = 0;
  int pagesInJob_ = 0;
  SIZE pageSize_{};
  TPrintout* printout_ = nullptr;
  TWindow* parent_ = nullptr;
  bool printSetupDialog_ = false;
  bool paperTurned_ = false;
  TEpsonWrapper epson_;

  uint8_t extraOption_ = 0, extraFlagA_ = 0, extraFlagB_ = 0, extraFlagC_ = 0;
  int32_t extraValue_ = 0, extraA_ = 0, extraB_ = 0;
  int16_t extraC_ = 0;
  uint8_t extraD_ = 0, extraE_ = 0, extraF_ = 0;
};

// The paper of the printer's DEVMODE in 0.1 mm: the standard size of paper ids below 41, else
// the DEVMODE's own width and length; turned in landscape unless the driver turned it already.
std::pair<int, int> GetDevModePaperSize(const TKadroPrinter& printer);
// A copy of the printer's DEVMODE (its public part and driver part); nullopt when it has none.
std::optional<DEVMODE> CopyPrinterDevMode(const TKadroPrinter& printer);
// Whether the printer's paper is one of the driver's own (an id above 255), or the driver lists
// such a paper.
bool PaperSizeKnown(const TKadroPrinter& printer);
bool HasNoUpperCase(const std::string& text);
