/*
 * Asks the browser for its WebGL renderer's name, giving an empty string when none is available.
 */
#include <emscripten.h>

#include <cstdlib>

#include "engine/render/gl.h"

namespace rumble::gl {

namespace {
EM_JS(char*, rumble_webgl_renderer, (), {
  var gl = Module.ctx || (typeof GLctx != "undefined" ? GLctx : null);
  if (!gl) return 0;
  var info = gl.getExtension("WEBGL_debug_renderer_info");
  var name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "";
  return name ? allocateUTF8(String(name)) : 0;
});
}  // namespace

std::string webglRenderer() {
  char* name = rumble_webgl_renderer();
  if (!name) return {};
  std::string out = name;
  // The script allocated this copy on the C heap, so it is released here.
  std::free(name);
  return out;
}

}  // namespace rumble::gl
