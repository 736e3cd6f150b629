#pragma once
// Who calls the window's frames: a plain loop on the desktop, the browser's animation frames in a page.
#include <memory>

namespace rumble {

class World;

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // One frame; false when the run is over.
  virtual bool frame() = 0;
  // Seconds one frame should last at least (the frame cap); 0 runs frames back to back.
  virtual double frameTarget() const = 0;
  // False when the last frame found nothing new to draw: the loop then waits for input instead.
  virtual bool lastFrameDrawn() const { return true; }
  // Ends the run and gives its exit code.
  virtual int finish() = 0;
  // The world being run (the page's probe reads it), or null.
  virtual World* world() { return nullptr; }
};

// The run the browser's animation frames carry on, while there is one (always null on the desktop).
FrameSource* currentPageRun();
// True in a page on a touch screen, where play starts on the touch controls (always false on the desktop).
bool pageOnTouchScreen();

// Runs `source` to its end and returns its exit code. In a browser this returns at once (0) and the page's
// animation frames carry the run on; the page hears the exit code when it ends.
int runFrameLoop(std::unique_ptr<FrameSource> source);

}  // namespace rumble
