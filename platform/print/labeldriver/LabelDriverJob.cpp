// The job our label-printer driver writes: the byte stream of the records on the printer's port,
// and a PNG of every page it drew, so that a user and a test see what the printer would print.
#include "platform/print/labeldriver/LabelDriver.h"

#include "platform/core/ConfinedFiles.h"
#include "platform/core/FileAccess.h"
#include "platform/core/OutputFailure.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/PictureWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace kadro::platform {

namespace {

// A device file (a printer on a port) is written as it comes; a plain file goes under a
// temporary name first.
bool IsDevicePort(const std::string& port) { return port.rfind("/dev/", 0) == 0; }

std::string PictureStem(const std::string& port) {
  const size_t slash = port.find_last_of('/');
  const size_t dot = port.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? port.substr(0, dot) : port;
}

// Each picture worker keeps its page from page to page and job to job, whitened for the next, and
// lets it go once it has had no work for a while.
thread_local LabelPage workerPage;

LabelPage& WorkerPage(int w, int h, bool colour) {
  LabelPage& page = workerPage;
  if (page.Width() == w && page.Height() == h && page.IsColour() == colour) {
    page.Clear();
    return page;
  }
  if (page.Width() == 0) PictureWorkers::OnIdle([] { workerPage = LabelPage(); });
  page = LabelPage(w, h, colour);
  return page;
}

}  // namespace

LabelDriver::~LabelDriver() { AbortJob(); }

bool LabelDriver::BeginJob(const std::string& port, bool append) {
  AbortJob();
  TakeOutputFailure();  // what an earlier job met is no part of this one
  pictures_.clear();
  pictureNumber_ = 0;
  pagesWritten_ = 0;
  wholeBytes_ = 0;
  jobStartBytes_ = 0;
  pageBytes_ = std::move(beforeJob_);
  beforeJob_.clear();
  pageDrawn_ = false;
  jobFailed_ = false;
  // A raw queue of the scheduler ("cups:queue") takes no file of ours.
  if (port.empty() || port.rfind("cups:", 0) == 0) return true;
  jobAppends_ = append && !IsDevicePort(port);
  jobPath_ = port;
  jobTemp_ = IsDevicePort(port) || jobAppends_ ? port : port + ".part";
  pictureStem_ = IsDevicePort(port) || !picturesOn_ ? std::string() : PictureStem(port);
  // Opened where a job may write, with no link followed (see ConfinedFiles.h), and held by this
  // job alone until it ends.
  job_ = TFile(OpenOutputFileAlone(jobTemp_, jobAppends_ ? OutputMode::Append : OutputMode::Replace));
  if (!job_.IsOpen()) {
    NoteOutputFailure(jobTemp_, errno);
    return false;
  }
  if (jobAppends_) {
    const int64_t size = FileSizeOf(job_.Handle());
    jobStartBytes_ = size > 0 ? static_cast<uintmax_t>(size) : 0;
    // The pictures of the pages already in the file stay; this job's follow them.
    while (!pictureStem_.empty()) {
      char number[24];
      std::snprintf(number, sizeof number, "-%04d.png", pictureNumber_ + 1);
      if (!PathExists(pictureStem_ + number)) break;
      ++pictureNumber_;
    }
  }
  return true;
}

void LabelDriver::WriteToJob(std::span<const uint8_t> record) {
  if (!job_.IsOpen()) {
    // A run's store record comes as the run begins, before its document is opened: it leads
    // the job that follows. Other records outside a job (questions to the driver) reach no printer.
    if (record.size() >= 6 && GetI16(record, 2) == 6143)
      beforeJob_.insert(beforeJob_.end(), record.begin(), record.end());
    return;
  }
  pageBytes_.insert(pageBytes_.end(), record.begin(), record.end());
}

bool LabelDriver::EndJobPage() {
  if (!job_.IsOpen()) return !jobFailed_;
  if (jobFailed_) return false;
  if (!pageBytes_.empty()) {
    const bool put = job_.Write(pageBytes_.data(), pageBytes_.size());
    const size_t written = pageBytes_.size();
    pageBytes_.clear();
    if (!put) {
      NoteOutputFailure(jobPath_, errno);
      jobFailed_ = true;
      return false;
    }
    wholeBytes_ += written;
  }
  ++pagesWritten_;
  FinishJobPage();
  return true;
}

bool LabelDriver::TakesRecords() const {
  const auto tail = ReadDriverTail(devMode_);
  return !tail || tail->ModeWord != 0;
}

// Where an announcement record (its six header bytes, then the payload) names its object.
constexpr size_t AnnouncedNumberAt = 6 + 4;

