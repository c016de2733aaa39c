#include "gameplay/PlayerFire.h"

#include <algorithm>
#include <cmath>

#include "gameplay/InGameManager.h"
#include "gameplay/piece_kinds.h"
#include "gameplay/piece_look.h"
#include "gameplay/play_area.h"
#include "gameplay/play_context.h"
#include "gameplay/stage_layers.h"
#include "platform/camera.h"
#include "platform/input.h"

namespace {

// Recorded positions closer than this are the same position.
constexpr float kSamePosition = 0.00001f;
constexpr float kFlownLineWidth = 0.2f;
// How far the rebound rule looks ahead from each recorded position.
constexpr float kReflectReach = 3.0f;
// Pass-item mode: how far ahead a compound piece's blocks are looked for.
constexpr float kBreakReach = 3.0f;
// The trigger box each block of a broken compound piece gets, deep enough in z to catch
// the ball wherever it crosses the block.
constexpr engine::Vector3 kBlockBreakBox{1, 1, 10};

Landmark* PieceOf(const engine::GameObject* go) { return go ? go->GetComponent<Landmark>() : nullptr; }

Landmark* PieceOfParent(const engine::Transform& t) {
  return t.parent() ? PieceOf(&t.parent()->gameObject()) : nullptr;
}

InGameManager* Manager() { return InGameManager::Instance(); }

// An object already broken in this frame (it or what holds it goes at the frame's end)
// can still be touched by a second collider of the same step; it is not broken again.
bool AlreadyBroken(const engine::GameObject& go) {
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().DestroyRequested()) return true;
  return false;
}

// The video offer dialog, while it is up, holds the balls: no aiming, no flight record.
bool VideoOfferShown() {
  play_context::Controller* controller = play_context::Find();
  return controller && controller->VideoOfferShown();
}

}  // namespace

void PlayerFire::Describe(engine::Fields& f) {
  f("isGravity", isGravity);
  f("iselasticity", iselasticity);
  f("mmSTATE", mmSTATE);
  f("mfireStrength", mfireStrength);
  f("touchStart", touchStart);
  f("touchEnd", touchEnd);
  f("fingerId", fingerId);
  f("mRigidbody", mRigidbody);
  f("preVelocity", preVelocity);
  f("prePos", prePos);
  f("nowSize", nowSize);
  f("maxPow", maxPow);
  f("strengthRate", strengthRate);
  f("dynamicFriction", dynamicFriction);
  f("staticFriction", staticFriction);
  f("frictionCombine", frictionCombine);
  f("b_DrawTrajectory", b_DrawTrajectory);
  f("g_itemEff", g_itemEff);
}

engine::Collider* PlayerFire::OwnCollider() const {
  return mRigidbody ? mRigidbody->gameObject().GetComponent<engine::Collider>() : nullptr;
}

void PlayerFire::Start() {
  // Bounciness 0 with the minimum rule: physics never bounces the ball by itself.
  mPhysicMaterial = std::make_shared<engine::PhysicMaterial>();
  mPhysicMaterial->bounceCombine = engine::PhysicMaterialCombine::Minimum;
  mPhysicMaterial->bounciness = 0;
  mPhysicMaterial->frictionCombine = frictionCombine;
  mPhysicMaterial->dynamicFriction = dynamicFriction;
  mPhysicMaterial->staticFriction = staticFriction;
  if (auto* collider = gameObject().GetComponent<engine::Collider>()) collider->SetMaterial(mPhysicMaterial);

  mRigidbody = gameObject().GetComponent<engine::Rigidbody>();
  if (mRigidbody) mRigidbody->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  gameObject().SetLayer(engine::layers::NameToLayer("PlayerFire"));
  if (auto* look = gameObject().GetComponent<engine::MeshRenderer>()) piece_look::DressBall(*look);

  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>())
    if (ball != this) otherPlayerFire = ball;

  if (play_context::Controller* controller = play_context::Find()) {
    if (InGameManager* manager = Manager()) manager->destoryNum = 0;
    if (g_itemEff) g_itemEff->SetActive(controller->VideoItemOn() || controller->PassItemOn());
  } else if (g_itemEff) {
    g_itemEff->SetActive(false);
  }
}

void PlayerFire::OnVideoItem(bool b_On) {
  if (g_itemEff) g_itemEff->SetActive(b_On);
}

