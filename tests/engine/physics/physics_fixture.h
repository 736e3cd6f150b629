#pragma once
// A world with physics, a contact recorder component, and a way to run exactly one physics step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_system.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble::testing {

// Counts the trigger contacts its object hears, and remembers who was on the other side.
class ContactRecorder : public Component {
  RUMBLE_COMPONENT(ContactRecorder)
 public:
  int enters = 0, stays = 0, exits = 0;
  std::vector<std::string> seen;                // "enter Other", in order
  std::vector<std::string>* journal = nullptr;  // outlives the object: "Self: enter Other"
  void onTriggerEnter(Collider& o) override { ++enters, note("enter ", o); }
  void onTriggerStay(Collider& o) override { ++stays, note("stay ", o); }
  void onTriggerExit(Collider& o) override { ++exits, note("exit ", o); }

 private:
  void note(const char* what, Collider& o) {
    seen.push_back(what + o.owner().name());
    if (journal) journal->push_back(gameObject().name() + ": " + what + o.owner().name());
  }
};

class LogCapture {
 public:
  LogCapture() {
    id_ = log::addSink([this](LogLevel level, const std::string& line) {
      if (level == LogLevel::Error) errors.push_back(line);
    });
  }
  ~LogCapture() { log::removeSink(id_); }
  bool saw(const std::string& part) const {
    for (auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> errors;

 private:
  int id_;
};

struct PhysicsWorld : ::testing::Test {
  static constexpr double kDt = 1.0 / 60.0;
  World world;
  PhysicsSystem* physics = nullptr;

  PhysicsWorld() {
    log::setStderr(false);
    installPhysics(world);
    physics = physicsSystem(world);
  }
  ~PhysicsWorld() override { log::setStderr(true); }

  // Frames of 1/60 s until the next fixed step has run (five steps every six frames).
  void stepOnce() {
    const auto before = physics->stats().steps;
    for (int i = 0; i < 3 && physics->stats().steps == before; ++i) world.frame(kDt);
    ASSERT_EQ(physics->stats().steps, before + 1) << "a frame ran more than one step";
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) stepOnce();
  }
  // The first frames start the components; no step has run yet after this.
  void settle() { world.frame(kDt); }

  GameObject& object(const std::string& name, Vec3 pos) {
    GameObject& o = world.createObject(name);
    o.setPosition(pos);
    return o;
  }
};

}  // namespace rumble::testing
