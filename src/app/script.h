#pragma once
// Scenario scripts: one command a line, '#' starts a comment.
//   wait SECONDS            run frames of the fixed duration adding up to SECONDS (they run while paused too)
//   frames N                run N frames
//   scene NAME              load a scene now
//   call Type.Op [ARG]      call an operation on the scene's single Type (or Type@ObjectName.Op)
//   click PATH              press a UI button by its object path (it must be shown and interactable), where
//                           a finger would: a button laid over it (the special attack's cover) takes the
//                           press
//   input NAME              a named input button goes down in the next frame
//   axis NAME VALUE         hold an input axis at VALUE
//   device NAME             the player switches to the keyboard, a pad or touch (prompts follow it)
//   save KEY VALUE          write a saved integer
//   state                   print the scene, the match state and the saved progress as one JSON line
//   hash                    print the frame and a hash of every object's transform and health as JSON
//   print PATH              print an object's shown flag and text, fill or interactable flag as JSON
//   expect PATH WHAT        stop with a failure unless WHAT holds: shown, hidden, missing, text=..., fill=...
//   expect scene NAME       ... unless the current scene is NAME
//   expect saved KEY VALUE  ... unless the saved integer KEY is VALUE
//   bot on|off              the simple player takes over the controls, or lets go
//   quit                    end the run
// Commands between two runs of frames take effect together at the start of the next frame, after its
// clock has moved on and before its input step, where a window's events land: a recorded windowed session
// replays to the same log.
// A line that cannot be read stops the run with its line number and exit code 2; a failed expect or a
// refused click ends it with exit code 1. Numbers must fit what they set: a wait of at most a day, an
// axis from -1 to 1, a saved value that is a 32-bit integer.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace rumble {

class World;

struct ScriptLine {
  int number = 0;
  std::string command;
  std::vector<std::string> args;
  std::string rest;  // everything after the command, as written
};

struct Script {
  std::vector<ScriptLine> lines;
  static bool parse(const std::string& text, Script& out, std::string* error);
  // Reads and parses a scenario file: a file, not a folder, of at most kMaxBytes, with at least one
  // command (an empty script would leave the run with nothing to end it). `error` names the file.
  static bool load(const std::string& path, Script& out, std::string* error);
  static constexpr std::size_t kMaxBytes = 1024 * 1024;
  // The longest wait one line may ask for, in seconds, and the most frames.
  static constexpr double kMaxWaitSeconds = 24 * 60 * 60;
  static constexpr double kMaxFrames = 24.0 * 60 * 60 * 1000;
};

class ScriptRunner {
 public:
  ScriptRunner(World& world, const Script& script, double dt) : world_(world), script_(script), dt_(dt) {}
  // Runs the script; `step` runs one frame and returns false when the run must stop. Returns the exit code.
  int run(const std::function<bool()>& step);
  // The same a frame at a time, for a loop the program does not own (a browser's animation frames): runs
  // the script up to and including its next frame. False once the run is over; exitCode() then holds.
  bool advance(const std::function<bool()>& step);
  int exitCode() const { return exitCode_; }

  World& world() const { return world_; }

  std::function<void()> onState;
  std::function<void()> onHash;
  std::function<void(const std::string&)> onPrint;
  std::function<void(bool)> onBot;
  std::function<void(const std::string&)> onRecord;  // input lines, for --record
  // The screen clicks are placed on (a window's, or the layout's reference size headless).
  Vec2 screen{1920, 1080};
  Rect safeInsets{};

 private:
  friend struct Script;  // reads the command table
  struct Command;
  static const Command* findCommand(const std::string& name);
  bool exec(const ScriptLine& line);
  void execBatch(const std::vector<const ScriptLine*>& lines);
  World& world_;
  const Script& script_;
  double dt_;
  std::size_t next_ = 0;                  // the next line to read
  long long framesLeft_ = 0;              // of the wait in progress
  std::vector<const ScriptLine*> batch_;  // commands waiting for the next run of frames
  bool stop_ = false;
  bool done_ = false;
  int exitCode_ = 0;
};

}  // namespace rumble
