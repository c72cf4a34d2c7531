#include "platform/print/labeldriver/PagePictureWriter.h"

#include "platform/core/ConfinedFiles.h"

#include "platform/imaging/ImageLibrary.h"
#include "platform/print/labeldriver/PictureWorkers.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace kadro::platform {

PagePictureWriter::PagePictureWriter(unsigned threads) {
  threads_ = threads > 0 ? threads : PictureWorkers::Threads();
}

PagePictureWriter::~PagePictureWriter() { Discard(); }

namespace {
bool WritePng(const std::vector<uint8_t>& png, const std::vector<std::string>& paths) {
  if (png.empty() || paths.empty()) return false;
  // Where a job may write, with no link followed; half a picture (a full disk) is no picture.
  for (const std::string& path : paths)
    if (!WriteOutputFile(path, png.data(), png.size())) return false;
  return true;
}

std::vector<uint8_t> EncodeOrNothing(const TDib& picture) {
  try {
    return imaging::EncodePng(picture, imaging::PngSpeed::Fast);
  } catch (const std::bad_alloc&) {
    return {};  // no memory for this picture: it is left out, the job goes on
  }
}
}  // namespace

bool PagePictureWriter::WriteOne(const TDib& picture, const std::string& path) {
  return WritePng(EncodeOrNothing(picture), {path});
}

void PagePictureWriter::Write(TDib picture, std::vector<std::string> paths) {
  Queue(Task{0, std::move(picture), nullptr, nullptr, std::move(paths), nullptr});
}

void PagePictureWriter::Write(std::function<TDib()> make, std::vector<std::string> paths) {
  Queue(Task{0, std::nullopt, std::move(make), nullptr, std::move(paths), nullptr});
}

void PagePictureWriter::WriteEncoded(Encoder encode, std::vector<std::string> paths) {
  Queue(Task{0, std::nullopt, nullptr, std::move(encode), std::move(paths), nullptr});
}

// A picture a worker makes that fails (for want of memory, say) is left out like one that cannot
// be written; the job goes on, and fails when it ends.
bool PagePictureWriter::MakeAndWrite(Task& task) {
  const TWriteFoldersOfWork handedUnder(task.Folders);
  bool ok = false;
  try {
    if (task.Encode) {
      // A larger file than a label's page (a few hundred kilobytes) does not stay.
      thread_local std::vector<uint8_t> png;
      task.Encode(png);
      ok = WritePng(png, task.Paths);
      if (png.capacity() > (size_t(4) << 20)) std::vector<uint8_t>().swap(png);
    } else {
      if (task.Make) task.Picture = task.Make();
      ok = task.Picture && WritePng(EncodeOrNothing(*task.Picture), task.Paths);
    }
  } catch (...) {
  }
  task.Picture.reset();
  return ok;
}

void PagePictureWriter::Queue(Task task) {
  task.Folders = TWriteConfinement::InForce();
  State& state = *state_;
  if (threads_ == 1) {
    const bool ok = MakeAndWrite(task);
    state.Paths.push_back(std::move(task.Paths));
    state.Written.push_back(ok);
    return;
  }
  std::unique_lock lock(state.Mutex);
  // Two pages a worker keep every worker busy; more would only hold memory.
  state.Progress.wait(lock, [&] { return state.Waiting.size() < 2 * size_t(threads_); });
  task.Index = state.Paths.size();
  state.Paths.push_back(task.Paths);
  state.Written.push_back(0);
  state.Waiting.push_back(std::move(task));
  if (state.Busy == threads_) return;
  ++state.Busy;
  lock.unlock();
  PictureWorkers::Run([s = state_] { Next(s); });
}

void PagePictureWriter::Next(std::shared_ptr<State> state) {
  std::unique_lock lock(state->Mutex);
  if (!state->Waiting.empty()) {
    Task task = std::move(state->Waiting.front());
    state->Waiting.pop_front();
    lock.unlock();
    state->Progress.notify_all();
    const bool ok = MakeAndWrite(task);
    task.Make = nullptr;  // what the page held goes before the next is taken
    task.Encode = nullptr;
    lock.lock();
    state->Written[task.Index] = ok;
  }
  // The worker goes back to the pool between pages, so that other jobs' pages get their turn.
  const bool more = !state->Waiting.empty();
  if (!more) --state->Busy;
  lock.unlock();
  state->Progress.notify_all();
  if (more) PictureWorkers::Run([state] { Next(state); });
}

std::vector<std::string> PagePictureWriter::Finish() {
  State& state = *state_;
  std::unique_lock lock(state.Mutex);
  state.Progress.wait(lock, [&] { return state.Waiting.empty() && state.Busy == 0; });
  std::vector<std::string> done;
  done.reserve(state.Paths.size());
  for (size_t i = 0; i < state.Paths.size(); ++i)
    if (state.Written[i])
      for (std::string& path : state.Paths[i]) done.push_back(std::move(path));
  state.Paths.clear();
  state.Written.clear();
  return done;
}

void PagePictureWriter::Discard() {
  State& state = *state_;
  std::unique_lock lock(state.Mutex);
  state.Waiting.clear();
  state.Progress.wait(lock, [&] { return state.Busy == 0; });
  state.Paths.clear();
  state.Written.clear();
}

}  // namespace kadro::platform
