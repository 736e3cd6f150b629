#include "platform/audio.h"

namespace rumble {

// Without the synthesiser's table every named clip lasts a second.
double clipLength(const std::string& clip) { return clip.empty() ? 0.0 : 1.0; }

}  // namespace rumble
