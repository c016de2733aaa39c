// Behaviours: components with per-frame hooks, contact callbacks, routines and delayed
// calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace engine {

class Collider;    // platform/physics.h
struct Collision;  // platform/physics.h

class Behaviour : public Component {
 public:
  Behaviour();
  ~Behaviour() override;
  // A disabled behaviour gets no Start/Update/FixedUpdate/contact calls.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  // Contacts, delivered after the physics step to the behaviours of the object that owns
  // the collider (and of its rigid body's object). Handlers may change the world freely.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Runs the routine's first step now; later steps are resumed by the engine once their
  // wait is over. The routine ends early when this behaviour is destroyed or its object is
  // deactivated. Returns an id for StopCoroutine (0 when it already finished).
  std::uint64_t StartCoroutine(Routine routine);
  void StopCoroutine(std::uint64_t id);
  void StopAllCoroutines();
  std::size_t RunningRoutines() const;

  // Calls fn after `seconds` of scaled game time (in the delayed-call phase). Delayed
  // calls outlive deactivation and disabling; they are dropped when this behaviour is
  // destroyed or by CancelInvoke.
  void Invoke(std::function<void()> fn, float seconds);
  template <class B>
  void Invoke(void (B::*method)(), float seconds) {
    B* self = static_cast<B*>(this);
    Invoke([self, method] { (self->*method)(); }, seconds);
  }
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class Engine;
  friend class Routine;
  struct RoutineSlot;
  bool enabled_ = true;
  bool started_ = false;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  void ResumeRoutines();
  void DropRoutines();
};

}  // namespace engine
