// The abort window of a print session: while a job prints it names the job, the printer and
// the page being printed, and its Cancel button stops the job after the page it is on. The
// session services it between pages, when the printer has taken a page.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "printer/PrinterDialogHooks.h"

#include <string>

class TDC;

class TPrinterAbortDlg : public TDialog, public TPrintAbortWindow {
  DECLARE_RESPONSE_TABLE(TPrinterAbortDlg);

 public:
  static constexpr unsigned ResId = 1120;
  static constexpr int IdTitle = 101, IdDevice = 102, IdPort = 103, IdPage = 104;

  // dc: the session's printer device context, the one a Cancel aborts.
  TPrinterAbortDlg(TWindow* parent, const std::string& title, const std::string& device, const std::string& port,
                   TDC* dc);
  ~TPrinterAbortDlg() override;

  // The page item: the text of message 1124 with the page number.
  void SetPage(int page) override;
  bool IsShown() const override { return IsWindow(); }
  const TWindow* Window() const override { return this; }
  std::string GetPageText() const { return page_->GetText(); }
  bool Cancelled() const { return cancelled_; }

  // The abort window on the screen, or none.
  static TPrinterAbortDlg* Current();

 protected:
  void SetupWindow() override;

 private:
  void CmCancelJob();

  TStatic* title_;
  TStatic* device_;
  TStatic* port_;
  TStatic* page_;
  std::string titleText_, deviceText_, portText_;
  TDC* dc_;
  bool cancelled_ = false;
};
