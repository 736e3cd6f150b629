// Trigger contacts: the overlapping pairs after each step, compared with the step before, and delivered
// to both sides once the step is over.
#include <algorithm>

#include "engine/physics/bullet_mirror.h"

namespace rumble {

// Drops every overlap of slot i; with `out`, the events are appended there.
void PhysicsSystem::Impl::dropPairs(int i, std::vector<Event>* out) {
  auto keep = previous.begin();
  for (auto it = previous.begin(); it != previous.end(); ++it) {
    int a = keyFirst(*it), b = keySecond(*it);
    if (a == i || b == i) {
      if (out) out->push_back({Contact::Exit, a, b, colliders[a].gen, colliders[b].gen});
    } else {
      *keep++ = *it;
    }
  }
  previous.erase(keep, previous.end());
}

void PhysicsSystem::Impl::collectContacts() {
  current.clear();
  const int n = dispatcher.getNumManifolds();
  for (int m = 0; m < n; ++m) {
    const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
    const btCollisionObject* a = man->getBody0();
    const btCollisionObject* b = man->getBody1();
    if (!((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      continue;
    const bool plain = a->getUserIndex2() == kStandaloneNode && b->getUserIndex2() == kStandaloneNode;
    for (int p = 0; p < man->getNumContacts(); ++p) {
      const btManifoldPoint& pt = man->getContactPoint(p);
      if (pt.getDistance() >= 0) continue;
      int ca = colliderOf(a, pt.m_index0);
      int cb = colliderOf(b, pt.m_index1);
      if (ca < 0 || cb < 0 || ca == cb) continue;
      // Contacts wait until both sides have had their start call.
      if (!colliders[ca].c->started() || !colliders[cb].c->started()) continue;
      current.push_back(pairKey(ca, cb));
      if (plain) break;
    }
  }
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());

  auto ev = [this](Contact k, std::uint64_t key) {
    int a = keyFirst(key), b = keySecond(key);
    events.push_back({k, a, b, colliders[a].gen, colliders[b].gen});
  };
  std::size_t i = 0, j = 0;
  while (i < previous.size() || j < current.size()) {
    if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
      ev(Contact::Exit, previous[i++]);
    } else if (i == previous.size() || current[j] < previous[i]) {
      ev(Contact::Enter, current[j++]);
    } else {
      ev(Contact::Stay, current[j]);
      ++i;
      ++j;
    }
  }
  previous.swap(current);
}

// Calls every live component of `receiver` with the other side's collider.
void PhysicsSystem::Impl::deliverTo(Contact kind, GameObject& receiver, int otherSlot,
                                    std::uint32_t otherGen) {
  std::weak_ptr<void> alive = receiver.lifeToken();
  for (std::size_t i = 0;; ++i) {
    if (alive.expired() || receiver.isDestroyed() || !receiver.activeInHierarchy()) return;
    const auto& comps = receiver.components();
    if (i >= comps.size()) return;
    Component* comp = comps[i].get();
    if (comp->lifeToken().expired()) continue;
    Collider* other = live(otherSlot, otherGen);
    if (!other) return;
    switch (kind) {
      case Contact::Enter:
        comp->onTriggerEnter(*other);
        break;
      case Contact::Stay:
        comp->onTriggerStay(*other);
        break;
      case Contact::Exit:
        comp->onTriggerExit(*other);
        break;
    }
  }
}

void PhysicsSystem::Impl::deliver(const Event& e) {
  Collider* a = live(e.a, e.genA);
  Collider* b = live(e.b, e.genB);
  if (!a || !b) return;
  // The trigger's side hears it first.
  bool aFirst = a->isTrigger() || !b->isTrigger();
  Event ev = e;
  if (!aFirst) {
    std::swap(ev.a, ev.b);
    std::swap(ev.genA, ev.genB);
  }
  deliverSide(ev.kind, ev.a, ev.genA, ev.b, ev.genB);
  deliverSide(ev.kind, ev.b, ev.genB, ev.a, ev.genA);
}

// The collider's own object hears it, then the object of the body it is part of.
void PhysicsSystem::Impl::deliverSide(Contact kind, int self, std::uint32_t selfGen, int other,
                                      std::uint32_t otherGen) {
  Collider* c = live(self, selfGen);
  if (!c) return;
  deliverTo(kind, c->owner(), other, otherGen);
  const ColliderSlot& s = colliders[self];
  if (!live(self, selfGen) || !s.bodyObj || s.bodyLife.expired()) return;
  deliverTo(kind, *s.bodyObj, other, otherGen);
}

void PhysicsSystem::Impl::dispatch() {
  if (tearingDown) {
    events.clear();
    return;
  }
  // Index loop: a callback may queue more (a ray cast that notices a switched-off collider).
  for (std::size_t k = 0; k < events.size(); ++k) {
    Event e = events[k];
    deliver(e);
  }
  events.clear();
}

}  // namespace rumble
