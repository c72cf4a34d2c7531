#include "platform/gdi/TPrintDC.h"

#include "platform/core/ConfinedFiles.h"
#include "platform/core/FileAccess.h"
#include "platform/core/HeapTuning.h"
#include "platform/core/OutputFailure.h"
#include "platform/gdi/PdfJoin.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A page's size in points: the paper's own where it is known, else its pixels at the resolution.
std::pair<double, double> PagePoints(const TDeviceCaps& caps) {
  return {caps.paperWidthPt > 0 ? caps.paperWidthPt : caps.width * 72.0 / caps.dpiX,
          caps.paperHeightPt > 0 ? caps.paperHeightPt : caps.height * 72.0 / caps.dpiY};
}

TPrintDriverFactory& Factory() {
  static TPrintDriverFactory factory;
  return factory;
}

// Pages through cairo's PDF or PostScript surface, written to a file or a buffer as they come.
class PageStreamDriver : public TPrintDriver {
 public:
  PageStreamDriver(TPageFormat format, std::string path, std::string* buffer, const TDeviceCaps& caps)
      : format_(format), path_(std::move(path)), buffer_(buffer), caps_(caps) {}
  ~PageStreamDriver() override {
    Finish();
    Place();
  }

  TDeviceCaps Caps() const override { return caps_; }
  cairo_surface_t* Surface() override { return surface_; }
  // Cairo takes a new size for the page that has not been drawn on yet.
  bool ResizePages(const TDeviceCaps& caps) override {
    caps_ = caps;
    if (!surface_) return true;
    const auto [w, h] = PagePoints(caps_);
    if (format_ == TPageFormat::Pdf) cairo_pdf_surface_set_size(surface_, w, h);
    else cairo_ps_surface_set_size(surface_, w, h);
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  }

  int StartDoc(const std::string&, const std::string& output, bool append) override {
    Finish();
    Place();
    const std::string path = output.empty() ? path_ : output;
    failed_ = false;
    if (!buffer_) {
      // Written under a temporary name and put in place when the document ends: a document cut
      // off by a full disk never stands as the file. Added to a file, it goes on its end, and
      // a failed one is taken off again. Either way one document at a time writes the file.
      appending_ = append;
      const int fd = kadro::platform::OpenOutputFileAlone(append ? path : path + ".part",
                                                          append ? kadro::platform::OutputMode::Update
                                                                 : kadro::platform::OutputMode::Replace);
      file_ = fd >= 0 ? ::fdopen(fd, "ab") : nullptr;
      if (!file_) {
        kadro::platform::NoteOutputFailure(path, errno);
        if (fd >= 0) ::close(fd);
        return -1;
      }
      target_ = path;
      const int64_t size = kadro::platform::FileSizeOf(fd);
      startBytes_ = append && size > 0 ? size : 0;
      // A PDF added to a PDF must become one document with the pages of both (two documents one
      // after the other show as the last one alone): it is made aside and joined at its end.
      joining_ = format_ == TPageFormat::Pdf && startBytes_ > 0;
      pending_.clear();
    } else {
      buffer_->clear();
    }
    pagesEnded_ = 0;
    const auto [w, h] = PagePoints(caps_);
    surface_ = format_ == TPageFormat::Pdf ? cairo_pdf_surface_create_for_stream(&PageStreamDriver::Write, this, w, h)
                                           : cairo_ps_surface_create_for_stream(&PageStreamDriver::Write, this, w, h);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      failed_ = true;
      Finish();
      Place();
      return -1;
    }
    return 1;
  }
  int EndPage(const TBitmap*) override {
    ++pagesEnded_;
    return 1;
  }
  int EndDoc() override {
    Finish();
    return Place() ? 1 : -1;
  }
  // The pages printed so far stay a whole document; a document broken off before its first page
  // ended is no document (its file would hold one blank page).
  int AbortDoc() override {
    if (pagesEnded_ == 0) failed_ = true;
    Finish();
    Place();
    return 1;
  }

 private:
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<PageStreamDriver*>(closure);
    if (self->buffer_) {
      self->buffer_->append(reinterpret_cast<const char*>(data), length);
    } else if (self->joining_) {
      self->pending_.append(reinterpret_cast<const char*>(data), length);
    } else if (!self->file_ || std::fwrite(data, 1, length, self->file_) != length) {
      if (!self->failed_) kadro::platform::NoteOutputFailure(self->target_, errno);
      self->failed_ = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }
  // The document's last bytes out of cairo and out of the stream's buffer.
  void Finish() {
    if (surface_) {
      cairo_surface_finish(surface_);
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
    if (file_ && std::fflush(file_) != 0) failed_ = true;
  }

  // The finished file takes its name (a failed one is removed, a failed addition taken off the
  // end), and only then is it closed: the next document waits on the file until it is in place.
  bool Place() {
    if (!file_) return !failed_;
    bool ok = !failed_;
    if (appending_) {
      if (ok && joining_) ok = JoinAtEnd();
      if (!ok) kadro::platform::TruncateFile(::fileno(file_), startBytes_);
    } else {
      const std::string part = target_ + ".part";
      if (ok && !kadro::platform::RenameOutputFile(part, target_)) {
        kadro::platform::NoteOutputFailure(target_, errno);
        ok = false;
      }
      if (!ok) kadro::platform::RemoveOutputFile(part);
    }
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    target_.clear();
    joining_ = false;
    pending_.clear();
    return ok;
  }

  // The file, still held by this document alone, rewritten as the joined document; when the
  // file holds no PDF of ours the new document goes on its end as it is. A write that fails
  // leaves the file as it was.
  bool JoinAtEnd() {
    const int fd = ::fileno(file_);
    std::string kept(static_cast<size_t>(startBytes_), '\0');
    if (kadro::platform::ReadFileAt(fd, kept.data(), kept.size(), 0) != static_cast<long>(kept.size())) {
      kadro::platform::NoteOutputFailure(target_, errno);
      return false;
    }
    const std::optional<std::string> joined =
        IsPdfDocument(kept) ? JoinPdfDocuments(kept, pending_) : std::optional<std::string>();
    if (!joined) {
      if (kadro::platform::WriteFileAt(fd, pending_.data(), pending_.size(), startBytes_)) return true;
      kadro::platform::NoteOutputFailure(target_, errno);
      return false;
    }
    // Cut to nothing first: the file may be open for appending, where every write goes on the end.
    if (kadro::platform::TruncateFile(fd, 0) && kadro::platform::WriteFileAt(fd, joined->data(), joined->size(), 0))
      return true;
    kadro::platform::NoteOutputFailure(target_, errno);
    kadro::platform::TruncateFile(fd, 0);
    kadro::platform::WriteFileAt(fd, kept.data(), kept.size(), 0);
    return false;
  }

  TPageFormat format_;
  std::string target_;
  std::string path_;
  std::string* buffer_;
  TDeviceCaps caps_;
  cairo_surface_t* surface_ = nullptr;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool appending_ = false;
  bool joining_ = false;
  std::string pending_;
  int64_t startBytes_ = 0;
  int pagesEnded_ = 0;
};

