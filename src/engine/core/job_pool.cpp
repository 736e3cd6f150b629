/*
 * Shares the chunks of one parallelFor call between the caller and helper threads without a lock
 * on the normal path. The caller stores the job and its sizes, publishes them through `next_`,
 * then raises `calls_` to wake the helpers. Each thread claims chunks by moving `next_` forward
 * and adds what it finished to `done_`, on which the caller waits. Only one parallelFor may run at
 * a time, as all calls share these fields.
 */
#include "engine/core/job_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace rumble {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define RUMBLE_NO_THREADS 1
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Without threads nobody else can change the value: never block on it.
template <class T, class V>
void waitWhile(std::atomic<T>& a, V old) {
#ifdef RUMBLE_NO_THREADS
  (void)a;
  (void)old;
#else
  a.wait(old);
#endif
}

// Long enough to bridge the gaps between one frame's calls, short enough that a paused game sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until `ready()` or the spin time is up; true when ready.
template <class Ready>
bool spinFor(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (int i = 0;; ++i) {
    if (ready()) return true;
    relax();
    // The clock is read only every 64th turn, to keep the loop cheap. The last ready() catches a
    // change that came just as the time ran out.
    if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) return ready();
  }
}

std::uint32_t callOf(std::uint64_t state) {
  return static_cast<std::uint32_t>(state >> 32);
}

}  // namespace

JobPool::JobPool(int workers) {
  start(std::max(1, workers) - 1);
}

JobPool::~JobPool() {
  stop();
}

int JobPool::defaultWorkers(int cap) {
  if (!kThreads) return 1;
  const int hw = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency() may return 0 when it does not know, which becomes 1 here.
  return std::clamp(hw, 1, std::max(1, cap));
}

void JobPool::resize(int workers) {
  workers = std::max(1, workers);
  if (workers == this->workers()) return;
  stop();
  start(workers - 1);
}

void JobPool::start(int helpers) {
  if (!kThreads) helpers = 0;
  quit_.store(false);
  // Read before the threads start, so a helper that gets going late still sees a call made
  // meanwhile as new.
  const std::uint32_t now = calls_.load();
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this, i, now] { helperLoop(i + 1, now); });
}

void JobPool::stop() {
  // Set before the counter moves: a helper woken by the new number then finds the flag and leaves
  // instead of looking for work.
  quit_.store(true);
  calls_.fetch_add(1);
  calls_.notify_all();
  for (auto& t : helpers_) t.join();
  helpers_.clear();
}

void JobPool::work(std::uint32_t call, int worker) {
  for (;;) {
    std::uint64_t state = next_.load(std::memory_order_acquire);
    if (callOf(state) != call) return;
    const std::size_t begin = static_cast<std::uint32_t>(state);
    const std::size_t count = count_.load(std::memory_order_relaxed);
    const std::size_t chunk = chunk_.load(std::memory_order_relaxed);
    if (begin >= count) return;
    // A successful claim means the call is still running, so count and job are still its own.
    if (!next_.compare_exchange_weak(state, state + chunk, std::memory_order_acq_rel)) continue;
    const std::size_t end = std::min(count, begin + chunk);
    try {
      (*job_.load(std::memory_order_relaxed))(begin, end, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(errorMutex_);
      // Only the first error is kept, and the chunk still counts as done below, or the caller
      // would wait for ever.
      if (!error_) error_ = std::current_exception();
    }
    // Only the thread that finishes the last items wakes the caller.
    if (done_.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) == count) done_.notify_all();
  }
}

void JobPool::helperLoop(int worker, std::uint32_t seen) {
  for (;;) {
    if (!spinFor([&] { return calls_.load(std::memory_order_acquire) != seen; })) waitWhile(calls_, seen);
    seen = calls_.load(std::memory_order_acquire);
    if (quit_.load()) return;
    work(seen, worker);
  }
}

void JobPool::parallelFor(std::size_t count, std::size_t chunk, const Job& job) {
  if (count == 0) return;
  chunk = std::max<std::size_t>(1, chunk);
  if (helpers_.empty() || count <= chunk) {
    // The same contract as with helpers: every chunk runs, then the first error is rethrown.
    std::exception_ptr error;
    for (std::size_t b = 0; b < count; b += chunk) {
      try {
        job(b, std::min(count, b + chunk), 0);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    if (error) std::rethrow_exception(error);
    return;
  }
  const std::uint32_t call = calls_.load(std::memory_order_relaxed) + 1;
  count_.store(count, std::memory_order_relaxed);
  chunk_.store(chunk, std::memory_order_relaxed);
  job_.store(&job, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  // The release store comes after the fields above, so a thread that reads this call number from
  // `next_` also sees its count, chunk and job.
  next_.store(static_cast<std::uint64_t>(call) << 32, std::memory_order_release);
  calls_.store(call, std::memory_order_release);
  calls_.notify_all();
  work(call, 0);
  auto finished = [&] { return done_.load(std::memory_order_acquire) == count; };
  // The pool holds only a pointer to the caller's job, so it must not return while a chunk is
  // still running.
  while (!spinFor(finished)) {
    const std::size_t seen = done_.load(std::memory_order_acquire);
    if (seen != count) waitWhile(done_, seen);
  }
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    // The swap also leaves `error_` empty for the next call.
    std::swap(error, error_);
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace rumble
