/*
 * Supplies a scene as text and the behaviour that runs it. AddDesktopCheck registers both under
 * the names the scene and its opener use, and the engine fills the behaviour's references from the
 * "Check" object. Update then follows finger 0 from press to release: the press fixes start_,
 * movement draws the line from it, and the release clears the line and places the burst there.
 */
#include "app/desktop_check.h"

#include <cmath>
#include <cstdio>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/ui.h"

namespace app {

namespace {

// A value such as "@Canvas/Label" refers to another object by its path, so renaming an object
// means changing the references to it as well. "Burst" starts inactive and is first switched on by
// a release.
constexpr const char* kSceneText = R"({ "objects": [
  { "name": "Main Camera", "position": [0, 0, -12],
    "components": [ { "type": "Camera", "isMain": true, "backgroundColor": [0.08, 0.1, 0.18, 1] },
                    { "type": "AudioListener" } ] },
  { "name": "Ball", "position": [-3, 0, 0], "scale": [0.86, 0.86, 0.86],
    "components": [ { "type": "MeshRenderer", "shape": 1, "color": [1, 0.45, 0.2, 1] } ] },
  { "name": "Other Ball", "position": [3.5, 1.5, 0], "scale": [0.86, 0.86, 0.86],
    "components": [ { "type": "MeshRenderer", "shape": 1, "color": [0.2, 0.7, 1, 1] } ] },
  { "name": "Floor", "position": [0, -3.5, 0], "scale": [12, 0.5, 1],
    "components": [ { "type": "MeshRenderer", "color": [0.75, 0.75, 0.8, 1] } ] },
  { "name": "Post", "position": [1, -1.5, 0], "euler": [0, 0, 20], "scale": [0.5, 1, 0.5],
    "components": [ { "type": "MeshRenderer", "shape": 2, "color": [0.3, 0.85, 0.4, 1] } ] },
  { "name": "Drag", "components": [ { "type": "LineRenderer", "startWidth": 0.25, "endWidth": 0.1,
      "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0] } ] },
  { "name": "Burst", "active": false,
    "components": [ { "type": "ParticleBurst", "count": 48, "color": [1, 0.85, 0.3, 1], "speed": 5, "lifetime": 1.2 } ] },
  { "name": "Clips", "children": [
      { "name": "_Main", "components": [ { "type": "AudioClip", "sound": "_Main" } ] },
      { "name": "_ui_click_basic", "components": [ { "type": "AudioClip", "sound": "_ui_click_basic" } ] },
      { "name": "_shoot", "components": [ { "type": "AudioClip", "sound": "_shoot" } ] } ] },
  { "name": "Music", "components": [ { "type": "AudioSource", "clip": "@Clips/_Main", "loop": true, "volume": 0.6 } ] },
  { "name": "Click", "components": [ { "type": "AudioSource", "clip": "@Clips/_ui_click_basic", "playOnAwake": false } ] },
  { "name": "Shot", "components": [ { "type": "AudioSource", "clip": "@Clips/_shoot", "playOnAwake": false } ] },
  { "name": "Canvas", "layer": "UI",
    "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
    "children": [
      { "name": "Title", "layer": "UI",
        "components": [ { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                          "sizeDelta": [0, 140], "anchoredPosition": [0, -20] },
                        { "type": "Text", "text": "Twin Orbs desktop check", "fontSize": 84 } ] },
      { "name": "Label", "layer": "UI",
        "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                          "sizeDelta": [-80, 120], "anchoredPosition": [0, 30] },
                        { "type": "Text", "text": "Drag the orange ball with the mouse", "fontSize": 48,
                          "color": [0.85, 0.9, 1, 1], "raycastTarget": false } ] } ] },
  { "name": "Check", "components": [ { "type": "DesktopCheck", "line": "@Drag", "burst": "@Burst",
      "ball": "@Ball", "label": "@Canvas/Label", "clickSound": "@Click", "shotSound": "@Shot" } ] }
] })";

// An unset reference or an object without an AudioSource is passed over silently, so the check
// goes on without that sound.
void PlayOn(const engine::Ref<engine::GameObject>& go) {
  if (!go) return;
  if (auto* source = go->GetComponent<engine::AudioSource>()) source->Play();
}

}  // namespace

void AddDesktopCheck(engine::Engine& e) {
  // The name must equal the "type" of the "Check" object in the scene text.
  engine::RegisterComponent<DesktopCheck>("DesktopCheck");
  e.AddSceneSource(kDesktopCheckScene, kSceneText);
}

void DesktopCheck::Say(const std::string& text) {
  if (!label) return;
  if (auto* t = label->GetComponent<ui::Text>()) t->SetText(text);
}

void DesktopCheck::Update() {
  engine::Engine& e = engine::Engine::Current();
  // Handled before the references are checked, so Escape quits even when the camera, the line or
  // the ball is missing.
  if (e.input().backKeyDown()) e.Quit();
  engine::Camera* cam = engine::Camera::main();
  if (!cam || !line || !ball) return;
  for (const engine::Touch& t : e.input().touches()) {
    // Other fingers are skipped, because there is one start_ and a second press would move it in
    // the middle of a drag.
    if (t.fingerId != 0) continue;
    // The distance from the camera to the plane z = 0, where the ball lies: the scene's camera at
    // z = -12 gives 12. This holds while the camera looks straight along z; a turned camera would
    // need another depth.
    const float depth = -cam->transform().position().z;
    engine::Vector3 world = cam->ScreenToWorldPoint({t.position.x, t.position.y, depth});
    char where[96];
    // Writes at most 96 bytes with the terminator; longer text would be cut, not overflow.
    std::snprintf(where, sizeof where, " at %.0f, %.0f px", t.position.x, t.position.y);
    Say(std::string("finger 0 ") + engine::TouchPhaseName(t.phase) + where);
    switch (t.phase) {
      case engine::TouchPhase::Began:
        // Later phases measure from this point, so it must be set at the press. The press need not
        // hit the ball: the ball jumps to wherever the finger goes down.
        start_ = world;
        ball->transform().SetPosition(world);
        PlayOn(clickSound);
        break;
      // A resting finger redraws the line too. The line is one and a half times as long as the
      // drag: pressed at (1, 0) and dragged to (-1, -1), it runs from (1, 0) to (1, 0) + (2, 1) *
      // 1.5 = (4, 1.5).
      case engine::TouchPhase::Moved:
      case engine::TouchPhase::Stationary:
        // The slingshot: the line points away from the drag, as the launch would.
        line->SetPositions({start_, start_ + (start_ - world) * 1.5f});
        break;
      case engine::TouchPhase::Ended:
      // A cancelled touch ends like a release, so no line is left on the screen.
      case engine::TouchPhase::Canceled:
        line->SetPositionCount(0);
        if (burst) {
          burst->transform().SetPosition(start_);
          // After the first release the burst is still active, and switching it on again would
          // change nothing; going off first makes each release a fresh activation. It is moved
          // beforehand so that it starts at the right place.
          burst->gameObject().SetActive(false);
          burst->gameObject().SetActive(true);
        }
        PlayOn(shotSound);
        break;
    }
  }
}

// The keys are those of the "Check" object in the scene text; a key that differs there would leave
// its reference unset.
void DesktopCheck::Describe(engine::Fields& f) {
  f("line", line);
  f("burst", burst);
  f("ball", ball);
  f("label", label);
  f("clickSound", clickSound);
  f("shotSound", shotSound);
}

}  // namespace app