std::atomic<bool>& Stamping() {
  static std::atomic<bool> on{true};
  return on;
}

TDeviceCaps CapsOf(const TPrintDriver* d) {
  if (!d) return TDeviceCaps::Printer(0, 0, 300, 300);
  return d->Caps();
}

}  // namespace

void SetPrintDriverFactory(TPrintDriverFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TPrintDriver> MakePageFileDriver(TPageFormat format, const std::string& path, const TDeviceCaps& caps) {
  return std::make_unique<PageStreamDriver>(format, path, nullptr, caps);
}

std::unique_ptr<TPrintDriver> MakePageBufferDriver(TPageFormat format, std::string* buffer, const TDeviceCaps& caps) {
  return std::make_unique<PageStreamDriver>(format, std::string(), buffer, caps);
}

static std::unique_ptr<TPrintDriver> FromFactory(const std::string& driver, const std::string& device,
                                                 const std::string& output, const std::vector<uint8_t>& devMode) {
  if (!Factory()) return nullptr;
  return Factory()(driver, device, output, devMode);
}

TPrintDC::TPrintDC(const std::string& driver, const std::string& device, const std::string& output,
                   const std::vector<uint8_t>& devMode)
    : TPrintDC(FromFactory(driver, device, output, devMode)) {}

TPrintDC::TPrintDC(std::unique_ptr<TPrintDriver> driver) : TDC(CapsOf(driver.get())), driver_(std::move(driver)) {}

TPrintDC::~TPrintDC() {
  if (stampCr_) cairo_destroy(stampCr_);
  if (inDoc_ && driver_) driver_->AbortDoc();
  if (vectorCr_) cairo_destroy(vectorCr_);
  DropCairo();
}

cairo_t* TPrintDC::Cairo() {
  if (!driver_ || !inPage_) return nullptr;
  if (page_) {
    pageCairo_ = true;
    return TDC::Cairo();
  }
  if (stampCr_) return stampCr_;
  if (!vectorCr_) {
    cairo_surface_t* s = driver_->Surface();
    if (!s) return nullptr;
    vectorCr_ = cairo_create(s);
    // Drawing is in device pixels; the page surface counts in points. As on any printer, the
    // device's origin is the corner of the printable area, which lies the physical offset into
    // the page: callers place things on the paper by taking that offset off.
    cairo_scale(vectorCr_, 72.0 / Caps().dpiX, 72.0 / Caps().dpiY);
    cairo_translate(vectorCr_, Caps().offsetX, Caps().offsetY);
  }
  return vectorCr_;
}

int TPrintDC::StartDoc(const DOCINFO& info) {
  if (!driver_ || inDoc_) return SP_ERROR;
  kadro::platform::KeepFreedMemoryForPages();
  const int r = driver_->StartDoc(info.lpszDocName ? info.lpszDocName : "", info.lpszOutput ? info.lpszOutput : "",
                                  (info.fwType & DI_APPENDOUTPUT) != 0);
  if (r <= 0) return SP_ERROR;
  inDoc_ = true;
  return r;
}

int TPrintDC::StartPage() {
  if (!driver_ || !inDoc_ || inPage_) return SP_ERROR;
  if (driver_->StartPage() <= 0) return SP_ERROR;
  inPage_ = true;
  static std::atomic<uint64_t> pages{0};
  pageSerial_ = ++pages;
  if (!driver_->Surface()) {
    const TDeviceCaps& c = Caps();
    const int bits = c.Monochrome() ? 1 : 32;
    // The last page's bitmap serves again, whitened only when something was drawn on it: a
    // label printer's pages (its objects go as records) are never drawn on, and a page of a
    // few megabytes made and whitened per label cost a quarter of the print's own time.
    if (spare_ && spare_->Width() == c.width && spare_->Height() == c.height && spare_->BitsPerPixel() == bits) {
      page_ = std::move(spare_);
      if (!spareWhite_) page_->Fill(RGB(255, 255, 255));
    } else {
      spare_.reset();
      page_ = std::make_unique<TBitmap>(c.width, c.height, 1, bits);
      page_->Fill(RGB(255, 255, 255));
    }
    whiteGeneration_ = page_->Generation();
    pageCairo_ = false;
  }
  return 1;
}

int TPrintDC::EndPage() {
  if (!driver_ || !inPage_) return SP_ERROR;
  if (stampCr_) EndStamp();
  inPage_ = false;
  int r;
  if (page_) {
    DropCairo();
    r = driver_->EndPage(page_.get());
    // Drawing through cairo marks the bitmap only afterwards; a context made for it counts too.
    spareWhite_ = !pageCairo_ && page_->Generation() == whiteGeneration_;
    spare_ = std::move(page_);
  } else {
    if (vectorCr_) {
      cairo_show_page(vectorCr_);
      cairo_destroy(vectorCr_);
      vectorCr_ = nullptr;
    } else if (cairo_surface_t* s = driver_->Surface()) {
      cairo_surface_show_page(s);
    }
    r = driver_->EndPage(nullptr);
  }
  return r > 0 ? r : SP_ERROR;
}

int TPrintDC::EndDoc() {
  if (!driver_ || !inDoc_) return SP_ERROR;
  if (inPage_) EndPage();
  if (vectorCr_) cairo_destroy(vectorCr_), vectorCr_ = nullptr;
  inDoc_ = false;
  const int r = driver_->EndDoc();
  return r > 0 ? r : SP_ERROR;
}

int TPrintDC::AbortDoc() {
  if (!driver_ || !inDoc_) return SP_ERROR;
  if (vectorCr_) cairo_destroy(vectorCr_), vectorCr_ = nullptr;
  DropCairo();
  page_.reset();
  inDoc_ = inPage_ = false;
  return driver_->AbortDoc() > 0 ? 1 : SP_ERROR;
}

bool TPrintDC::ResetDC(const std::vector<uint8_t>& devMode) {
  if (!driver_ || inPage_ || !driver_->Reset(devMode)) return false;
  SetCaps(driver_->Caps());
  return true;
}

int TPrintDC::ExtEscape(int escape, int inSize, const void* in, int outSize, void* out) {
  if (!driver_ || inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out)) return -1;
  return driver_->ExtEscape(escape, static_cast<const uint8_t*>(in), inSize, static_cast<uint8_t*>(out), outSize);
}