bool LabelDriver::TakeDrawnBands(int width, int height, const uint32_t* dots) {
  if (width < 0 || height < 0 || (width > 0 && height > 0 && !dots)) return false;
  for (const NamedBand& named : std::exchange(namedBands_, {})) {
    if (named.HasData) continue;
    const RECT r = named.Object.Band;
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    if (rw <= 0 || rh <= 0) continue;
    // The band must lie on the page the program drew: a drawing that is not there is lost.
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) return false;
    auto picture = std::make_shared<Picture>();
    picture->Width = rw;
    picture->Height = rh;
    picture->Dots.resize(static_cast<size_t>(rw) * static_cast<size_t>(rh));
    for (int y = 0; y < rh; ++y)
      std::copy_n(dots + static_cast<size_t>(r.top + y) * static_cast<size_t>(width) + static_cast<size_t>(r.left), rw,
                  picture->Dots.begin() + static_cast<ptrdiff_t>(y) * rw);
    Announced a = named.Object;
    a.SecondPlane = false;  // the drawing has its own colours
    DrawPicture(picture, a, r, PutArea(r.left, r.top, rw, rh, r));
    // The printer gets the band as the driver's own picture of the object, announced again so
    // that the picture lands on it and not on the last object the page announced.
    const bool sent = PictureRecords(width, height, dots, r, [&](std::vector<uint8_t>& record) {
      if (GetI16(record, 2) == 6095) PutU16(std::span<uint8_t>(record), AnnouncedNumberAt, named.Object.Number);
      WriteToJob(record);
      return !jobFailed_;
    });
    if (!sent) return false;
  }
  return true;
}

bool LabelDriver::TakeDrawnPage(int width, int height, const uint32_t* dots) {
  if (width < 0 || height < 0 || (width > 0 && height > 0 && !dots)) return false;
  // A page whose objects came as records is the records' page.
  if (pageDrawn_) return true;
  const int w = pageWidth_, h = pageHeight_;
  if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return false;
  int strip = 0;
  return PictureRecords(width, height, dots, RECT{0, 0, w, h}, [&](std::vector<uint8_t>& record) {
    // The strips are objects of their own, numbered down the page.
    if (GetI16(record, 2) == 6095) PutU16(std::span<uint8_t>(record), AnnouncedNumberAt, static_cast<uint16_t>(++strip));
    return Escape(PASSTHROUGH, record) > 0;
  });
}

bool LabelDriver::PictureRecords(int width, int height, const uint32_t* dots, const RECT& area,
                                 const std::function<bool(std::vector<uint8_t>&)>& send) const {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0 || area.left < 0 || area.top < 0 || area.right > 0x7FFF || area.bottom > 0x7FFF) return false;
  const bool mono = !model_.Colour;
  constexpr size_t header = 6, announcement = 18, bitmapHead = 14;
  // Every record fits its length word (which counts the four header bytes after it): the area
  // goes in strips of whole rows.
  constexpr size_t roomForRows = 0xFFFE - 4 - bitmapHead;
  const size_t rowBytes = mono ? static_cast<size_t>((w + 15) / 16) * 2 : static_cast<size_t>(w) * 4;
  if (rowBytes > roomForRows) return false;
  const int stripRows = static_cast<int>(roomForRows / rowBytes);

  for (int top = 0; top < h; top += stripRows) {
    const int rowsHere = std::min(stripRows, h - top);
    // The strip announced as an object, then its picture: raw monochrome rows (a set bit is
    // white) or 32-bit colour rows.
    std::vector<uint8_t> a(header + announcement, 0);
    std::span<uint8_t> as(a);
    PutU16(as, 0, static_cast<uint16_t>(a.size() - 2));
    PutI16(as, 2, 6095);
    PutU16(as, header + 0, static_cast<uint16_t>(announcement));
    PutI16(as, header + 8, static_cast<int16_t>(area.left));
    PutI16(as, header + 10, static_cast<int16_t>(area.top + top));
    PutI16(as, header + 12, static_cast<int16_t>(area.right));
    PutI16(as, header + 14, static_cast<int16_t>(area.top + top + rowsHere));
    if (!send(a)) return false;

    const size_t dataBytes = rowBytes * static_cast<size_t>(rowsHere);
    std::vector<uint8_t> b(header + bitmapHead + dataBytes, mono ? 0xFF : 0);
    std::span<uint8_t> bs(b);
    PutU16(bs, 0, static_cast<uint16_t>(b.size() - 2));
    PutI16(bs, 2, 6116);
    PutU16(bs, header + 0, 15);
    PutU16(bs, header + 2, static_cast<uint16_t>(w));
    PutU16(bs, header + 4, static_cast<uint16_t>(rowsHere));
    PutU16(bs, header + 6, static_cast<uint16_t>(rowBytes));
    PutU16(bs, header + 8, mono ? 0 : 4);
    PutU32(bs, header + 10, static_cast<uint32_t>(dataBytes));
    uint8_t* rows = b.data() + header + bitmapHead;
    for (int r = 0; r < rowsHere; ++r) {
      const int y = area.top + top + r;
      uint8_t* row = rows + static_cast<size_t>(r) * rowBytes;
      for (int i = 0; i < w; ++i) {
        const int x = area.left + i;
        // Dots past the drawing are white.
        const uint32_t dot = y < height && x < width ? dots[static_cast<size_t>(y) * width + x] : 0xFFFFFF;
        if (mono) {
          // The printer's head burns a dot for anything darker than middle grey.
          const unsigned grey = (((dot >> 16) & 0xFF) * 30 + ((dot >> 8) & 0xFF) * 59 + (dot & 0xFF) * 11) / 100;
          if (grey < 128) row[i >> 3] = static_cast<uint8_t>(row[i >> 3] & ~(0x80u >> (i & 7)));
        } else {
          row[4 * i] = static_cast<uint8_t>(dot);
          row[4 * i + 1] = static_cast<uint8_t>(dot >> 8);
          row[4 * i + 2] = static_cast<uint8_t>(dot >> 16);
        }
      }
    }
    if (!send(b)) return false;
  }
  return true;
}

