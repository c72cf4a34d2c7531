#include "platform/print/labeldriver/PictureWorkers.h"

#include <algorithm>
#include <atomic>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace kadro::platform {

namespace {
// Set once the pool has been joined at exit: later tasks run where they are handed in.
std::atomic<bool> joined{false};
// The idle releases of the worker running on this thread; none on other threads.
thread_local std::vector<std::function<void()>>* idleReleases = nullptr;

void RunReleases(std::vector<std::function<void()>>& releases) {
  std::vector<std::function<void()>> now;
  now.swap(releases);
  for (auto& release : now) release();
}
}  // namespace

PictureWorkers::PictureWorkers() : owner_(::getpid()) {
  const unsigned n = Threads();
  threads_.reserve(n);
  for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
}

PictureWorkers::~PictureWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // A forked child that exits normally has none of the workers: there is nothing to wait for.
  if (::getpid() != owner_) {
    for (std::thread& t : threads_) t.detach();
    joined = true;
    return;
  }
  // The tasks handed in before the exit are finished first: a job still open at exit waits for
  // its pictures.
  for (std::thread& t : threads_) t.join();
  joined = true;
}

PictureWorkers* PictureWorkers::Pool() {
  if (joined) return nullptr;
  static PictureWorkers pool;
  return joined ? nullptr : &pool;
}

unsigned PictureWorkers::Threads() {
  // The cores this process may run on (a program started on a few cores keeps to them), without
  // starting the pool.
  static const unsigned cores = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
  }();
  return cores;
}

void PictureWorkers::Run(std::function<void()> task) {
  PictureWorkers* pool = Pool();
  if (!pool) {
    task();
    return;
  }
  {
    std::lock_guard lock(pool->mutex_);
    pool->tasks_.push_back(std::move(task));
  }
  pool->wake_.notify_one();
}

void PictureWorkers::OnIdle(std::function<void()> release) {
  if (idleReleases) idleReleases->push_back(std::move(release));
  else release();
}

void PictureWorkers::Work() {
  // Named for a look at the process's threads (top -H, a debugger).
  ::pthread_setname_np(::pthread_self(), "kadro-pictures");
  std::vector<std::function<void()>> releases;
  idleReleases = &releases;
  const auto ready = [this] { return stopping_ || !tasks_.empty(); };
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!ready()) {
      if (releases.empty()) {
        wake_.wait(lock, ready);
      } else if (!wake_.wait_for(lock, IdleAfter, ready)) {
        lock.unlock();
        RunReleases(releases);
        lock.lock();
        continue;
      }
    }
    if (tasks_.empty()) break;  // stopping, and nothing left
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    // A task reports its own failures; one that throws must not end the worker.
    try {
      task();
    } catch (...) {
    }
    task = nullptr;  // what the task held goes before the next is taken
    lock.lock();
  }
  lock.unlock();
  RunReleases(releases);
  idleReleases = nullptr;
}

}  // namespace kadro::platform