void PlayerFire::Update() {
  if (VideoOfferShown()) return;
  if (mmSTATE == _FIRE) {
    RecordFlight();
    PullTowardOther();
  }
  for (const engine::Touch& touch : engine::Input().touches()) TouchCon(touch);
}

void PlayerFire::RecordFlight() {
  if (mRigidbody) preVelocity = mRigidbody->velocity();
  engine::Vector3 here = transform().position();
  if (prePos.empty() || math::Distance(prePos.back(), here) >= kSamePosition) prePos.push_back(here);
  if (!b_DrawTrajectory) return;
  if (!mLineRenderer) {
    mLineRenderer = &gameObject().AddComponent<engine::LineRenderer>();
    mLineRenderer->startWidth = kFlownLineWidth;
    mLineRenderer->endWidth = kFlownLineWidth;
  }
  // Out of the play area the line stops growing. The positions recorded out there are
  // never written: when the ball comes back they stay where a grown line puts new points.
  if (here.Magnitude() < play_area::kRadius) {
    mLineRenderer->SetPositionCount(static_cast<int>(prePos.size()));
    mLineRenderer->SetPosition(static_cast<int>(prePos.size()) - 1, prePos.back());
  }
}

void PlayerFire::PullTowardOther() {
  if (!play_context::VideoItemOn() || !otherPlayerFire || !mRigidbody) return;
  InGameManager* manager = Manager();
  if (!manager) return;
  engine::Vector3 here = transform().position();
  engine::Vector3 there = otherPlayerFire->transform().position();
  // Once per frame and not scaled by the frame step: the pull is a nudge per frame.
  if (math::Distance(here, there) < manager->magnetDis)
    mRigidbody->SetVelocity(mRigidbody->velocity() - (here - there) * manager->magnetPow);
}

void PlayerFire::TouchCon(const engine::Touch& touch) {
  switch (touch.phase) {
    case engine::TouchPhase::Began: {
      if (mmSTATE != _NONE) return;
      std::optional<engine::Vector3> under = PlanePointUnder(touch.position);
      if (under && math::Distance(transform().position(), *under) < kGrabDistance) {
        touchStart = {touch.position.x, touch.position.y, 0};
        mmSTATE = _READY;
        fingerId = touch.fingerId;
        fingerOnBall_ = FingerOnBall(touch.position);
      }
      return;
    }
    case engine::TouchPhase::Moved: {
      if (touch.fingerId != fingerId || mmSTATE != _READY) return;
      engine::Vector2 start = touchStart.XY();
      engine::Vector2 dir = start - touch.position;
      const engine::InputState& in = engine::Input();
      // The reference screen is the 16:9 play area as the window shows it, whole and
      // undistorted: one scale both ways, so a drag as long on the glass is as strong
      // whichever way it points, on any window shape.
      const float toRef = std::max(kReferenceWidth / static_cast<float>(in.screenWidth()),
                                   kReferenceHeight / static_cast<float>(in.screenHeight()));
      DrawTrajectory(dir, dir.Magnitude() * toRef);
      fingerOnBall_ = FingerOnBall(touch.position);
      return;
    }
    case engine::TouchPhase::Ended:
      if (touch.fingerId != fingerId || mmSTATE != _READY) return;
      fingerOnBall_ = FingerOnBall(touch.position);
      if (!releaseFires()) {
        CancelShot();
        return;
      }
      touchEnd = {touch.position.x, touch.position.y, 0};
      fire({touchStart.x - touchEnd.x, touchStart.y - touchEnd.y, 0});
      mmSTATE = _FIRE;
      return;
    case engine::TouchPhase::Stationary:
    case engine::TouchPhase::Canceled:
      return;
  }
}

std::optional<engine::Vector3> PlayerFire::PlanePointUnder(engine::Vector2 screen) {
  engine::Camera* view = engine::Camera::FindByObjectName("Main Camera");
  engine::Camera* main = engine::Camera::main();
  if (!view || !main) return std::nullopt;
  // With the camera on the negative z axis this is the point of the plane z = 0 under the
  // finger.
  float depth = -main->transform().position().z;
  return view->ScreenToWorldPoint({screen.x, screen.y, depth});
}

bool PlayerFire::FingerOnBall(engine::Vector2 screen) const {
  std::optional<engine::Vector3> under = PlanePointUnder(screen);
  return under && math::Distance(transform().position(), *under) < nowSize;
}