// The page as a picture: one bit a dot (0 black, 1 white) for a monochrome printer, its colours
// for a colour one.
TDib PagePicture(const LabelPage& page) {
  const int w = page.Width(), h = page.Height();
  const bool mono = !page.IsColour();
  TDib dib = mono ? TDib(w, h, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}) : TDib(w, h, 24);
  const int stride = dib.RowBytes();
  uint8_t* bits = dib.Bits();
  if (mono) {
    // The page keeps its rows as the picture does: they are copied as they are.
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    for (int y = 0; y < h; ++y) {
      // Rows of a DIB run from the bottom up.
      uint8_t* row = bits + static_cast<size_t>(h - 1 - y) * stride;
      std::memcpy(row, page.MonoRow(y), rowBytes);
      std::memset(row + rowBytes, 0, static_cast<size_t>(stride) - rowBytes);
    }
    return dib;
  }
  const std::vector<uint32_t> dots = page.Dots();
  for (int y = 0; y < h; ++y) {
    // Rows of a DIB run from the bottom up.
    uint8_t* row = bits + static_cast<size_t>(h - 1 - y) * stride;
    const uint32_t* line = dots.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(line[x]);
      row[3 * x + 1] = static_cast<uint8_t>(line[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(line[x] >> 16);
    }
  }
  return dib;
}

void LabelDriver::FinishJobPage() {
  // A page with nothing drawn on it is still a label the printer feeds: it gets its (blank)
  // pictures like any other, so the pictures count the labels printed.
  pageDrawn_ = false;
  if (!job_.IsOpen() || pictureStem_.empty()) return;
  if (pageWidth_ <= 0 || pageHeight_ <= 0) return;
  // One picture for each time the printer prints the page.
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(pageCopies_));
  for (int copy = 0; copy < pageCopies_; ++copy) {
    char number[24];
    std::snprintf(number, sizeof number, "-%04d.png", ++pictureNumber_);
    paths.push_back(pictureStem_ + number);
  }
  if (!pictureWriter_) pictureWriter_ = std::make_unique<PagePictureWriter>();
  picturesHanded_ += paths.size();
  if (pageCounts_) {
    // The printer counts a value on from print to print of the page: each time is a page of
    // its own, drawn from the page's steps with that time's values.
    for (int time = 0; time < pageCopies_; ++time) {
      Steps made;
      made.reserve(countedPageSteps_.size());
      for (const Step& step : countedPageSteps_) made.push_back(step.ForTime ? step.ForTime(time) : step);
      for (const Step& step : made)
        if (step.Prepare) step.Prepare();
      auto steps = std::make_shared<const Steps>(std::move(made));
      drawnSteps_.push_back(steps);
      pictureWriter_->Write(
          [steps, w = pageWidth_, h = pageHeight_, colour = model_.Colour]() {
            LabelPage& page = WorkerPage(w, h, colour);
            RunSteps(*steps, page);
            return PagePicture(page);
          },
          paths[static_cast<size_t>(time)]);
    }
    return;
  }
  if (!pageFresh_ || handed_) {
    // Part of the page is drawn already (it was looked at, or a long run of records was drawn
    // on the way): the rest is drawn here and the picture handed over as it is.
    pictureWriter_->Write(PagePicture(Page()), std::move(paths));
    return;
  }
  // The page is drawn by a worker on a page of its own, from the steps as they are; they stay
  // here too (handed_), for a look at the page afterwards.
  for (const Step& step : pending_)
    if (step.Prepare) step.Prepare();
  ReleaseDrawnSteps();
  auto steps = std::make_shared<const Steps>(std::move(pending_));
  pending_.clear();
  handed_ = steps;
  drawnSteps_.push_back(steps);
  if (!model_.Colour) {
    // A monochrome page's rows are the picture's rows: they go into the PNG from the worker's
    // page, with no picture of the page in between.
    pictureWriter_->WriteEncoded(
        [steps, w = pageWidth_, h = pageHeight_](std::vector<uint8_t>& png) {
          LabelPage& page = WorkerPage(w, h, false);
          RunSteps(*steps, page);
          thread_local std::vector<const uint8_t*> rows;
          rows.resize(static_cast<size_t>(h));
          for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = page.MonoRow(y);
          imaging::EncodeBiLevelPngFast(rows.data(), w, h, png);
        },
        std::move(paths));
    return;
  }
  pictureWriter_->Write(
      [steps, w = pageWidth_, h = pageHeight_, colour = model_.Colour]() {
        LabelPage& page = WorkerPage(w, h, colour);
        RunSteps(*steps, page);
        return PagePicture(page);
      },
      std::move(paths));
}

