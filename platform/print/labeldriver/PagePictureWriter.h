// Writes the pictures of a label-printer job's pages. The process's picture workers (one per
// core, see PictureWorkers.h) draw the pages, encode and write them while the job's own thread
// goes on with the next ones; a writer keeps at most `threads` of them busy at once. Each picture
// goes to its own file, so the order the workers finish in changes nothing on disk: every file
// holds the same bytes one thread would have written, and Finish() lists them in the order they
// were handed in.
//
// The workers touch nothing but the pictures handed to them and their files; the job's thread
// waits only when too many pages are waiting, which keeps a long job's memory flat.
#pragma once

#include "platform/core/ConfinedFiles.h"
#include "platform/gdi/TDib.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <memory>
#include <vector>

namespace kadro::platform {

class PagePictureWriter {
 public:
  // threads 0: as many as the machine has cores. With one thread the pictures are written on the
  // caller's thread as they are handed in.
  explicit PagePictureWriter(unsigned threads = 0);
  ~PagePictureWriter();
  PagePictureWriter(const PagePictureWriter&) = delete;
  PagePictureWriter& operator=(const PagePictureWriter&) = delete;

  unsigned Threads() const { return threads_; }
  // Hands in the next page's picture, to be written as a PNG at `path`, or at each of `paths`
  // (a page the printer prints more than once: one file for each time, the same bytes).
  void Write(TDib picture, std::string path) { Write(std::move(picture), std::vector<std::string>{std::move(path)}); }
  void Write(TDib picture, std::vector<std::string> paths);
  // The same with the picture made by a worker too: `make` runs on a worker thread (on the
  // caller's with one thread), several at once for different pages.
  void Write(std::function<TDib()> make, std::string path) {
    Write(std::move(make), std::vector<std::string>{std::move(path)});
  }
  void Write(std::function<TDib()> make, std::vector<std::string> paths);
  // The same with the picture made and encoded by a worker: `encode` puts the PNG's bytes into
  // the vector it is given (none when it failed), a vector the worker keeps from picture to
  // picture: a page's file is too large to come from the heap and go back every time.
  using Encoder = std::function<void(std::vector<uint8_t>& png)>;
  void WriteEncoded(Encoder encode, std::string path) {
    WriteEncoded(std::move(encode), std::vector<std::string>{std::move(path)});
  }
  void WriteEncoded(Encoder encode, std::vector<std::string> paths);
  // Waits until every picture handed in is written; answers the paths of those written, in the
  // order they were handed in (one that could not be written is left out, and with it every
  // path of its page), and starts afresh.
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
    Encoder Encode;
    std::vector<std::string> Paths;
    // The folders the pictures may be written in: those in force when the page was handed over
    // (a job's line may have ended, and another begun, by the time a worker writes them).
    std::shared_ptr<const TWriteFolders> Folders;
  };
  // What the workers share with the writer; a worker's last touch of it may come after the
  // writer has gone.
  struct State {
    std::mutex Mutex;
    std::condition_variable Progress;  // a task done, for Write and Finish
    std::deque<Task> Waiting;
    unsigned Busy = 0;                 // workers at this writer's tasks
    // Per picture handed in since the last Finish: its paths, and whether it was written.
    std::vector<std::vector<std::string>> Paths;
    std::vector<char> Written;
  };
  void Queue(Task task);
  // Makes, encodes and writes a task's picture; false when it is left out.
  static bool MakeAndWrite(Task& task);
  // Runs the next waiting task on a worker and hands the worker on while tasks wait.
  static void Next(std::shared_ptr<State> state);

  unsigned threads_ = 1;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kadro::platform
