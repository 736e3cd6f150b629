#pragma once
// Resumes waiting routines and runs delayed calls when their game time has come.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/routine.h"
#include "platform/time.h"

namespace rumble {

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  ~Scheduler();

  // Runs the routine at once up to its first wait; it then belongs to `owner`.
  void start(Routine routine, std::weak_ptr<void> owner);
  // Called by the awaiters: resume `h` once game time reaches `due`.
  void resumeAt(Routine::Handle h, Micros due);
  // A delayed call: `fn` runs once game time reaches `due`, unless `owner` is gone by then.
  void callAt(Micros due, std::function<void()> fn, std::weak_ptr<void> owner);
  // The routine step of the frame. Work scheduled while it runs waits for the next frame.
  void run();
  std::size_t pending() const { return heap_.size(); }
  Micros now() const { return clock_.nowMicros(); }
  void clear();

 private:
  struct Entry {
    Micros due;
    std::uint64_t seq;
    Routine::Handle handle;    // a routine, or
    std::function<void()> fn;  // a delayed call
    std::weak_ptr<void> owner;
  };
  static bool later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  void push(Entry e);
  void resume(Routine::Handle h);

  const Clock& clock_;
  std::vector<Entry> heap_;
  std::uint64_t seq_ = 0;
};

}  // namespace rumble
