/*
 * Keeps waiting routines and delayed calls in one heap, earliest due time first and equal times in
 * order of scheduling. A routine runs until it waits; the awaiter then hands its handle back
 * through resumeAt, and run() resumes it when due unless its owner has gone.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

namespace rumble {

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  // Taken out first, so that whatever destroying a routine schedules does not touch the list being
  // walked.
  auto entries = std::move(heap_);
  heap_.clear();
  for (auto& e : entries)
    if (e.handle) e.handle.destroy();
}

void Scheduler::push(Entry e) {
  e.seq = seq_++;
  heap_.push_back(std::move(e));
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void Scheduler::start(Routine routine, std::weak_ptr<void> owner) {
  Routine::Handle h = routine.release();
  if (!h) return;
  h.promise().scheduler = this;
  h.promise().owner = std::move(owner);
  resume(h);
}

void Scheduler::resume(Routine::Handle h) {
  h.resume();
  if (h.done()) h.destroy();
}

void Scheduler::resumeAt(Routine::Handle h, Micros due) {
  push(Entry{due, 0, h, {}, h.promise().owner});
}

void Scheduler::callAt(Micros due, std::function<void()> fn, std::weak_ptr<void> owner) {
  push(Entry{due, 0, {}, std::move(fn), std::move(owner)});
}

void Scheduler::run() {
  const Micros now = clock_.nowMicros();
  const std::uint64_t firstNew = seq_;
  while (!heap_.empty()) {
    // Breaking on new work skips nothing old: it is due now or later, and at an equal time the
    // lower seq comes first.
    const Entry& top = heap_.front();
    // Anything scheduled during this step (seq >= firstNew) waits for the next frame.
    if (top.due > now || top.seq >= firstNew) break;
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    if (e.owner.expired()) {
      if (e.handle) e.handle.destroy();
      continue;
    }
    if (e.handle)
      resume(e.handle);
    else
      e.fn();
  }
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  Scheduler* s = h.promise().scheduler;
  s->resumeAt(h, s->now() + toMicros(seconds > 0 ? seconds : 0));
}

void WaitFrame::await_suspend(Routine::Handle h) const {
  Scheduler* s = h.promise().scheduler;
  s->resumeAt(h, s->now());
}

}  // namespace rumble
