/*
 * Reads an animator's named parameters from its maps; a name that was never stored reads as false,
 * zero or unset, and reading does not add it.
 */
#include "platform/anim.h"

namespace rumble {

bool Animator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
float Animator::getFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}
bool Animator::isTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}
int Animator::timesFired(const std::string& name) const {
  auto it = fired_.find(name);
  return it == fired_.end() ? 0 : it->second;
}
// Returns true only for the call that clears a set trigger, so a second call returns false.
bool Animator::consumeTrigger(const std::string& name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

}  // namespace rumble
