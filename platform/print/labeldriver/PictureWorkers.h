// The process's picture workers: one thread per core it may run on, started when the first job hands them work
// and joined when the program exits. Every job's pictures go to the same threads, so what the
// text libraries keep per thread (pango's default font map and its caches) is made once per
// worker and lives as long as the process, instead of being made and torn down with every job.
//
// Tasks run in the order they are handed in, several at once. A task may ask to be told when its
// worker has had nothing to do for a while (OnIdle), to let go of what it keeps from task to task
// (a page of dots) once the jobs are over.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kadro::platform {

class PictureWorkers {
 public:
  // The pool, started on the first call. After the program's exit has joined it, tasks run on
  // the caller's thread.
  static void Run(std::function<void()> task);
  // The workers' number: the cores the process may run on.
  static unsigned Threads();
  // Called from a task: `release` runs on this worker once it has waited IdleAfter without work,
  // once for every call. Outside a worker it runs at once.
  static void OnIdle(std::function<void()> release);
  static constexpr std::chrono::milliseconds IdleAfter{1500};

  ~PictureWorkers();
  PictureWorkers(const PictureWorkers&) = delete;
  PictureWorkers& operator=(const PictureWorkers&) = delete;

 private:
  PictureWorkers();
  static PictureWorkers* Pool();
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  int owner_ = 0;  // the process that started the workers
};

}  // namespace kadro::platform
