#pragma once

namespace rumble {
// The whole program: parses the command line, then plays windowed or headless.
int runApp(int argc, char** argv);
}  // namespace rumble
