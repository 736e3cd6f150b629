#pragma once
// Brings an environment (a street) into its scene at the loader's own place, at load time.
#include "platform/scene.h"

namespace rumble {

class EnvLoader : public Component {
  RUMBLE_COMPONENT(EnvLoader)
 public:
  Template Environment;

  void awake() override;

  GameObject* loaded() const { return copy.get(); }

 private:
  Ref<GameObject> copy;
};

}  // namespace rumble
