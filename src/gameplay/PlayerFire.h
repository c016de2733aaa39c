// One ball: grabbed by a finger that begins on it, aimed by dragging away from it and
// launched, slingshot-style, when the finger lifts; a finger lifted back on the ball takes
// the shot back. In flight it records its velocity and path every frame, and its contact
// handlers make every reaction to the pieces it meets: the ball's own material never
// bounces, so each rebound, pass, stop, stick, speed and size change, push of wind, death
// and fusion happens here.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gameplay/Landmark.h"
#include "gameplay/strength_ring.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

class PlayerFire : public engine::Behaviour {
 public:
  enum STATE : int { _NONE = 0, _READY = 1, _HOLD = 2, _FIRE = 3 };

  // Drag lengths are measured as if on a screen of this size.
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;
  // A touch that begins nearer than this (world units, on the play plane) grabs the ball.
  static constexpr float kGrabDistance = 2.0f;
  // Launch speed in units per second is the strength divided by this.
  static constexpr float kStrengthPerSpeed = 50;
  // A release below this strength, or with the finger back on the ball, takes the shot
  // back: the ball waits again instead of being launched.
  static constexpr float kCancelStrength = 50;

  // The launched ball falls; the aim line then bends the same way.
  bool isGravity = false;
  // Rebounds from plain pieces and from closed one-way walls; without it only bouncers
  // rebound the ball.
  bool iselasticity = false;
  engine::Ref<engine::Rigidbody> mRigidbody;  // the ball's own body, taken on the first frame
  float maxPow = 2000;                        // upper limit of the strength
  float strengthRate = 1;                     // strength per reference pixel of drag, over 5
  float dynamicFriction = 0;
  float staticFriction = 0;
  engine::PhysicMaterialCombine frictionCombine = engine::PhysicMaterialCombine::Minimum;
  bool b_DrawTrajectory = false;              // draw the path actually flown
  engine::Ref<engine::GameObject> g_itemEff;  // the mark shown while a reward item is active

  STATE mSTATE() const { return mmSTATE; }
  void mSTATE(STATE s) { mmSTATE = s; }
  float fireStrength() const { return mfireStrength; }
  void fireStrength(float s) { mfireStrength = s; }
  // Whether lifting the aiming finger where it is now would launch the ball (and not take
  // the shot back); the aim line promises a shot only then.
  bool releaseFires() const { return mmSTATE == _READY && mfireStrength >= kCancelStrength && !fingerOnBall_; }

  // Read by the rules of the other ball and by tests.
  engine::Vector3 velocityBeforeContact() const { return preVelocity; }
  const std::vector<engine::Vector3>& flownPath() const { return prePos; }
  float radius() const { return nowSize; }

  void OnVideoItem(bool b_On);
  // Restores collisions with a one-way wall once the ball has left it for a whole frame.
  engine::Routine PassCheck(engine::Ref<engine::Collider> mCollider);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& hit) override;
  void Describe(engine::Fields& f) override;

 private:
  void TouchCon(const engine::Touch& touch);
  // The point of the play plane under a screen position; none without the stage's camera.
  static std::optional<engine::Vector3> PlanePointUnder(engine::Vector2 screen);
  bool FingerOnBall(engine::Vector2 screen) const;
  void CancelShot();
  void DrawTrajectory(engine::Vector2 dir, float strength);
  void fire(engine::Vector3 force);
  void RecordFlight();
  void PullTowardOther();

  void BreakOnTrigger(engine::Collider& other);
  void BreakOnContact(const engine::Collision& hit);
  void ReactToContact(const engine::Collision& hit);
  void PassOneWay(const engine::Collision& hit);
  void Stick(engine::Transform& piece);
  engine::Vector3 Reflect(const engine::Collision& hitCollision) const;
  engine::Collider* OwnCollider() const;

  STATE mmSTATE = _NONE;
  float mfireStrength = 500;
  StrengthRing strengthRing_;  // shown while aiming
  engine::Vector3 touchStart;
  engine::Vector3 touchEnd;
  int fingerId = -1;
  bool fingerOnBall_ = false;  // where the aiming finger was last seen
  std::shared_ptr<engine::PhysicMaterial> mPhysicMaterial;
  engine::Vector3 preVelocity;
  std::vector<engine::Vector3> prePos;
  float nowSize = 0.43f;
  engine::Ref<engine::LineRenderer> mLineRenderer;
  engine::Ref<PlayerFire> otherPlayerFire;
};
