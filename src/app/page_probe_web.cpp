// The page's window into the running game, for the browser tests that drive it with touches: where an
// object's UI sits on the canvas and what it shows, by object path (the facts a scenario's `print`
// gives), and the current scene. Read-only: nothing here changes the game.
#include <SDL.h>
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/frame_loop.h"
#include "engine/render/ui_renderer.h"
#include "platform/kits.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {
namespace {

nlohmann::json probe(World& world, const std::string& path) {
  nlohmann::json j;
  j["scene"] = world.sceneName();
  j["frame"] = world.clock().frameCount();
  j["time"] = world.clock().time();
  int w = 0, h = 0;
  if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(win, &w, &h);
  j["screen"] = {w, h};
  if (path.empty()) {
    // Where the fight stands, on the ground plane: the player, the opponents still up, and the way the
    // camera looks (the touch stick's "up").
    auto flat = [](Vec3 v) { return nlohmann::json::array({v.x, v.z}); };
    for (GameObject* p : world.findObjectsWithTag("Player"))
      if (p->activeInHierarchy()) j["player"] = flat(p->position());
    j["opponents"] = nlohmann::json::array();
    for (GameObject* e : world.findObjectsWithTag("Enemy"))
      if (e->activeInHierarchy()) j["opponents"].push_back(flat(e->position()));
    if (GameObject* cam = world.find("Main Camera")) j["view"] = flat(cam->forward());
    return j;
  }
  j["path"] = path;
  GameObject* o = world.find(path);
  j["found"] = o != nullptr;
  if (!o) return j;
  j["shown"] = o->activeInHierarchy();
  const Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
  UiElement* ui = o->getComponent<Button>();
  if (!ui) ui = o->getComponent<Joystick>();
  if (!ui) ui = o->getComponent<Image>();
  if (!ui) ui = o->getComponent<Text>();
  if (ui) {
    Rect r = ui->screenRect(screen, safeInsetsFor(screen));
    j["rect"] = {r.x, r.y, r.w, r.h};
  }
  if (auto* b = o->getComponent<Button>()) j["interactable"] = b->interactable;
  Text* t = o->getComponent<Text>();
  if (!t)
    if (GameObject* label = o->findChild("Label")) t = label->getComponent<Text>();
  if (t) j["text"] = t->text;
  return j;
}

}  // namespace
}  // namespace rumble

// JSON about PATH (or just the scene when PATH is empty); the text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rumble_probe(const char* path) {
  static std::string out;
  rumble::FrameSource* run = rumble::currentPageRun();
  rumble::World* world = run ? run->world() : nullptr;
  out = world ? rumble::probe(*world, path ? path : "").dump() : std::string("{\"running\":false}");
  return out.c_str();
}
