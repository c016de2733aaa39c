// Contacts of a step: which collider pairs touch, what began, went on and ended, and the
// calls to the behaviours on both sides.
#include <algorithm>

#include "platform/bullet/spare_buffer.h"
#include "platform/bullet/world_state.h"

namespace engine::bullet {

namespace {

struct Found {
  Touch touch;
  const btPersistentManifold* manifold;
  bool loIsBody0;
};

void CopyPoints(const Found& f, ContactEvent& ev) {
  const btPersistentManifold& m = *f.manifold;
  ev.pointCount = std::min(m.getNumContacts(), static_cast<int>(ev.points.size()));
  for (int i = 0; i < ev.pointCount; ++i) {
    const btManifoldPoint& cp = m.getContactPoint(i);
    // Bullet's normal points from body 1 toward body 0.
    Vector3 normal = FromBullet(cp.m_normalWorldOnB);
    ev.points[i] = {(FromBullet(cp.getPositionWorldOnA()) + FromBullet(cp.getPositionWorldOnB())) * 0.5f,
                    f.loIsBody0 ? normal : -normal, cp.getDistance()};
  }
}

// Orders by pair, equal pairs in the order found. Unlike std::stable_sort this needs no
// buffer; a step has a few dozen contacts at most.
void SortByPair(std::vector<Found>& found) {
  for (std::size_t i = 1; i < found.size(); ++i) {
    for (std::size_t j = i; j > 0 && found[j].touch.key < found[j - 1].touch.key; --j)
      std::swap(found[j], found[j - 1]);
  }
}

// True when the object or one of its parents is being destroyed.
bool Doomed(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().DestroyRequested()) return true;
  return false;
}

template <class Call>
void CallBehaviours(const Ref<GameObject>& target, const Call& call) {
  GameObject* go = target.get();
  if (!go || Doomed(*go)) return;
  // Handlers may add components to this very object: walk a copy.
  SpareBuffer<Ref<Behaviour>> behaviours;
  for (auto& c : go->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours->emplace_back(b);
  for (auto& ref : *behaviours) {
    Behaviour* b = ref.get();
    if (b && b->isActiveAndEnabled() && !b->DestroyRequested() && !Doomed(b->gameObject())) call(*b);
  }
}

// The collider's own object, then its body's object when that is another one.
template <class Call>
void Notify(const Ref<Collider>& self, const Ref<Rigidbody>& body, const Call& call) {
  Collider* c = self.get();
  if (!c) return;
  Ref<GameObject> own(&c->gameObject());
  Ref<GameObject> owner;
  if (Rigidbody* rb = body.get(); rb && &rb->gameObject() != &c->gameObject())
    owner = Ref<GameObject>(&rb->gameObject());
  CallBehaviours(own, call);
  CallBehaviours(owner, call);
}

}  // namespace

bool WorldState::WasTouching(const PairKey& key) const {
  auto at = std::lower_bound(touching.begin(), touching.end(), key,
                             [](const Touch& t, const PairKey& k) { return t.key < k; });
  return at != touching.end() && at->key == key && !at->trigger;
}

void WorldState::CollectContacts() {
  SpareBuffer<Found> found;
  std::vector<Found>& now = *found;
  btDispatcher& d = bt->dispatcher;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    const bool trigger = !oa->hasContactResponse() || !ob->hasContactResponse();
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderProxy* pa = ProxyOf(oa, first.m_index0);
    ColliderProxy* pb = ProxyOf(ob, first.m_index1);
    if (!pa || !pb || !pa->collider || !pb->collider || pa == pb) continue;
    if (!Interacts(oa, ob) || IsIgnored(pa->id, pb->id)) continue;
    // Points within the contact margin come before the shapes meet. A trigger contact
    // holds only while they overlap; a solid one begins when they touch, as a query would
    // see it, and lasts while the solver keeps its points, so that a ball resting on a
    // piece, or pushed by it, is not heard again at every step.
    float nearest = m->getContactPoint(0).getDistance();
    for (int j = 1; j < n; ++j) nearest = std::min(nearest, m->getContactPoint(j).getDistance());
    if (trigger ? nearest > 0 : nearest > kTouchTolerance && !WasTouching(PairKey::Of(pa->id, pb->id))) continue;
    const bool aLow = pa->id < pb->id;
    ColliderProxy* lo = aLow ? pa : pb;
    ColliderProxy* hi = aLow ? pb : pa;
    Touch t{PairKey::Of(pa->id, pb->id),
            trigger,
            Ref<Collider>(lo->collider),
            Ref<Collider>(hi->collider),
            Ref<Rigidbody>(lo->body ? lo->body->rigidbody : nullptr),
            Ref<Rigidbody>(hi->body ? hi->body->rigidbody : nullptr)};
    now.push_back({std::move(t), m, aLow});
  }
  SortByPair(now);
  now.erase(
      std::unique(now.begin(), now.end(), [](const Found& a, const Found& b) { return a.touch.key == b.touch.key; }),
      now.end());

