#include "app/app.h"

#include <cstdio>

namespace rumble {
int runApp(int, char**) {
  std::puts("Street Rumble");
  return 0;
}
}  // namespace rumble
