#pragma once
// Writes a windowed session's input as a scenario script: the lines each frame's input step delivered,
// with "frames N" for the frames run between them, and "quit" at the end. A headless run of the script
// replays the session.
#include <cstdint>
#include <ostream>
#include <string>

namespace rumble {

class InputRecorder {
 public:
  explicit InputRecorder(std::ostream& out) : out_(out) {
    out_ << "# recorded input of a Street Rumble run (replay with --headless --script)\n";
  }
  // A line for the frame about to run (called from its input step).
  void line(const std::string& text) {
    writeFrames();
    out_ << text << "\n";
  }
  // After each frame.
  void frameDone() { ++framesDone_; }
  void finish() {
    writeFrames();
    out_ << "quit\n";
    out_.flush();
  }

 private:
  void writeFrames() {
    if (framesDone_ > framesWritten_) out_ << "frames " << (framesDone_ - framesWritten_) << "\n";
    framesWritten_ = framesDone_;
  }
  std::ostream& out_;
  std::uint64_t framesDone_ = 0, framesWritten_ = 0;
};

}  // namespace rumble
