#include "game/level/instructions.h"

#include "game/level/enemy_ai.h"
#include "game/level/health_controller.h"
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble {

void instructions::start() {
  startRoutine(displayInstructions());
  for (EnemyAI* e : world().findObjectsOfType<EnemyAI>()) enemies.emplace_back(e);
}

void instructions::update() {
  if (!skipHint) return;
  skipHint->text =
      world().input().fillActionTokens(typing > 0 ? "{Submit} to see it all" : "{Submit} to start");
}

Routine instructions::displayInstructions() {
  co_await wait(0.5f);
  for (std::size_t i = 0; !done && mainString && i < mainString->size(); ++i) {
    startRoutine(traverse((*mainString)[i]));
    co_await wait(7.0f);
  }
  // A skip may have opened the level already.
  if (!done) openLevel();
}

void instructions::openLevel() {
  if (text && text->gameObject().parent()) text->gameObject().parent()->setActive(false);
  if (gamescreen) gamescreen->setActive(true);
  if (touchControlsUI) touchControlsUI->setActive(true);
  for (auto& e : enemies) {
    if (!e) continue;  // removed before the level opened
    // One beaten before the level opened stays down.
    if (auto* h = e->getComponent<HealthController>(); h && h->isDead) continue;
    e->setEnabled(true);
    if (auto* agent = e->getComponent<NavAgent>()) agent->setEnabled(true);
  }
  done = true;
}

Routine instructions::traverse(std::string str) {
  if (done) co_return;
  str = world().input().fillActionTokens(str);
  if (!str.empty()) latest = str;
  const int skipsAtStart = skips;
  ++typing;
  std::string shown;
  std::size_t index = 0;
  while (index < str.size()) {
    // One character at a time, never half of a multi-byte one.
    std::size_t next = index + 1;
    while (next < str.size() && (static_cast<unsigned char>(str[next]) & 0xC0) == 0x80) ++next;
    shown.append(str, index, next - index);
    if (text) text->text = shown;
    co_await wait(0.05f);
    if (skips != skipsAtStart) co_return;  // finished by a skip, which wrote the whole line
    index = next;
  }
  --typing;
}

void instructions::Skip() {
  if (done) return;
  if (typing > 0) {
    ++skips;
    typing = 0;
    if (text) text->text = latest;
    return;
  }
  openLevel();
}

}  // namespace rumble
