#pragma once
// A small pool of worker threads for work split over many independent items (the crowd's agents).
//
// `parallelFor` cuts [0, count) into chunks; the calling thread takes chunks too, so a pool of one
// worker runs everything on the caller, and a build without threads (the web build) behaves the same.
// Which thread runs which chunk changes from run to run, so a job must give the same result whatever
// chunk it is in: it writes only its own items and reads what the previous call left.
//
// Helpers spin a moment between the back-to-back calls of one frame, then sleep, so an idle game (a menu)
// costs nothing. A call never waits for a helper that is not running: whoever is awake takes the chunks.
// The destructor stops and joins the helpers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rumble {

class JobPool {
 public:
  // `workers` counts the calling thread: 1 means no helper threads at all.
  explicit JobPool(int workers = 1);
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  int workers() const { return static_cast<int>(helpers_.size()) + 1; }
  // Stops the helpers and starts `workers - 1` new ones (between calls only).
  void resize(int workers);

  // Runs job(begin, end, worker) over chunks of [0, count), `worker` in [0, workers()), and returns when
  // every chunk is done. An exception thrown by a job is rethrown here once all chunks have finished.
  using Job = std::function<void(std::size_t begin, std::size_t end, int worker)>;
  void parallelFor(std::size_t count, std::size_t chunk, const Job& job);

  // What this machine can run at once, kept to [1, cap]; 1 where threads are not available.
  static int defaultWorkers(int cap);

 private:
  void helperLoop(int worker, std::uint32_t seen);
  // Takes chunks of call `call` until there are none left (or a newer call has begun).
  void work(std::uint32_t call, int worker);
  void start(int helpers);
  void stop();

  std::vector<std::thread> helpers_;
  std::atomic<bool> quit_{false};
  std::atomic<std::uint32_t> calls_{0};  // helpers wait on it for the next call
  // The call number in the high half, the next unclaimed item in the low half. A helper that wakes late
  // cannot claim items of a newer call with an older job: its claim fails on the call number.
  std::atomic<std::uint64_t> next_{0};
  std::atomic<std::size_t> count_{0}, chunk_{1};
  std::atomic<const Job*> job_{nullptr};
  std::atomic<std::size_t> done_{0};  // items finished in the current call
  std::mutex errorMutex_;
  std::exception_ptr error_;
};

}  // namespace rumble
