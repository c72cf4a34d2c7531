/*
 * Shows the progress of a print job and passes a Cancel on to the printing code. The constructor
 * keeps the texts, SetupWindow puts them into the controls after the base class has set up the
 * dialog, and SetPage rewrites the page line. Cancel stops nothing by itself: it sets a flag and
 * leaves the device context in TKadroPrinter::UserAbortDC.
 */
#include "designwin/TPrinterAbortDlg.h"

#include "printer/TKadroPrinter.h"
#include "services/StringResources.h"


namespace {

constexpr unsigned kPageText = 1124;
TPrinterAbortDlg* ShownAbortWindow = nullptr;

}  // namespace

DEFINE_RESPONSE_TABLE1(TPrinterAbortDlg, TDialog)
  EV_COMMAND(IDCANCEL, CmCancelJob),
END_RESPONSE_TABLE;

TPrinterAbortDlg::TPrinterAbortDlg(TWindow* parent, const std::string& title, const std::string& device,
                                   const std::string& port, TDC* dc)
    : TDialog(parent, ResId),
      title_(new TStatic(this, IdTitle)),
      device_(new TStatic(this, IdDevice)),
      port_(new TStatic(this, IdPort)),
      page_(new TStatic(this, IdPage)),
      titleText_(title),
      deviceText_(device),
      portText_(port),
      dc_(dc) {
  ShownAbortWindow = this;
}

TPrinterAbortDlg::~TPrinterAbortDlg() {
  // Only the registered window clears the pointer, so an older window that goes away does not drop
  // a newer one.
  if (ShownAbortWindow == this) ShownAbortWindow = nullptr;
}

TPrinterAbortDlg* TPrinterAbortDlg::Current() { return ShownAbortWindow; }

void TPrinterAbortDlg::SetupWindow() {
  TDialog::SetupWindow();
  title_->SetText(titleText_);
  device_->SetText(deviceText_);
  port_->SetText(portText_);
}

void TPrinterAbortDlg::SetPage(int page) {
  std::string text = LoadResString(kPageText);
  const size_t at = text.find("%d");
  // With page 3, "Page %d" becomes "Page 3"; a text without %d gets the number after a space, an
  // empty one just the number.
  if (at == std::string::npos) text += (text.empty() ? "" : " ") + std::to_string(page);
  else text.replace(at, 2, std::to_string(page));
  page_->SetText(text);
}

// The job stops when the session next looks, after the page it is on; the window stays until
// the session ends.
void TPrinterAbortDlg::CmCancelJob() {
  cancelled_ = true;
  TKadroPrinter::UserAbortDC = dc_;
  if (TWindow* button = ChildWithId(IDCANCEL)) button->EnableWindow(false);
}
