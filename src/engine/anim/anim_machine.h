#pragma once
// An animation state machine as loaded from its data file (assets/anim/<name>.json). Shared,
// read-only, by every Animator that plays it.
//
// File layout:
//   "parameters":  { "<name>": "bool" | "trigger" | "float", ... }
//   "default":     "<state>"
//   "clips":       { "<name>": { "length": s, "loop": bool,
//                                "keys":   [ { "t": s, "rot": { "<joint>": [x, y, z] degrees },
//                                                      "pos": { "<joint>": [x, y, z] } } ],
//                                "events": [ { "t": s, "call": "<operation>" } ] } }
//   "states":      { "<name>": { "clip": "<clip>", "speed": 1, "final": false,
//                                "onInterrupt": [ "<operation>" ] } }
//   "transitions": [ { "from": "<state>" | ["<state>", ...] | "any state", "to": "<state>",
//                      "when": [ { "bool": "<p>", "is": true } | { "trigger": "<p>" } |
//                                { "float": "<p>", "greater": v } | { "float": "<p>", "less": v } ],
//                      "exitTime": fraction of the clip, "blend": s, "toSelf": false } ]
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace rumble {

enum class AnimParamKind { Bool, Trigger, Float };

struct AnimParam {
  std::string name;
  AnimParamKind kind = AnimParamKind::Bool;
};

// Keys of one joint's local rotation (Euler degrees, interpolated per angle so that a key can spin
// a full turn) or local position.
struct AnimTrack {
  int joint = 0;
  std::vector<float> times;
  std::vector<Vec3> values;
};

struct AnimEvent {
  float time = 0;
  std::string operation;
};

struct AnimClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimTrack> rotations;
  std::vector<AnimTrack> positions;
  std::vector<AnimEvent> events;  // sorted by time
};

struct AnimCondition {
  enum class Kind { BoolIs, TriggerSet, FloatGreater, FloatLess };
  Kind kind = Kind::BoolIs;
  std::string param;
  bool boolValue = true;
  float threshold = 0;
};

struct AnimTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;   // fraction of the source state's clip
  float blend = 0;      // seconds
  bool toSelf = false;  // "any state" transitions skip their own destination unless set
};

struct AnimState {
  std::string name;
  int clip = 0;
  float speed = 1;
  bool final = false;  // "any state" transitions do not leave it
  // Called when the state is left before its clip's events have all fired, so that a cut-short
  // attack still switches its hit volumes off.
  std::vector<std::string> onInterrupt;
  std::vector<int> transitions;  // its own, in file order
};

struct AnimMachine {
  std::string path;
  bool ok = false;
  std::string error;  // the load error line, when not ok
  std::vector<std::string> joints;
  std::vector<AnimParam> params;
  std::vector<AnimClip> clips;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::vector<int> anyStateTransitions;  // in file order
  int defaultState = -1;

  int findState(std::string_view name) const;
  const AnimParam* findParam(std::string_view name) const;
};

// Reads "<asset root>/<path>.json". Never returns null: a missing or broken file gives a machine
// with ok == false (the error already logged once), standing in its default state if it named one.
std::shared_ptr<const AnimMachine> loadAnimMachine(std::string_view path);
// The same from text, for in-memory data; `name` stands for the file in error lines.
std::shared_ptr<const AnimMachine> parseAnimMachine(std::string_view text, std::string name);

// The pose of `clip` at `time` seconds (wrapped or clamped by the clip's own rule).
Vec3 sampleTrack(const AnimTrack& track, float time, const AnimClip& clip);

}  // namespace rumble
