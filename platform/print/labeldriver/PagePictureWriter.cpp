#include "platform/print/labeldriver/PagePictureWriter.h"

#include "platform/core/ConfinedFiles.h"

#include "platform/imaging/ImageLibrary.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace kadro::platform {

PagePictureWriter::PagePictureWriter(unsigned threads) {
  threads_ = threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

PagePictureWriter::~PagePictureWriter() {
  Discard();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool PagePictureWriter::WriteOne(const TDib& picture, const std::string& path) {
  std::vector<uint8_t> png;
  try {
    png = imaging::EncodePng(picture, imaging::PngSpeed::Fast);
  } catch (const std::bad_alloc&) {
    return false;  // no memory for this picture: it is left out, the job goes on
  }
  if (png.empty()) return false;
  // Where a job may write, with no link followed; half a picture (a full disk) is no picture.
  return WriteOutputFile(path, png.data(), png.size());
}

void PagePictureWriter::Write(TDib picture, std::string path) {
  Queue(Task{0, std::move(picture), nullptr, std::move(path)});
}

void PagePictureWriter::Write(std::function<TDib()> make, std::string path) {
  Queue(Task{0, std::nullopt, std::move(make), std::move(path)});
}

namespace {
// A picture a worker makes that fails for want of memory is left out like one that cannot be
// written; the job goes on.
bool MakeAndWrite(const std::function<TDib()>& make, std::optional<TDib>& picture, const std::string& path) {
  if (make) {
    try {
      picture = make();
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const bool ok = picture && PagePictureWriter::WriteOne(*picture, path);
  picture.reset();
  return ok;
}
}  // namespace

void PagePictureWriter::Queue(Task task) {
  if (threads_ == 1) {
    const bool ok = MakeAndWrite(task.Make, task.Picture, task.Path);
    paths_.push_back(std::move(task.Path));
    written_.push_back(ok);
    return;
  }
  std::unique_lock lock(mutex_);
  if (workers_.empty())
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
  // Two pages a worker keep every worker busy; more would only hold memory.
  progress_.wait(lock, [this] { return waiting_.size() < 2 * size_t(threads_); });
  task.Index = paths_.size();
  paths_.push_back(task.Path);
  written_.push_back(0);
  waiting_.push_back(std::move(task));
  lock.unlock();
  wake_.notify_one();
}

void PagePictureWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Task task = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    lock.unlock();
    progress_.notify_all();
    const bool ok = MakeAndWrite(task.Make, task.Picture, task.Path);
    task.Make = nullptr;  // what the page held goes before the next is taken
    lock.lock();
    written_[task.Index] = ok;
    --running_;
    progress_.notify_all();
  }
}

std::vector<std::string> PagePictureWriter::Finish() {
  std::unique_lock lock(mutex_);
  progress_.wait(lock, [this] { return waiting_.empty() && running_ == 0; });
  std::vector<std::string> done;
  done.reserve(paths_.size());
  for (size_t i = 0; i < paths_.size(); ++i)
    if (written_[i]) done.push_back(std::move(paths_[i]));
  paths_.clear();
  written_.clear();
  return done;
}

void PagePictureWriter::Discard() {
  std::unique_lock lock(mutex_);
  waiting_.clear();
  progress_.wait(lock, [this] { return running_ == 0; });
  paths_.clear();
  written_.clear();
}

}  // namespace kadro::platform