void PlayerFire::CancelShot() {
  // Back to waiting, as before the grab: the next touch on the ball aims it afresh.
  mmSTATE = _NONE;
  fingerId = -1;
  strengthRing_.Hide();
}

void PlayerFire::DrawTrajectory(engine::Vector2 dir, float strength) {
  // The aim line starts along the ball's up axis.
  if (dir.x != 0 || dir.y != 0) {
    float degrees = std::atan2(-dir.x, dir.y) * math::kRad2Deg;
    transform().SetRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::Forward()));
  }
  mfireStrength = strength * 5 * strengthRate;
  if (mfireStrength > maxPow) mfireStrength = maxPow;
  strengthRing_.Show(gameObject(), transform().position(), mfireStrength, maxPow);
}

void PlayerFire::OnDestroy() { strengthRing_.Hide(); }

void PlayerFire::fire(engine::Vector3 force) {
  strengthRing_.Hide();
  if (mRigidbody) {
    mRigidbody->SetVelocity(force.Normalized() * (mfireStrength / kStrengthPerSpeed));
    mRigidbody->SetUseGravity(isGravity);
    // A contact in the very first physics step comes before any frame of flight has been
    // recorded: the rules then start from the launch, not from a ball at rest.
    preVelocity = mRigidbody->velocity();
    prePos.push_back(transform().position());
  }
  play_context::PlayEffect(SoundManager::_shoot);
}

// ---------------------------------------------------------------------------------------
// Zones
//
// The contact rules of a ball in normal flight name every kind, so that a new kind cannot
// be added without its rule being written here (the compiler's -Wswitch); a number no
// kind has falls through them untouched. What breaking a piece shows, and what the aim
// line foresees, are read from the table of kinds.

void PlayerFire::OnTriggerEnter(engine::Collider& other) {
  if (play_context::PassItemOn()) {
    BreakOnTrigger(other);
    return;
  }
  Landmark* piece = PieceOf(&other.gameObject());
  if (!piece || !mRigidbody) return;
  switch (piece->mTYPE) {
    case Landmark::_Velocity:
      mRigidbody->SetVelocity(mRigidbody->velocity() * piece->addVelocity);
      play_context::PlayEffect(piece->addVelocity < 1 ? SoundManager::_pass_velocity_slow
                                                      : SoundManager::_pass_velocity_fast);
      return;
    case Landmark::_SizeChange:
      transform().SetLocalScale(transform().localScale() * piece->changeSize);
      engine::Destroy(piece->gameObject());
      nowSize *= piece->changeSize;
      play_context::PlayEffect(piece->changeSize < 1 ? SoundManager::_sizeChange_down : SoundManager::_sizeChange_up);
      return;
    case Landmark::_DIE:
    case Landmark::_GAMEOVER:
      mRigidbody->SetKinematic(true);
      if (InGameManager* manager = Manager())
        manager->DieEff(piece->mTYPE == Landmark::_DIE ? play_context::FailReason::DeadlyZone
                                                       : play_context::FailReason::GameOverZone);
      return;
    case Landmark::_Wind:  // blows while the ball is inside
    case Landmark::_NONE:
    case Landmark::_ONEWAY:
    case Landmark::_BOUNCE:
    case Landmark::_STICK:
      return;
  }
}

void PlayerFire::BreakOnTrigger(engine::Collider& other) {
  engine::GameObject& hit = other.gameObject();
  if (AlreadyBroken(hit)) return;
  Landmark* piece = PieceOf(&hit);
  bool big = hit.transform().localScale().x > 1;
  engine::Vector3 where = other.ClosestPoint(transform().position());
  InGameManager* manager = Manager();
  auto breakIt = [&](bool bigSize, Landmark::TYPE kind) {
    engine::Destroy(hit);
    if (manager) manager->DestoryEff(where, bigSize, kind);
  };
  if (!piece) {
    // A block of a compound piece, turned into a trigger when the ball first struck the
    // piece: broken one by one as the ball flies through, shown as its parent's kind.
    Landmark* parentPiece = PieceOfParent(hit.transform());
    engine::Destroy(hit);
    if (parentPiece && manager && piece_kinds::Of(parentPiece->mTYPE).blocksShowBreak)
      manager->DestoryEff(where, big, parentPiece->mTYPE);
    return;
  }
  switch (piece_kinds::Of(piece->mTYPE).breaking) {
    case piece_kinds::Breaking::FliesThrough:
      return;
    case piece_kinds::Breaking::Breaks:
      breakIt(big, piece->mTYPE);
      return;
    case piece_kinds::Breaking::BreaksBySize:
      breakIt(piece->changeSize > 1, piece->mTYPE);
      return;
    case piece_kinds::Breaking::Fails:
      if (mRigidbody) mRigidbody->SetKinematic(true);
      if (manager) manager->DieEff(play_context::FailReason::GameOverZone);
      return;
  }
}

