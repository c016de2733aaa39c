// The burst of a fusion, drawn by the play screen over its clear message: sparks in the two
// balls' colours and a warm gold fly out from where the balls met and fade. It sits above
// the message panel in the play screen's drawing order, so the panel never covers it. Look
// only: its sparks take no touches, and game time drives it (a paused game holds it).
#pragma once

#include <vector>

#include "gameplay/play_context.h"
#include "platform/engine.h"
#include "platform/ui.h"

class FusionBurst : public engine::Behaviour {
 public:
  int countPerColour = 26;
  float reach = 460;      // reference pixels the fastest spark flies
  float sparkSize = 30;   // reference pixels, at the start
  float lifetime = 1.1f;  // seconds of game time

  // Starts the burst where the fusion is seen on the screen (through the stage's main
  // camera; the middle of the screen when there is none).
  void Play(const play_context::FusionSeen& fusion);
  // Reference pixels from the middle of the screen to the burst's centre.
  engine::Vector2 centre() const { return centre_; }
  bool playing() const { return playing_; }

  void Update() override;
  void OnDisable() override;
  void Describe(engine::Fields& f) override;

 private:
  struct Spark {
    engine::Ref<ui::RectTransform> rect;
    engine::Ref<ui::Image> image;
    engine::Vector2 direction;  // unit
    float speed;                // share of reach
    engine::Color colour;
  };
  void Place(float t);
  void Stop();

  std::vector<Spark> sparks_;
  engine::Vector2 centre_;
  float age_ = 0;
  bool playing_ = false;
};