void LabelDriver::ReleaseDrawnSteps() {
  std::erase_if(drawnSteps_, [](const std::shared_ptr<const Steps>& steps) {
    if (steps.use_count() != 1) return false;
    // The worker let its share go (a release); what it did with the steps comes before they go.
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
  });
}

void LabelDriver::SetPictureWorkers(unsigned threads) {
  CollectPictures();
  pictureWriter_ = std::make_unique<PagePictureWriter>(threads);
}

void LabelDriver::RemoveEarlierPictures() {
  // The pictures of an earlier job to the same port, numbered past this job's last, would pass
  // for pages of this one (the port holds only this job): they go, up to the first number missing.
  if (pictureStem_.empty()) return;
  for (int n = pictureNumber_ + 1;; ++n) {
    char number[24];
    std::snprintf(number, sizeof number, "-%04d.png", n);
    if (!RemoveOutputFile(pictureStem_ + number)) break;
  }
}

void LabelDriver::CollectPictures() {
  if (!pictureWriter_) return;
  pictures_ = pictureWriter_->Finish();
  ReleaseDrawnSteps();
  // A page whose picture could not be written (a link in the way, a full disk) fails the job:
  // the pictures are what the user checks the print by.
  if (pictures_.size() < picturesHanded_) jobFailed_ = true;
  picturesHanded_ = 0;
}

bool LabelDriver::EndJob() {
  if (!job_.IsOpen()) return !jobFailed_;
  // Records after the last page's end belong to no page: they go with the job's end.
  bool written = !jobFailed_;
  if (written && !pageBytes_.empty()) {
    written = job_.Write(pageBytes_.data(), pageBytes_.size());
    if (!written) NoteOutputFailure(jobPath_, errno);
  }
  pageBytes_.clear();
  CollectPictures();
  if (jobFailed_) written = false;
  if (!written) {
    jobFailed_ = true;
    AbortJob();
    return false;
  }
  // Put in place before the file is closed: the lock goes with the descriptor, and a job that
  // waits for it must find the port's file whole.
  if (jobTemp_ != jobPath_ && !RenameOutputFile(jobTemp_, jobPath_)) {
    NoteOutputFailure(jobPath_, errno);
    RemoveOutputFile(jobTemp_);
    RemoveJobPictures();
    job_.Close();
    return false;
  }
  if (!jobAppends_) RemoveEarlierPictures();
  job_.Close();
  return true;
}

void LabelDriver::AbortJob() {
  if (!job_.IsOpen()) return;
  pageBytes_.clear();
  pageDrawn_ = false;
  // The pictures of the pages that ended are written whole, as those pages are.
  CollectPictures();
  const bool failed = jobFailed_;
  if (jobAppends_) {
    // The file keeps what it held and this job's whole pages.
    if (failed) TruncateFile(job_.Handle(), static_cast<int64_t>(jobStartBytes_ + wholeBytes_));
    job_.Close();
    return;
  }
  if (jobTemp_ == jobPath_) {
    job_.Close();
    return;
  }
  // The pages written whole reached the port; a write that failed (a full disk, a size limit)
  // is cut off at the end of the last whole page, so the port never holds half a page.
  bool kept = pagesWritten_ > 0;
  if (kept && failed) kept = TruncateFile(job_.Handle(), static_cast<int64_t>(wholeBytes_));
  if (!kept || !RenameOutputFile(jobTemp_, jobPath_)) {
    RemoveOutputFile(jobTemp_);
    RemoveJobPictures();
  } else {
    RemoveEarlierPictures();
  }
  job_.Close();
}

void LabelDriver::RemoveJobPictures() {
  // The pictures stand for pages of the port's file: with no file in place, they go too.
  for (const std::string& picture : pictures_) RemoveOutputFile(picture);
  pictures_.clear();
}

}  // namespace kadro::platform
