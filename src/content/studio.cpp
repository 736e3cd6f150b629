#include "content/studio.h"

#include "content/level_parts.h"
#include "content/shapes.h"
#include "platform/camera.h"
#include "platform/render.h"

namespace rumble::content {

namespace {

void turn(GameObject& figure, const char* path, Vec3 degrees) {
  if (GameObject* j = figure.findPath(path))
    j->setLocalRotation(Quat::euler(degrees.x, degrees.y, degrees.z));
}

// Fists up by the chin, one foot ahead: how each of them waits for the next opponent.
void guard(GameObject& figure, int style) {
  const float lead = style == 2 ? 14 : 8;
  turn(figure, "Hips/Spine", {4, style == 1 ? -12.0f : -18.0f, 0});
  turn(figure, "Hips/Spine/L_Shoulder", {32, 0, -16});
  turn(figure, "Hips/Spine/L_Shoulder/L_Elbow", {112, 0, 0});
  turn(figure, "Hips/Spine/R_Shoulder", {22, 0, 18});
  turn(figure, "Hips/Spine/R_Shoulder/R_Elbow", {125, 0, 0});
  turn(figure, "Hips/L_Hip", {lead, 0, -5});
  turn(figure, "Hips/L_Hip/L_Knee", {-lead, 0, 0});
  turn(figure, "Hips/R_Hip", {-lead, 0, 6});
  turn(figure, "Hips/R_Hip/R_Knee", {-6, 0, 0});
  turn(figure, "Hips/Spine/Head", {-4, 10, 0});
}

}  // namespace

std::function<void(World&)> fighterStage(const FighterLook& f) {
  return [f](World& w) {
    GameObject& cam = w.createObject("Camera");
    // Head to foot with a hand's width to spare: the outline (hair, hat, shorts, a coat's tail) is what
    // tells the three apart.
    cam.setPosition({0.05f, 1.5f, 3.45f});
    cam.lookAt({0.05f, 0.99f, 0});
    auto& camera = cam.addComponent<Camera>();
    camera.setFieldOfView(36);
    camera.clearColor = {0.16f, 0.14f, 0.24f, 1};
    GameObject& sun = w.createObject("Sun");
    sun.setRotation(Quat::euler(-38, 28, 0));
    auto& light = sun.addComponent<Light>();
    light.color = {1.0f, 0.86f, 0.7f, 1};
    // The card's colour from behind, as a shop sign's glow.
    GameObject& rim = w.createObject("Rim");
    rim.setPosition({-1.3f, 2.3f, -1.0f});
    auto& glow = rim.addComponent<Light>();
    glow.kind = Light::Kind::Point;
    glow.color = f.accent;
    glow.intensity = 2.2f;
    glow.range = 5;

    GameObject& street = w.createObject("Street");
    mesh(street, MeshShape::Box, {14, 0.1f, 10}, {0.36f, 0.36f, 0.38f, 1}, {0, -0.05f, 0}).pattern = "road";
    part(street, "Kerb", MeshShape::Box, {14, 0.16f, 0.3f}, {0.6f, 0.6f, 0.61f, 1}, {0, 0.08f, -1.6f});
    part(street, "Pavement", MeshShape::Box, {14, 0.14f, 2}, {0.48f, 0.47f, 0.46f, 1}, {0, 0.07f, -2.8f});
    auto* wall = part(street, "Wall", MeshShape::Box, {14, 6, 0.4f}, darker(f.accent, 0.55f), {0, 3, -3.8f})
                     .getComponent<MeshRenderer>();
    wall->pattern = "bricks";
    // A shop's lit sign box on a dark board, and the lamp over the door beside it.
    part(street, "SignBoard", MeshShape::Box, {1.9f, 0.7f, 0.08f}, {0.07f, 0.07f, 0.08f, 1},
         {-1.45f, 2.2f, -3.56f});
    auto* sign = part(street, "Sign", MeshShape::Box, {1.7f, 0.5f, 0.06f}, f.accent, {-1.45f, 2.2f, -3.5f})
                     .getComponent<MeshRenderer>();
    sign->emissive = 0.9f;
    part(street, "Door", MeshShape::Box, {1.0f, 2.1f, 0.06f}, {0.1f, 0.09f, 0.1f, 1}, {1.7f, 1.05f, -3.57f});
    auto* lamp = part(street, "Lamp", MeshShape::Sphere, {0.22f, 0.22f, 0.22f}, {1.0f, 0.86f, 0.6f, 1},
                      {1.7f, 2.3f, -3.45f})
                     .getComponent<MeshRenderer>();
    lamp->emissive = 1;

    GameObject& figure = w.createObject("Fighter");
    figure.setRotation(Quat::euler(0, 180 - 20, 0));
    Look look = lookOf(f);
    look.closeUp = true;
    buildFigure(figure, look);
    guard(figure, f.index);
  };
}

std::function<void(World&)> streetStage() {
  return [](World& w) {
    // The camera first: the street gives it its sky colour as it is built.
    GameObject& cam = w.createObject("Camera");
    cam.setPosition({-40, 1.4f, 7.5f});
    cam.lookAt({-26, 2.1f, -1});
    auto& camera = cam.addComponent<Camera>();
    camera.setFieldOfView(50);
    buildStreet(w, "streets/downtown");
    camera.clearColor = {0.32f, 0.24f, 0.38f, 1};  // dusk, whatever the street's own sky
    GameObject& sun = w.createObject("Sun");
    sun.setRotation(Quat::euler(-18, -45, 0));  // low, from behind the camera: the faces are lit
    auto& light = sun.addComponent<Light>();
    light.color = {1.0f, 0.72f, 0.5f, 1};
    light.intensity = 0.9f;
    // Either side of the menu's buttons, between two parked cars: the first alone on the left, squaring
    // up to the other two.
    const Vec3 spots[] = {{-36.2f, 0, 0.2f}, {-31.8f, 0, 7.4f}, {-28.8f, 0, 6.6f}};
    const float turns[] = {140, 100, 112};
    for (const FighterLook& f : kFighters) {
      GameObject& figure = w.createObject("Fighter");
      figure.setPosition(spots[f.index]);
      figure.setRotation(Quat::euler(0, turns[f.index], 0));
      Look look = lookOf(f);
      look.closeUp = true;
      buildFigure(figure, look);
      guard(figure, f.index);
    }
  };
}

}  // namespace rumble::content
