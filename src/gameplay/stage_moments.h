// The moments that end a stage, made to be seen: a fusion flashes (its burst in the two
// balls' colours is drawn by the play screen, over the clear message); a fail flashes red
// where the balls ended and shakes the view. Look
// only: none of it has a collider or touches what physics reads, and it all removes itself.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/render.h"

// A glowing disc that swells from `fromScale` to `toScale` while it fades out over
// `duration` seconds of game time, then removes its object.
class MomentFlash : public engine::Behaviour {
 public:
  float duration = 0.4f;
  float fromScale = 1;
  float toScale = 4;
  float startAlpha = 0.85f;

  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  float age_ = 0;
};

// Shakes its object (a camera) about where it stood, shrinking to rest over `duration`
// seconds of game time, then puts it back and removes itself.
class ViewShake : public engine::Behaviour {
 public:
  float duration = 0.35f;
  float amplitude = 0.3f;  // world units at the start

  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  engine::Vector3 home_;
  float age_ = 0;
};

// Slides its object from where it stands to `target`, shrinking to `toScale` of its size,
// over `duration` seconds of game time, then removes its object.
class MomentPull : public engine::Behaviour {
 public:
  engine::Vector3 target;
  float duration = 0.15f;
  float toScale = 0.3f;

  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  engine::Vector3 from_, fromScale_;
  float age_ = 0;
};

namespace stage_moments {

// How a ball looked when the balls touched.
struct BallLook {
  engine::Vector3 position;
  engine::Vector3 scale;
  engine::Color colour = engine::Color::White();
};

// Where the balls fused, with how the two balls looked: a copy of each is drawn into the
// fusion point while the flash swells.
void Fusion(engine::Scene* scene, engine::Vector3 at, const BallLook& a, const BallLook& b);
// Where a ball ended (empty when the balls flew out of the play area), and the view to shake.
void Fail(engine::Scene* scene, const std::vector<engine::Vector3>& endings, engine::GameObject* view);

}  // namespace stage_moments
