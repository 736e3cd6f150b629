// Until the renderer lands: a windowed run plays headless.
#include "app/app.h"

namespace rumble {
int runWindowed(const AppOptions& options) { return runHeadless(options); }
}  // namespace rumble
