#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all there is).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

struct SDL_Window;

namespace rumble {

struct WindowConfig {
  std::string title = "Street Rumble";
  std::string appName = "Street Rumble";  // what the sound server and the session show
  int iconSize = 128;                     // 0: no window icon
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool hidden = false;  // tests and benchmarks draw without showing anything
};

class Window {
 public:
  // Opens the window and its context and loads the GL entry points. Null (with the reason) on failure.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the framebuffer in pixels, and of the window in the units pointer events use.
  Vec2 drawableSize() const;
  Vec2 windowSize() const;
  void setFullscreen(bool on);
  // RGBA rows, top first, `size` pixels square.
  void setIcon(const std::vector<std::uint8_t>& rgba, int size);
  bool fullscreen() const { return fullscreen_; }
  void swap();
  SDL_Window* sdl() const { return window_; }
  bool isEs() const { return es_; }
  std::string glDescription() const;
  // True when the GL drawing is done by the CPU (Mesa's llvmpipe or softpipe, SwiftShader, ...).
  bool softwareRenderer() const;

  // Reads the default framebuffer as RGBA rows from the top (call before swap).
  std::vector<std::uint8_t> readPixels(int& width, int& height) const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool es_ = false;
};

// Writes RGBA rows (top first) as a PNG file. False with one error line when it cannot.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace rumble
