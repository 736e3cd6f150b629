#include "platform/kits.h"
#include "platform/world.h"

namespace rumble::minimap {

bool removeMarker(GameObject& object) {
  auto* marker = object.getComponent<MiniMapMarker>();
  if (!marker) return false;
  // The marker stops being drawn at once; the component goes with its object.
  marker->setEnabled(false);
  return true;
}

}  // namespace rumble::minimap