void PlayerFire::OnTriggerStay(engine::Collider& other) {
  Landmark* piece = PieceOf(&other.gameObject());
  if (mmSTATE != _FIRE || !piece || piece->mTYPE != Landmark::_Wind || !mRigidbody) return;
  mRigidbody->SetVelocity(mRigidbody->velocity() + piece->windVelocity * engine::time::deltaTime());
}

void PlayerFire::OnTriggerExit(engine::Collider& other) {
  Landmark* piece = PieceOf(&other.gameObject());
  if (!piece) return;
  if (piece->mTYPE == Landmark::_ONEWAY) {
    if (engine::Collider* own = OwnCollider()) own->SetTrigger(false);
  } else if (piece->mTYPE == Landmark::_Velocity && !play_context::PassItemOn() && mRigidbody) {
    // Undoes the multiplication made on entering, which pass-item mode skipped.
    mRigidbody->SetVelocity(mRigidbody->velocity() / piece->addVelocity);
  }
}

// ---------------------------------------------------------------------------------------
// Solid contacts

void PlayerFire::OnCollisionEnter(const engine::Collision& hit) {
  // Both balls receive this contact: both report the fusion (the manager takes the first)
  // and both go.
  if (hit.gameObject->layer() == stage_layers::kBalls) {
    if (InGameManager* manager = Manager()) manager->SucEff(hit.contacts.front().point);
    engine::Destroy(gameObject());
    return;
  }
  if (play_context::PassItemOn()) {
    BreakOnContact(hit);
  } else {
    ReactToContact(hit);
  }
}

void PlayerFire::BreakOnContact(const engine::Collision& hit) {
  if (AlreadyBroken(*hit.gameObject)) return;
  InGameManager* manager = Manager();
  engine::Transform& struck = *hit.transform;
  engine::Vector3 point = hit.contacts.front().point;
  Landmark* piece = PieceOf(hit.gameObject);
  if (!piece) {
    // Plain geometry breaks too; the effect follows the piece it belongs to.
    Landmark* parentPiece = PieceOfParent(struck);
    bool big = struck.localScale().x > 1;
    bool hasParent = struck.parent() != nullptr;
    engine::Destroy(*hit.gameObject);
    if (hasParent && manager) manager->DestoryEff(point, big, parentPiece ? parentPiece->mTYPE : Landmark::_NONE);
    return;
  }
  if (struck.childCount() > 0) {
    // A compound piece: every block gets a trigger box so the ball breaks them one by one
    // on its way through (rule of zones without a piece); the first block ahead goes now.
    std::vector<engine::Transform*> blocks = struck.children();
    for (engine::Transform* block : blocks) {
      engine::GameObject& blockObject = block->gameObject();
      auto& box = blockObject.AddComponent<engine::BoxCollider>();
      box.SetTrigger(true);
      box.SetSize(kBlockBreakBox);
      auto* body = blockObject.GetComponent<engine::Rigidbody>();
      if (!body) body = &blockObject.AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      auto ahead = engine::physics::SphereCast(transform().position(), nowSize, preVelocity, kBreakReach,
                                               engine::physics::kDefaultRaycastLayers);
      if (ahead && &ahead->collider->gameObject() == &blockObject) {
        engine::Destroy(blockObject);
        if (manager) manager->DestoryEff(ahead->point, false, piece->mTYPE);
      }
    }
  } else {
    engine::Transform* parent = struck.parent();
    // A piece at the root of the stage has nothing to break it out of.
    if (!parent) return;
    engine::Transform* broken = &struck;
    if (parent->childCount() == 1) broken = parent;  // the piece was all its holder had
    engine::Destroy(broken->gameObject());
    if (manager) manager->DestoryEff(point, broken->localScale().x > 1, piece->mTYPE);
  }
  // The ball flies on as if nothing had been in its way.
  transform().SetPosition(transform().position() + preVelocity * engine::time::deltaTime());
  hit.collider->SetEnabled(false);
  if (mRigidbody) mRigidbody->SetVelocity(preVelocity);
}

