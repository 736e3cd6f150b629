#include "engine/physics/broadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <utility>

namespace rumble {

namespace {

constexpr int kActiveStage = 0;
constexpr int kPassiveStage = btDbvtBroadphase::STAGECOUNT;

// The proxies of one stage form a doubly linked list (Bullet's own bookkeeping, kept so that its
// destroyProxy finds them).
void unlink(btDbvtProxy* p, btDbvtProxy*& root) {
  if (p->links[0])
    p->links[0]->links[1] = p->links[1];
  else
    root = p->links[1];
  if (p->links[1]) p->links[1]->links[0] = p->links[0];
  p->links[0] = p->links[1] = nullptr;
}
void link(btDbvtProxy* p, btDbvtProxy*& root) {
  p->links[0] = nullptr;
  p->links[1] = root;
  if (root) root->links[0] = p;
  root = p;
}

struct PairCollector : btDbvt::ICollide {
  btDbvtBroadphase& bp;
  explicit PairCollector(btDbvtBroadphase& b) : bp(b) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btDbvtProxy*>(a->data);
    auto* pb = static_cast<btDbvtProxy*>(b->data);
    if (pa > pb) std::swap(pa, pb);
    bp.m_paircache->addOverlappingPair(pa, pb);
    ++bp.m_newpairs;
  }
};

}  // namespace

bool SplitBroadphase::passive(const btBroadphaseProxy* proxy) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return o && o->isStaticOrKinematicObject() &&
         !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int group, int mask,
                                                btDispatcher* dispatcher) {
  m_stageCurrent = kActiveStage;
  const auto* object = static_cast<const btCollisionObject*>(userPtr);
  if (!object || !object->isStaticOrKinematicObject() ||
      (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
  // As Bullet makes one (and frees it in destroyProxy), but straight into the passive tree.
  auto* p = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
  p->m_uniqueId = ++m_gid;
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  box.Expand(btVector3(kSlack, kSlack, kSlack));
  p->leaf = m_sets[1].insert(box, p);
  p->stage = kPassiveStage;
  link(p, m_stageRoots[kPassiveStage]);
  findPairs(p->leaf);
  return p;
}

// Moves a proxy from the active tree into the passive one, dropping the pairs it may no longer have.
void SplitBroadphase::makePassive(btDbvtProxy* p, btDispatcher* dispatcher) {
  unlink(p, m_stageRoots[p->stage]);
  m_sets[0].remove(p->leaf);
  m_paircache->removeOverlappingPairsContainingProxy(p, dispatcher);
  btDbvtVolume box = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
  box.Expand(btVector3(kSlack, kSlack, kSlack));
  p->leaf = m_sets[1].insert(box, p);
  p->stage = kPassiveStage;
  link(p, m_stageRoots[kPassiveStage]);
  m_needcleanup = true;
  findPairs(p->leaf);
}

void SplitBroadphase::findPairs(btDbvtNode* leaf) {
  PairCollector collector(*this);
  m_sets[0].collideTTpersistentStack(m_sets[0].m_root, leaf, collector);
}

void SplitBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  const bool wantPassive = passive(p);
  if (!wantPassive) {
    // Active ones keep Bullet's handling; a passive one that became active moves back to that tree.
    m_stageCurrent = kActiveStage;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  if (p->stage != kPassiveStage) {
    makePassive(p, dispatcher);
    return;
  }
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  if (p->leaf->volume.Contain(box)) return;
  box.Expand(btVector3(kSlack, kSlack, kSlack));
  m_sets[1].update(p->leaf, box);
  m_needcleanup = true;
  findPairs(p->leaf);
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // Bullet's step without its staging (which would move resting active proxies into the passive tree),
  // and with every new pair found where it appears (in createProxy and setAabb).
  m_sets[0].optimizeIncremental(1 + (m_sets[0].m_leaves * m_dupdates) / 100);
  m_sets[1].optimizeIncremental(1 + (m_sets[1].m_leaves * m_fupdates) / 100);
  if (m_needcleanup) {
    // Pairs whose boxes came apart go, a share of the cache each step, as Bullet does it.
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    if (pairs.size() > 0) {
      int ni = btMin(pairs.size(), btMax<int>(m_newpairs, (pairs.size() * m_cupdates) / 100));
      for (int i = 0; i < ni; ++i) {
        btBroadphasePair& pair = pairs[(m_cid + i) % pairs.size()];
        auto* pa = static_cast<btDbvtProxy*>(pair.m_pProxy0);
        auto* pb = static_cast<btDbvtProxy*>(pair.m_pProxy1);
        if (!Intersect(pa->leaf->volume, pb->leaf->volume)) {
          m_paircache->removeOverlappingPair(pa, pb, dispatcher);
          --ni;
          --i;
        }
      }
      m_cid = pairs.size() > 0 ? (m_cid + ni) % pairs.size() : 0;
    }
  }
  ++m_pid;
  m_newpairs = 1;
  m_needcleanup = false;
  performDeferredRemoval(dispatcher);
}

}  // namespace rumble
