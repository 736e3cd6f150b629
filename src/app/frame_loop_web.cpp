// In a page the browser owns the loop: one frame of the run per animation frame, and the page hears
// the exit code when the run ends.
#include <emscripten.h>

#include "app/frame_loop.h"
#include "platform/log.h"

namespace rumble {

namespace {

FrameSource* gRun = nullptr;
int gInterval = 0;  // animation frames per game frame (1 at 60 a second, 2 at 30)

void setPace(double target) {
  const int interval = target > 1.0 / 45 ? 2 : 1;
  if (interval == gInterval) return;
  gInterval = interval;
  emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
}

void oneFrame() {
  if (!gRun) return;
  if (gRun->frame()) {
    setPace(gRun->frameTarget());
    return;
  }
  emscripten_cancel_main_loop();
  const int code = gRun->finish();
  delete gRun;
  gRun = nullptr;
  logInfo("the run ended with exit code " + std::to_string(code));
  EM_ASM(
      {
        if (Module.onGameEnd) Module.onGameEnd($0);
      },
      code);
}

}  // namespace

FrameSource* currentPageRun() {
  return gRun;
}

bool pageOnTouchScreen() {
  return EM_ASM_INT(
      { return (navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches) ? 1 : 0; });
}

int runFrameLoop(std::unique_ptr<FrameSource> source) {
  gRun = source.release();
  gInterval = 0;
  emscripten_set_main_loop(oneFrame, 0, 0);
  setPace(gRun->frameTarget());
  return 0;
}

}  // namespace rumble
