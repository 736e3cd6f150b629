#include "engine/render/gl.h"

#include <SDL.h>

namespace rumble::gl {

#define RUMBLE_GL_DEFINE(name, upper) PFNGL##upper##PROC name = nullptr;
RUMBLE_GL_FUNCTIONS(RUMBLE_GL_DEFINE)
#undef RUMBLE_GL_DEFINE

namespace {
bool gEs = false;
}

bool load(std::string* missing) {
#define RUMBLE_GL_LOAD(name, upper)                                               \
  name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) {                                                                    \
    if (missing) *missing = "gl" #name;                                           \
    return false;                                                                 \
  }
  RUMBLE_GL_FUNCTIONS(RUMBLE_GL_LOAD)
#undef RUMBLE_GL_LOAD
  return true;
}

bool isEs() {
  return gEs;
}
void setEs(bool es) {
  gEs = es;
}

// NOPERSPECTIVE marks outputs laid out in window pixels (the stretch, the sky, the UI): their w is one,
// so the perspective correction changes nothing but costs the software rasteriser work per pixel and
// input. OpenGL ES 3.0 has no such qualifier; there the word is dropped.
const char* shaderHeader() {
  return gEs ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
               "#define NOPERSPECTIVE\n"
             : "#version 330 core\n#define NOPERSPECTIVE noperspective\n";
}

}  // namespace rumble::gl
