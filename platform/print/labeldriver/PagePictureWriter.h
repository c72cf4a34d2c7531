// Writes the pictures of a label-printer job's pages. A pool of worker threads (one per core
// unless told) draws the pages, encodes and writes them while the job's own thread goes on with
// the next ones. Each picture goes to its own
// file, so the order the workers finish in changes nothing on disk: every file holds the same
// bytes one thread would have written, and Finish() lists them in the order they were handed in.
//
// The workers touch nothing but the pictures handed to them and their files; the job's thread
// waits only when too many pages are waiting, which keeps a long job's memory flat.
#pragma once

#include "platform/gdi/TDib.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kadro::platform {

class PagePictureWriter {
 public:
  // threads 0: one per core of the machine. With one thread the pictures are written on the
  // caller's thread as they are handed in.
  explicit PagePictureWriter(unsigned threads = 0);
  ~PagePictureWriter();
  PagePictureWriter(const PagePictureWriter&) = delete;
  PagePictureWriter& operator=(const PagePictureWriter&) = delete;

  unsigned Threads() const { return threads_; }
  // Hands in the next page's picture, to be written as a PNG at `path`.
  void Write(TDib picture, std::string path);
  // The same with the picture made by a worker too: `make` runs on a worker thread (on the
  // caller's with one thread), several at once for different pages.
  void Write(std::function<TDib()> make, std::string path);
  // Waits until every picture handed in is written; answers the paths of those written, in the
  // order they were handed in (one that could not be written is left out), and starts afresh.
  std::vector<std::string> Finish();
  // Drops the pictures not yet started and waits for those under way (an aborted job).
  void Discard();

  // Encodes and writes one picture; false when the file could not be written whole.
  static bool WriteOne(const TDib& picture, const std::string& path);

 private:
  struct Task {
    size_t Index = 0;
    std::optional<TDib> Picture;  // none when a worker makes it
    std::function<TDib()> Make;
    std::string Path;
  };
  void Queue(Task task);
  void Work();

  unsigned threads_ = 1;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;      // a task or the end for the workers
  std::condition_variable progress_;  // a task done, for Write and Finish
  std::deque<Task> waiting_;
  size_t running_ = 0;
  bool stopping_ = false;
  // Per picture handed in since the last Finish: its path, and whether it was written.
  std::vector<std::string> paths_;
  std::vector<char> written_;
};

}  // namespace kadro::platform