void PlayerFire::ReactToContact(const engine::Collision& hit) {
  Landmark* piece = PieceOf(hit.gameObject);
  if (!piece || !mRigidbody) return;
  engine::Vector3 point = hit.contacts.front().point;
  InGameManager* manager = Manager();
  switch (piece->mTYPE) {
    case Landmark::_NONE:
      if (iselasticity) mRigidbody->SetVelocity(Reflect(hit));
      play_context::PlayEffect(SoundManager::_hit_none);
      if (manager) manager->bumpEff(point);
      return;
    case Landmark::_ONEWAY:
      if (Landmark::OpensFor(piece->mWAY, preVelocity)) {
        PassOneWay(hit);
        return;
      }
      if (iselasticity) mRigidbody->SetVelocity(Reflect(hit));
      play_context::PlayEffect(SoundManager::_hit_oneWay);
      if (manager) manager->bumpEff(point);
      return;
    case Landmark::_BOUNCE:
      mRigidbody->SetVelocity(Reflect(hit));
      play_context::PlayEffect(SoundManager::_hit_bounce);
      return;
    case Landmark::_STICK:
      Stick(*hit.transform);
      play_context::PlayEffect(SoundManager::_hit_stick);
      return;
    case Landmark::_DIE:
    case Landmark::_GAMEOVER:
      // A solid deadly piece only stops the ball; death comes from zones.
      mRigidbody->SetKinematic(true);
      return;
    case Landmark::_Velocity:
    case Landmark::_SizeChange:
    case Landmark::_Wind:
      return;  // zones, which the ball flies through
  }
}

void PlayerFire::PassOneWay(const engine::Collision& hit) {
  // Back to where the ball was before the contact, one step on; a ball that never moved
  // (a one-way wall ran into it) starts from where it is.
  engine::Vector3 from = prePos.empty() ? transform().position() : prePos.back();
  transform().SetPosition(from + preVelocity * engine::time::deltaTime());
  if (engine::Collider* own = OwnCollider()) engine::physics::IgnoreCollision(*own, *hit.collider, true);
  StartCoroutine(PassCheck(hit.collider));
  mRigidbody->SetVelocity(preVelocity);
  play_context::PlayEffect(SoundManager::_pass_oneWay);
}

void PlayerFire::Stick(engine::Transform& piece) {
  mRigidbody->SetVelocity(engine::Vector3::Zero());
  mRigidbody->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  engine::Vector3 euler = transform().localEulerAngles();
  for (engine::Transform* child : transform().children()) child->SetLocalEulerAngles(euler);
  transform().SetLocalEulerAngles(engine::Vector3::Zero());
  // From now on the ball rides on the piece.
  transform().SetParent(&piece);
}

engine::Vector3 PlayerFire::Reflect(const engine::Collision& hitCollision) const {
  // The rebound follows the approach path, not the contact normal: from the newest
  // recorded position back, the first from which the struck piece lies ahead. For a piece
  // made of blocks the contact names the piece and the cast the block, so the block
  // touched counts as the piece.
  for (auto k = prePos.rbegin(); k != prePos.rend(); ++k) {
    auto ahead = engine::physics::SphereCast(*k, nowSize, preVelocity, kReflectReach, stage_layers::kSolidPiecesMask);
    if (ahead &&
        (ahead->collider == hitCollision.collider || &ahead->collider->gameObject() == hitCollision.gameObject))
      return math::Reflect(preVelocity, ahead->normal);
  }
  return preVelocity;
}

engine::Routine PlayerFire::PassCheck(engine::Ref<engine::Collider> mCollider) {
  while (true) {
    bool passed = true;
    for (engine::Collider* c : engine::physics::OverlapSphere(transform().position(), nowSize))
      if (c == mCollider.get()) passed = false;
    co_await engine::NextFrame{};
    if (passed) {
      engine::Collider* own = OwnCollider();
      if (own && mCollider) engine::physics::IgnoreCollision(*own, *mCollider, false);
      co_return;
    }
  }
}
