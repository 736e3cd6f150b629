#include "engine/window/window.h"

#include <SDL.h>

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "engine/render/app_icon.h"
#include "engine/render/gl.h"
#include "platform/log.h"

namespace {
// Mesa and the display libraries keep allocations for the life of the process that LeakSanitizer reports
// and cannot attribute; once a GL context exists, the leak check at exit is meaningless.
bool gContextCreated = false;
}  // namespace

extern "C" int __lsan_is_turned_off() {
  return gContextCreated ? 1 : 0;
}

namespace rumble {

namespace {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void dropWaylandLog(const char*, va_list) {}
#endif

// Outside a login session (no XDG_RUNTIME_DIR) libwayland, which SDL loads to look for a compositor, writes
// "error: XDG_RUNTIME_DIR is invalid or not set in the environment." straight to stderr. With neither that
// nor WAYLAND_DISPLAY there is no compositor to reach, so its line says nothing our own error does not:
// its handler is swapped for a silent one in the library SDL loads (a soname is loaded once per process,
// and the handle is never closed). Wherever a compositor could answer, libwayland keeps its say.
void quietWaylandWithoutASession() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  auto set = [](const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
  };
  if (set("WAYLAND_DISPLAY") || set("XDG_RUNTIME_DIR")) return;
  // A driver asked for by name (offscreen for screenshots) never looks for a compositor.
  if (const char* driver = SDL_getenv("SDL_VIDEODRIVER");
      driver && *driver && !std::strstr(driver, "wayland"))
    return;
  void* lib = SDL_LoadObject("libwayland-client.so.0");
  if (!lib) {
    SDL_ClearError();
    return;
  }
  using Handler = void (*)(const char*, va_list);
  if (auto setHandler =
          reinterpret_cast<void (*)(Handler)>(SDL_LoadFunction(lib, "wl_log_set_handler_client")))
    setHandler(&dropWaylandLog);
  else
    SDL_ClearError();
#endif
}

SDL_GLContext tryContext(SDL_Window* w, bool es) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  return SDL_GL_CreateContext(w);
}
}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Window> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // Default priority: the same hint given in the environment still wins. (The window's X11 class and
  // Wayland app id are the binary's name, "rumble": the desktop entry's StartupWMClass names it.)
  SDL_SetHintWithPriority(SDL_HINT_APP_NAME, config.appName.c_str(), SDL_HINT_DEFAULT);
  quietWaylandWithoutASession();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("video: ") + SDL_GetError());
  // With no display to be had SDL falls back to drawing nowhere (its offscreen or dummy driver): a window
  // nobody sees. That is only right when asked for.
  if (const char* driver = SDL_GetCurrentVideoDriver()) {
    const std::string d = driver;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool wanted = asked && std::string(asked).find(d) != std::string::npos;
    if ((d == "offscreen" || d == "dummy") && !wanted) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      auto env = [](const char* name) {
        const char* v = SDL_getenv(name);
        return std::string(name) + "=" + (v && *v ? "'" + std::string(v) + "'" : std::string("(unset)"));
      };
      return fail("no display could be opened (" + env("DISPLAY") + ", " + env("WAYLAND_DISPLAY") + ", " +
                  env("XDG_RUNTIME_DIR") +
                  "); use --headless, or SDL_VIDEODRIVER=offscreen to draw without a display");
    }
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height, flags);
  if (!w) return fail(std::string("window: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
  bool es = true;  // a page has WebGL 2, which is OpenGL ES 3.0
#else
  bool es = false;
#endif
  SDL_GLContext ctx = tryContext(w, es);
  if (!ctx && !es) {
    es = true;
    ctx = tryContext(w, true);
  }
  if (!ctx) {
    std::string why = std::string("OpenGL context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    return fail(why);
  }
  gContextCreated = true;
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
  win->es_ = es;
  win->fullscreen_ = config.fullscreen;
#ifndef __EMSCRIPTEN__
  if (config.iconSize > 0) win->setIcon(paintAppIcon(config.iconSize), config.iconSize);
#endif
  gl::setEs(es);
  std::string missing;
  if (!gl::load(&missing)) return fail("OpenGL entry point missing: " + missing);
  SDL_GL_SetSwapInterval(0);  // the frame loop paces itself (30 or 60 frames a second)
  return win;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarning(std::string("fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
}

void Window::setIcon(const std::vector<std::uint8_t>& rgba, int size) {
  if (size <= 0 || rgba.size() < static_cast<std::size_t>(size) * size * 4) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), size, size,
                                                         32, size * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) {
    logWarning(std::string("window icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, icon);  // SDL keeps a copy
  SDL_FreeSurface(icon);
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

namespace {
std::string glString(GLenum e) {
#ifdef __EMSCRIPTEN__
  // WebGL calls every renderer "WebKit WebGL"; the device behind it comes from the debug extension.
  if (e == GL_RENDERER)
    if (std::string r = gl::webglRenderer(); !r.empty()) return r;
#endif
  const GLubyte* s = gl::GetString(e);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}
}  // namespace

std::string Window::glDescription() const {
  auto str = [](GLenum e) {
    std::string s = glString(e);
    return s.empty() ? std::string("?") : s;
  };
  return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

bool Window::softwareRenderer() const {
  std::string name = glString(GL_RENDERER);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

std::vector<std::uint8_t> Window::readPixels(int& width, int& height) const {
  Vec2 d = drawableSize();
  width = static_cast<int>(d.x);
  height = static_cast<int>(d.y);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  if (rows.empty()) return rows;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; pictures are stored top row first.
  std::vector<std::uint8_t> out(rows.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.data() + (height - 1 - y) * stride, stride, out.data() + y * stride);
  for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

}  // namespace rumble
