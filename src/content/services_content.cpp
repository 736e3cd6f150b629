// Placeholder until the services' content lands.
#include "content/scenes.h"

namespace rumble::content {
void addBootServices(World&) {}
void addMenuServices(World&) {}
}  // namespace rumble::content
