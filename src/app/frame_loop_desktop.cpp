#include <SDL.h>

#include "app/frame_loop.h"

namespace rumble {

FrameSource* currentPageRun() {
  return nullptr;
}

bool pageOnTouchScreen() {
  return false;
}

int runFrameLoop(std::unique_ptr<FrameSource> source) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (;;) {
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!source->frame()) break;
    const double target = source->frameTarget();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    if (spent < target) {
      const auto ms = static_cast<int>((target - spent) * 1000.0);
      // A still screen wakes at once for a key, a button, the mouse or a pad.
      if (source->lastFrameDrawn())
        SDL_Delay(static_cast<Uint32>(ms));
      else
        SDL_WaitEventTimeout(nullptr, ms);
    }
  }
  return source->finish();
}

}  // namespace rumble
