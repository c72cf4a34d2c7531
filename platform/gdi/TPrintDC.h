// Printer device contexts. A printer is reached through a TPrintDriver: the plain printers write
// their pages into a PDF or PostScript stream; the label printer's driver (supplied by the
// printing layer) receives each page as a raster and every escape the program sends it.
#pragma once

#include "platform/gdi/TDC.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPrintDriver {
 public:
  virtual ~TPrintDriver() = default;
  // Resolution, page size and offsets, colours of the printer.
  virtual TDeviceCaps Caps() const = 0;
  // Vector drivers answer the surface the pages are drawn on (one page at a time, finished by
  // cairo_show_page at EndPage); raster drivers answer none and receive the page bitmap instead.
  virtual cairo_surface_t* Surface() { return nullptr; }
  // append: the document goes on the end of the output file (DI_APPENDOUTPUT).
  virtual int StartDoc(const std::string& docName, const std::string& output, bool append) {
    (void)docName, (void)output, (void)append;
    return 1;
  }
  virtual int StartPage() { return 1; }
  // page: the drawn page of a raster driver, null for a vector driver.
  virtual int EndPage(const TBitmap* page) { (void)page; return 1; }
  virtual int EndDoc() { return 1; }
  virtual int AbortDoc() { return 1; }
  // The escape channel: function code, input bytes, room for the reply. Answers as ExtEscape
  // does: above 0 done, 0 not supported, below 0 failed.
  virtual int ExtEscape(int escape, const uint8_t* in, int inSize, uint8_t* out, int outSize) {
    (void)escape, (void)in, (void)inSize, (void)out, (void)outSize;
    return 0;
  }
  virtual std::vector<TDeviceFont> DeviceFonts() const { return {}; }
  // New settings between two pages of a document (ResetDC): the pages from the next one on take
  // the settings' paper. False when the driver keeps its pages as they are.
  virtual bool Reset(const std::vector<uint8_t>& devMode) {
    (void)devMode;
    return false;
  }
  // The pages from the next one on have this size (a driver that draws pages it was given).
  virtual bool ResizePages(const TDeviceCaps& caps) {
    (void)caps;
    return false;
  }
};

// Makes the driver for a named printer (driver name, device name, output port, DEVMODE bytes);
// answers none when it does not know the printer. The printing layer installs one.
using TPrintDriverFactory = std::function<std::unique_ptr<TPrintDriver>(
    const std::string& driver, const std::string& device, const std::string& output, const std::vector<uint8_t>& devMode)>;
void SetPrintDriverFactory(TPrintDriverFactory factory);

// A plain printer that writes its pages as PDF or PostScript: into a file, or into a byte
// buffer that the caller keeps alive.
enum class TPageFormat { Pdf, PostScript };
std::unique_ptr<TPrintDriver> MakePageFileDriver(TPageFormat format, const std::string& path, const TDeviceCaps& caps);
std::unique_ptr<TPrintDriver> MakePageBufferDriver(TPageFormat format, std::string* buffer, const TDeviceCaps& caps);

class TPrintDC : public TDC {
 public:
  // The printer by name, through the installed factory. Without a factory, or when it does not
  // know the printer, the device context is not valid (IsValid false; every call fails).
  TPrintDC(const std::string& driver, const std::string& device, const std::string& output,
           const std::vector<uint8_t>& devMode = {});
  explicit TPrintDC(std::unique_ptr<TPrintDriver> driver);
  ~TPrintDC() override;

  bool IsValid() const { return driver_ != nullptr; }
  TPrintDriver* Driver() const { return driver_.get(); }
  int StartDoc(const DOCINFO& info) override;
  int EndDoc() override;
  int AbortDoc() override;
  int StartPage() override;
  int EndPage() override;
  int Escape(int escape, int inSize, const void* in, void* out) override;
  int ExtEscape(int escape, int inSize, const void* in, int outSize, void* out) override;
  TBitmap* Raster() const override { return page_.get(); }
  // New settings between pages, as a program changes the paper for the next label: the next
  // page and the device's capabilities follow them. False inside a page, or when the driver
  // cannot change its pages.
  bool ResetDC(const std::vector<uint8_t>& devMode);

  // PDF pages keep what recurs on every label as one shared drawing (see TDC::BeginStamp).
  bool CanStamp() const override;
  bool BeginStamp() override;
  std::shared_ptr<const TDrawingStamp> EndStamp() override;
  bool PlaceStamp(const TDrawingStamp& stamp, int dx, int dy) override;
  // Off, every label is drawn in full: for comparing the two. On by default, for every PDF
  // printer of the process.
  static void SetStamping(bool on);

 protected:
  std::vector<TDeviceFont> DeviceFonts() const override;
  cairo_t* Cairo() override;

 private:
  std::unique_ptr<TPrintDriver> driver_;
  std::unique_ptr<TBitmap> page_;
  // The last page's bitmap, kept for the next page, and whether it is still all white.
  std::unique_ptr<TBitmap> spare_;
  bool spareWhite_ = false;
  uint64_t whiteGeneration_ = 0;  // page_'s generation when it was white
  bool pageCairo_ = false;        // a cairo context was made for page_
  cairo_t* vectorCr_ = nullptr;
  cairo_t* stampCr_ = nullptr;  // a stamp is being drawn
  unsigned stampBlends_ = 0;
  bool inDoc_ = false;
  bool inPage_ = false;
  uint64_t pageSerial_ = 0;  // tells a page's stamp placements from an earlier page's
};
