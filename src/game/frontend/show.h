#pragma once
// Showing and hiding objects that a scene may have left unset.
#include "platform/scene.h"

namespace rumble {

inline void setShown(const Ref<GameObject>& object, bool shown) {
  if (object) object->setActive(shown);
}
inline void setShown(GameObject* object, bool shown) {
  if (object) object->setActive(shown);
}

}  // namespace rumble
