// In a page the browser owns the loop: one frame of the run per animation frame, and the page hears
// the exit code when the run ends.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "engine/render/gl.h"
#include "platform/log.h"

namespace rumble {

namespace {

FrameSource* gRun = nullptr;
int gInterval = 0;  // animation frames per game frame (1 at 60 a second, 2 at 30)
// Frame timing for the page's benchmark: the next gTimeLeft frames are timed, each to the end of the GPU
// work it asked for (as the desktop render benchmark does with glFinish), in milliseconds.
int gTimeLeft = 0;
std::vector<double> gTimes;

void setPace(double target) {
  const int interval = target > 1.0 / 45 ? 2 : 1;
  if (interval == gInterval) return;
  gInterval = interval;
  emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
}

bool timedFrame() {
  if (gTimeLeft <= 0) return gRun->frame();
  const double start = emscripten_get_now();
  const bool more = gRun->frame();
  // WebGL's finish() does not wait for the GPU process; reading one pixel back does.
  unsigned char pixel[4];
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  gTimes.push_back(emscripten_get_now() - start);
  --gTimeLeft;
  return more;
}

void oneFrame() {
  if (!gRun) return;
  if (timedFrame()) {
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

// The page's benchmark: times the next `frames` frames; rumble_frame_times gives them (JSON, in ms) once
// they are all done, an empty text before that.
extern "C" EMSCRIPTEN_KEEPALIVE void rumble_time_frames(int frames) {
  rumble::gTimes.clear();
  rumble::gTimeLeft = frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* rumble_frame_times() {
  static std::string out;
  out.clear();
  if (rumble::gTimeLeft > 0) return out.c_str();
  out = "[";
  for (std::size_t i = 0; i < rumble::gTimes.size(); ++i)
    out += (i ? "," : "") + std::to_string(rumble::gTimes[i]);
  out += "]";
  return out.c_str();
}