int TPrintDC::Escape(int escape, int inSize, const void* in, void* out) {
  // The old form has no size for the reply: the escapes that answer one have fixed records.
  int outSize = 0;
  if (out) {
    switch (escape) {
      case NEXTBAND: outSize = int(sizeof(RECT)); break;
      case GETPHYSPAGESIZE:
      case GETPRINTINGOFFSET: outSize = int(sizeof(POINT)); break;
      default: break;
    }
  }
  return ExtEscape(escape, inSize, in, outSize, outSize ? out : nullptr);
}

std::vector<TDeviceFont> TPrintDC::DeviceFonts() const { return driver_ ? driver_->DeviceFonts() : std::vector<TDeviceFont>{}; }

// --- stamps ----------------------------------------------------------------------------------------

// A recording of drawing commands in page points; the PDF writer emits it once as a form and
// refers to it from every page that places it.
class TDrawingStamp {
 public:
  explicit TDrawingStamp(cairo_surface_t* recording) : recording_(recording) {}
  ~TDrawingStamp() {
    for (cairo_surface_t* w : wrappers_) cairo_surface_destroy(w);
    cairo_surface_destroy(recording_);
  }
  TDrawingStamp(const TDrawingStamp&) = delete;
  TDrawingStamp& operator=(const TDrawingStamp&) = delete;

