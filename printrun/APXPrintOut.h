// The print-out of one label for one print run. The printer's print loop drives it page by page;
// its production (TProduction) plans what each position of a page holds, and the print-out walks
// the positions and renders them: as private records to our label-printer driver, or painted on
// the printer's device context for any other printer.
#pragma once

#include "platform/framework/TPrintout.h"
#include "platform/print/DevMode.h"
#include "printrun/TProduction.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PrinterEscapeChannel;
class TKadroPrinter;
class TLabel;
class TObject;
class TWindow;
struct TPrintOptions;

// The one way a run is stopped: the printer's error state becomes -16385 (an error already told)
// and its abort operation runs.
void CancelPrintRun(TKadroPrinter* printer);

class APXPrintOut : public TPrintout {
 public:
  APXPrintOut(TKadroPrinter* printer, std::string title, TWindow* window, TLabel* label, int runMode,
              TPrintOptions* options);
  ~APXPrintOut() override;

  void SetBanding(bool on) { banding_ = on; }
  bool WantBanding() const override { return banding_; }
  void SetJobRecord(DEVMODE* devMode) { DevMode = devMode; }

  void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo);
  void BeginPrinting() override;
  bool HasPage(int page) override;
  void PrintPage(int page, const RECT& rect, unsigned flags) override;
  void EndPrinting() override;
  virtual void BeginRender(RECT& rect);
  virtual void EndRender();

  // Where the progress of a long run is shown besides the run log (the design window's status
  // bar); none: the log and a watching terminal only.
  std::function<void(const std::string&)> ShowProgress;
  // Several sets of the labels in one job: called when a set's labels are out; it readies the
  // options for the next set and answers true, or false when that was the last set. The next
  // set begins on the job's next page, numbered from its own first page.
  std::function<bool()> NextLabelSet;

  void AddPrintObjects();
  void RemovePrintObjects();

  TWindow* Window = nullptr;
  TKadroPrinter* Printer = nullptr;
  TPrintOptions* Options = nullptr;
  TLabel* Label = nullptr;
  TPrintParamRecord ParamRecord;
  DEVMODE* DevMode = nullptr;
  TProduction Production;
  std::vector<std::unique_ptr<TObject>> PrintObjects;
  int CopiesPerPage = 1;
  bool BatchStarted = false;
  int PagesPrinted = 0;

 private:
  int Sides() const;
  void SetPageSide(int page, int sides);
  bool SeparatorOption() const;
  POINT LabelOrigin(int outer, int inner, int band) const;
  bool FitPaperToLabel();
  PrinterEscapeChannel* Channel() const;
  // The driver path of one page; false when the run was cancelled.
  bool PrintDriverPage(int page, int band);
  void PrintGdiPage(int page, int band);
  // Walks the positions of the page; for the driver the kind list of the dialogue.
  bool RenderPositions(const std::vector<uint8_t>* kinds, int count);
  void SendVariableRecords(const std::vector<uint8_t>& kinds, int count, bool& failed);
  // In an export, a value shown on the label that the program computes from the printer's clock
  // and the printer does not compose itself: the message id that refuses the export, else 0.
  int CheckStoredValues();
  void SendPrinterKeptRecords(bool& failed);
  void AppendTimeLine(const char* what) const;
  void ReportProgress(bool last);
  // The run of the next label set, when there is one: its production begins as the job's did and
  // its pages count from the job's page. False when no set follows.
  bool BeginNextLabelSet(int page);
  // Whether the set under way has no page left to print at this page.
  bool SetHasPage(int page);

  bool banding_ = false;
  // The job's pages before the label set under way.
  int pageBase_ = 0;
  std::chrono::steady_clock::time_point lastProgress_{};
  std::chrono::steady_clock::time_point started_{};
};
