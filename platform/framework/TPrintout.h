// The print-out of the class framework: what a printer's print loop asks of the thing being
// printed, page by page. The printer sets the page parameters, starts the print-out and document,
// and lets it print each page (or band of a page) on the printer's device context.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

class TDC;

class TPrintout {
 public:
  explicit TPrintout(std::string title) : title_(std::move(title)) {}
  virtual ~TPrintout() = default;

  const std::string& GetTitle() const { return title_; }
  // The print-out wants its pages in bands; and every band printed, even one without graphics.
  virtual bool WantBanding() const { return false; }
  virtual bool WantForceAllBands() const { return false; }

  virtual void SetPrintParams(TDC* dc, SIZE pageSize) {
    dc_ = dc;
    pageSize_ = pageSize;
  }
  virtual void BeginPrinting() {}
  virtual void BeginDocument(int startPage, int endPage, unsigned flags) { (void)startPage, (void)endPage, (void)flags; }
  virtual bool HasPage(int pageNumber) { return pageNumber == 1; }
  // rect (-2, -2, -2, -2) asks the print-out to prepare the page (and set its page count) without
  // drawing; any other rectangle is the band to draw.
  virtual void PrintPage(int page, const RECT& rect, unsigned flags) = 0;
  virtual void EndDocument() {}
  virtual void EndPrinting() {}

  // How many pages the page being printed counts for; 0 ends the print loop.
  int PageCount = 1;

 protected:
  TDC* dc_ = nullptr;
  SIZE pageSize_{};

 private:
  std::string title_;
};
