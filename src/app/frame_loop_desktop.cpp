#include <SDL.h>

#include "app/frame_loop.h"

namespace rumble {

FrameSource* currentPageRun() {
  return nullptr;
}

int runFrameLoop(std::unique_ptr<FrameSource> source) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (;;) {
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!source->frame()) break;
    const double target = source->frameTarget();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
    if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
  }
  return source->finish();
}

}  // namespace rumble
