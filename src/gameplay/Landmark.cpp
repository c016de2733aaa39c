#include "gameplay/Landmark.h"

#include "gameplay/piece_kinds.h"
#include "gameplay/piece_look.h"
#include "gameplay/stage_layers.h"
#include "platform/physics.h"

void Landmark::Describe(engine::Fields& f) {
  f("mTYPE", mTYPE);
  f("addVelocity", addVelocity);
  f("changeSize", changeSize);
  f("windVelocity", windVelocity);
  f("mWAY", mWAY);
}

bool Landmark::IsTriggerKind(TYPE t) { return piece_kinds::Of(t).trigger; }

bool Landmark::IsKnownKind(TYPE t) { return piece_kinds::Find(t) != nullptr; }

bool Landmark::OpensFor(WAY way, engine::Vector3 velocity) {
  switch (way) {
    case _RIGHT:
      return velocity.x > 0;
    case _LEFT:
      return velocity.x < 0;
    case _UP:
      return velocity.y > 0;
    case _DOWN:
      return velocity.y < 0;
  }
  return false;
}

void Landmark::Start() {
  piece_look::DressPiece(*this);
  engine::GameObject& go = gameObject();
  if (IsTriggerKind(mTYPE)) {
    if (auto* body = go.GetComponent<engine::Rigidbody>()) engine::Destroy(*body);
    auto* collider = go.GetComponent<engine::Collider>();
    if (!collider) collider = &go.AddComponent<engine::BoxCollider>();
    collider->SetTrigger(true);
    // Off the layer that rebound and aim casts look at, so zones never bend a path.
    go.SetLayer(stage_layers::kTriggerPieces);
    return;
  }
  // Walls, and kinds this game does not know, are solid and never moved by collisions;
  // a body the stage set up itself (a swinging piece) keeps its settings.
  auto* body = go.GetComponent<engine::Rigidbody>();
  if (!body) {
    body = &go.AddComponent<engine::Rigidbody>();
    body->SetKinematic(true);
  }
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
}
