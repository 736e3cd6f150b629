/*
 * Gives animation tests a rigged figure, throwaway machine files and two recorders to check
 * against. A test writes JSON into a scratch folder that serves as the asset root, builds the rig,
 * adds an Animator beside LimbSwitches and steps the world frame by frame. Clip events call the
 * LimbSwitches operations by name, and every such call lands in a list with its game time.
 * LogRecorder collects errors and warnings from its construction on, so it has to exist before the
 * machine is loaded.
 */
#pragma once
// Shared pieces of the animation tests: a world with the animation system, machine files in a
// scratch asset folder, a log recorder and a receiver of animation events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/anim_system.h"
#include "platform/anim.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble::animtest {

constexpr double kDt = 1.0 / 60.0;

// Records every limb switch the machines call, with the game time of the call.
class LimbSwitches : public Component {
  RUMBLE_COMPONENT(LimbSwitches)
 public:
  struct Call {
    std::string op;
    double time;
  };
  std::vector<Call> calls;
  // Called at every recorded switch, so a test can look at the pose at that moment.
  std::function<void(const std::string&)> onCall;

  int count(const std::string& op) const {
    int n = 0;
    for (auto& c : calls) n += c.op == op;
    return n;
  }
  // The call is stored before the hook runs, so `count` and `calls` read from inside `onCall`
  // already include the switch being reported.
  void note(const char* op) {
    calls.push_back({op, world().clock().time()});
    if (onCall) onCall(op);
  }
  void L_Arm_collider_enable() { note("L_Arm_collider_enable"); }
  void L_Arm_collider_disable() { note("L_Arm_collider_disable"); }
  void R_Arm_collider_enable() { note("R_Arm_collider_enable"); }
  void R_Arm_collider_disable() { note("R_Arm_collider_disable"); }
  void L_Leg_collider_enable() { note("L_Leg_collider_enable"); }
  void L_Leg_collider_disable() { note("L_Leg_collider_disable"); }
  void R_Leg_collider_enable() { note("R_Leg_collider_enable"); }
  void R_Leg_collider_disable() { note("R_Leg_collider_disable"); }
  void Spin_collider_enable() { note("Spin_collider_enable"); }
  void Spin_collider_disable() { note("Spin_collider_disable"); }
  void Leg_collider_enable() { note("Leg_collider_enable"); }
  void Leg_collider_disable() { note("Leg_collider_disable"); }
  void All_colliders_disable() { note("All_colliders_disable"); }
  // Clip events name an operation by string, so the names given here have to match the "call"
  // entries of the machine files letter for letter.
  static void reflect(Reflect<LimbSwitches>& r) {
    r.op("L_Arm_collider_enable", &LimbSwitches::L_Arm_collider_enable)
        .op("L_Arm_collider_disable", &LimbSwitches::L_Arm_collider_disable)
        .op("R_Arm_collider_enable", &LimbSwitches::R_Arm_collider_enable)
        .op("R_Arm_collider_disable", &LimbSwitches::R_Arm_collider_disable)
        .op("L_Leg_collider_enable", &LimbSwitches::L_Leg_collider_enable)
        .op("L_Leg_collider_disable", &LimbSwitches::L_Leg_collider_disable)
        .op("R_Leg_collider_enable", &LimbSwitches::R_Leg_collider_enable)
        .op("R_Leg_collider_disable", &LimbSwitches::R_Leg_collider_disable)
        .op("Spin_collider_enable", &LimbSwitches::Spin_collider_enable)
        .op("Spin_collider_disable", &LimbSwitches::Spin_collider_disable)
        .op("Leg_collider_enable", &LimbSwitches::Leg_collider_enable)
        .op("Leg_collider_disable", &LimbSwitches::Leg_collider_disable)
        .op("All_colliders_disable", &LimbSwitches::All_colliders_disable);
  }
};

// The figure rig every fighter and opponent carries, under `root`.
inline void buildRig(World& w, GameObject& root) {
  // Positions are relative to the parent, so heights add up down the chain: a shoulder rests at
  // 0.95 + 0.12 + 0.42 = 1.49, a hand 0.58 below it at 0.91, a foot at 0.05. The tests' expected
  // positions are built on these numbers.
  auto add = [&](const char* name, GameObject& parent, Vec3 p) -> GameObject& {
    GameObject& o = w.createObject(name, &parent);
    o.setLocalPosition(p);
    return o;
  };
  GameObject& hips = add("Hips", root, {0, 0.95f, 0});
  GameObject& spine = add("Spine", hips, {0, 0.12f, 0});
  add("Head", spine, {0, 0.55f, 0});
  for (int side = 0; side < 2; ++side) {
    const char* s = side == 0 ? "L_" : "R_";
    float x = side == 0 ? -1.0f : 1.0f;
    GameObject& sh = add((std::string(s) + "Shoulder").c_str(), spine, {0.24f * x, 0.42f, 0});
    GameObject& el = add((std::string(s) + "Elbow").c_str(), sh, {0, -0.3f, 0});
    add((std::string(s) + "Hand").c_str(), el, {0, -0.28f, 0});
    GameObject& hip = add((std::string(s) + "Hip").c_str(), hips, {0.12f * x, 0, 0});
    GameObject& knee = add((std::string(s) + "Knee").c_str(), hip, {0, -0.45f, 0});
    add((std::string(s) + "Foot").c_str(), knee, {0, -0.45f, 0});
  }
}

// The path starts below `root` and is separated by slashes, as in "Hips/Spine/Head".
inline GameObject& joint(GameObject& root, std::string_view path) {
  GameObject* o = root.findPath(path);
  EXPECT_NE(o, nullptr) << path;
  return *o;
}

struct LogRecorder {
  std::vector<std::string> errors, warnings;
  int id = 0;
  LogRecorder() {
    // The sink keeps a pointer to this recorder, so the destructor has to remove it before the two
    // vectors go away.
    id = log::addSink([this](LogLevel level, const std::string& line) {
      if (level == LogLevel::Error) errors.push_back(line);
      if (level == LogLevel::Warning) warnings.push_back(line);
    });
  }
  ~LogRecorder() { log::removeSink(id); }
};

// Machine files go to a scratch asset folder; the shipped ones are read from the source tree.
struct AnimTest : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test contains a slash, which would otherwise turn into a nested
    // folder.
    for (char& c : name)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("rumble_anim_" + name);
    // Leftovers of an aborted run would otherwise be read as this test's machines.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "anim");
    Assets::setRoot(dir.string());
  }
  void TearDown() override {
    // The asset root outlives the test, so it goes back to the shipped assets before the scratch
    // folder is deleted.
    Assets::setRoot(RUMBLE_SOURCE_DIR "/assets");
    std::filesystem::remove_all(dir);
  }
  void writeMachine(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. The name "arm" is later loaded as "anim/arm".
    std::ofstream(dir / "anim" / (name + ".json")) << text;
  }
  static void run(World& w, int frames, double dt = kDt) {
    for (int i = 0; i < frames; ++i) w.frame(dt);
  }
};

}  // namespace rumble::animtest