  // Merge with the touches of the previous step; both lists are ordered by pair.
  using Kind = ContactEvent::Kind;
  events.clear();
  auto begin = [&](const Found& f) {
    if (f.touch.trigger) {
      events.push_back({Kind::TriggerEnter, f.touch, {}});
    } else {
      CopyPoints(f, events.emplace_back(ContactEvent{Kind::CollisionEnter, f.touch}));
    }
  };
  auto end = [&](const Touch& t) {
    if (t.trigger) events.push_back({Kind::TriggerExit, t, {}});
  };
  std::size_t i = 0, j = 0;
  while (i < touching.size() || j < now.size()) {
    if (j == now.size() || (i < touching.size() && touching[i].key < now[j].touch.key)) {
      end(touching[i++]);
    } else if (i == touching.size() || now[j].touch.key < touching[i].key) {
      begin(now[j++]);
    } else {
      // Still touching. A pair that turned from trigger to solid (or back) begins anew.
      const Found& f = now[j];
      if (f.touch.trigger != touching[i].trigger) {
        begin(f);
      } else if (f.touch.trigger) {
        events.push_back({Kind::TriggerStay, f.touch, {}});
      }
      ++i;
      ++j;
    }
  }
  touching.clear();
  for (Found& f : now) touching.push_back(std::move(f.touch));
}

void WorldState::DeliverContacts() {
  using Kind = ContactEvent::Kind;
  // Handlers may change the world, including this list's owner: deliver from a copy.
  SpareBuffer<ContactEvent> batch;
  batch->swap(events);
  for (const ContactEvent& ev : *batch) {
    const Touch& t = ev.touch;
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& self = side == 0 ? t.lo : t.hi;
      const Ref<Collider>& other = side == 0 ? t.hi : t.lo;
      const Ref<Rigidbody>& selfBody = side == 0 ? t.loBody : t.hiBody;
      const Ref<Rigidbody>& otherBody = side == 0 ? t.hiBody : t.loBody;
      // A collider that left the world during earlier calls takes no further part.
      if (!self || !other || !PhysicsAccess::Proxy(*self) || !PhysicsAccess::Proxy(*other)) continue;
      switch (ev.kind) {
        case Kind::TriggerEnter:
          Notify(self, selfBody, [&](Behaviour& b) {
            if (other) b.OnTriggerEnter(*other);
          });
          break;
        case Kind::TriggerStay:
          Notify(self, selfBody, [&](Behaviour& b) {
            if (other) b.OnTriggerStay(*other);
          });
          break;
        case Kind::TriggerExit:
          Notify(self, selfBody, [&](Behaviour& b) {
            if (other) b.OnTriggerExit(*other);
          });
          break;
        case Kind::CollisionEnter: {
          Collider* hit = other.get();
          Rigidbody* hitBody = otherBody.get();
          GameObject* hitObject = hitBody ? &hitBody->gameObject() : &hit->gameObject();
          SpareBuffer<ContactPoint> contacts;
          for (int i = 0; i < ev.pointCount; ++i) {
            const ContactEvent::Point& p = ev.points[i];
            contacts->push_back({p.point, side == 0 ? p.normal : -p.normal, p.separation, self.get(), hit});
          }
          Collision c{hit, hitBody, hitObject, &hitObject->transform(), std::move(*contacts)};
          Notify(self, selfBody, [&](Behaviour& b) {
            if (other && self) b.OnCollisionEnter(c);
          });
          *contacts = std::move(c.contacts);
          break;
        }
      }
    }
  }
}

}  // namespace engine::bullet