  // What the next placement on the page of the given serial paints. The PDF writer lists a form
  // in the page's resources once for every time it is painted there, and a dictionary that holds
  // a key twice is no valid PDF. So only a page's first placement paints the recording itself;
  // each further one paints a wrapper of its own, a form that paints the recording once. The
  // recording stays one form in the document, the wrappers are a few bytes each, and the n-th
  // wrapper serves the n-th placement of every page.
  cairo_surface_t* NextPlacement(uint64_t pageSerial) const {
    if (pageSerial != pageSerial_) {
      pageSerial_ = pageSerial;
      placed_ = 0;
    }
    const size_t n = placed_++;
    if (n == 0) return recording_;
    while (wrappers_.size() < n) {
      cairo_rectangle_t extents{};
      cairo_recording_surface_get_extents(recording_, &extents);
      cairo_surface_t* wrapper = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
      cairo_t* cr = cairo_create(wrapper);
      cairo_set_source_surface(cr, recording_, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      wrappers_.push_back(wrapper);
    }
    return wrappers_[n - 1];
  }

 private:
  cairo_surface_t* recording_;
  mutable std::vector<cairo_surface_t*> wrappers_;
  mutable uint64_t pageSerial_ = 0;
  mutable size_t placed_ = 0;
};

void TPrintDC::SetStamping(bool on) { Stamping() = on; }

bool TPrintDC::CanStamp() const {
  if (!Stamping() || !driver_ || page_) return false;
  cairo_surface_t* s = driver_->Surface();
  return s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_PDF;
}

bool TPrintDC::BeginStamp() {
  if (stampCr_ || !inPage_ || !CanStamp() || !PlainDevice()) return false;
  // Room around the page: a stamp placed anywhere on it keeps what was drawn off its own corner.
  const double w = Caps().width * 72.0 / Caps().dpiX, h = Caps().height * 72.0 / Caps().dpiY;
  const cairo_rectangle_t extents{-w, -h, 3 * w, 3 * h};
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  stampCr_ = cairo_create(recording);
  cairo_surface_destroy(recording);
  if (cairo_status(stampCr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(stampCr_);
    stampCr_ = nullptr;
    return false;
  }
  cairo_scale(stampCr_, 72.0 / Caps().dpiX, 72.0 / Caps().dpiY);
  stampBlends_ = BlendsSoFar();
  return true;
}

std::shared_ptr<const TDrawingStamp> TPrintDC::EndStamp() {
  if (!stampCr_) return nullptr;
  cairo_surface_t* recording = cairo_surface_reference(cairo_get_target(stampCr_));
  const bool sound = cairo_status(stampCr_) == CAIRO_STATUS_SUCCESS && BlendsSoFar() == stampBlends_;
  cairo_destroy(stampCr_);
  stampCr_ = nullptr;
  if (!sound) {
    cairo_surface_destroy(recording);
    return nullptr;
  }
  return std::make_shared<const TDrawingStamp>(recording);
}

bool TPrintDC::PlaceStamp(const TDrawingStamp& stamp, int dx, int dy) {
  if (stampCr_) return false;
  cairo_t* cr = Cairo();
  if (!cr || page_) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_translate(cr, (dx + Caps().offsetX) * 72.0 / Caps().dpiX, (dy + Caps().offsetY) * 72.0 / Caps().dpiY);
  cairo_set_source_surface(cr, stamp.NextPlacement(pageSerial_), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}
