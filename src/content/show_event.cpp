// A screen's entrance: an operation called a moment after its object is shown.
#include "content/level_parts.h"

namespace rumble::content {

void ShowEvent::onEnable() {
  if (target) startRoutine(fire());
}

Routine ShowEvent::fire() {
  co_await wait(delay);
  if (target) target->call(operation);
}

}  // namespace rumble::content
