#pragma once
// Waiting routines: C++20 coroutines resumed by the world's scheduler on game time.
//
//   Routine Hudscript::UpdateTimerBarHandler() {
//     co_await wait(1.0f);
//     startRoutine(RunCountdown());
//   }
//
// A routine starts when handed to Component::startRoutine and runs at once up to its first wait.
// It belongs to that component: when the component is destroyed the routine is dropped unresumed.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/time.h"

namespace rumble {

class Scheduler;

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    std::weak_ptr<void> owner;  // the component that started it; gone means the routine is dropped
    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// co_await wait(seconds): resume once that much game time has passed (a time scale of 0 holds it).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(float seconds) {
  return {seconds};
}

// co_await nextFrame(): resume in the next frame's routine step, whatever the time scale.
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitFrame nextFrame() {
  return {};
}

}  // namespace rumble
