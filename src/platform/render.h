// What the scene asks the renderer to draw: solid shapes, polylines, particle bursts, and
// the animation clip player that moves objects over time.
//
// The renderer (a backend system) draws once per frame, in its EndFrame hook, i.e. after
// every system's Render hook. The UI system fills engine::draw::UiDrawList() in its Render
// hook; the renderer then draws, in this order: each camera's view of the scene (solid
// shapes first, then lines and particles in the order they are found; a camera that
// clears the screen first lays engine::draw::UiBackgroundList() over it), then the UI list
// over everything, back to front. The renderer reads the list and leaves it as it is; whoever
// fills it clears it when it starts filling it.
//
// Everything here is main-thread only. Components are read by the renderer at the end of
// the frame in which they were changed.
#pragma once

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"

namespace engine {

// Registers Camera, MeshRenderer, LineRenderer, ParticleBurst and Animation with the
// component registry. Call once at start-up (tests too); calling again does nothing new.
void RegisterRenderComponents();

// A solid shape in the object's local space, lit by one fixed light from the upper left
// of the viewer plus an even ambient part, so faces turned away still show their colour.
// Scene files give the number.
enum class MeshShape {
  Box = 0,       // a 1 x 1 x 1 cube centred on the origin
  Sphere = 1,    // diameter 1, centred on the origin
  Cylinder = 2,  // diameter 1, height 2 along local y, centred on the origin
};

// A pattern drawn on a shape's face in `cueColor`, measured in world units from the
// shape's own size, so it reads the same on a short piece and a long one. Directions are
// world directions in the play plane; shapes turned about z carry their pattern along.
enum class MeshCue {
  None = 0,
  Arrows = 1,   // solid arrows (shaft and head) pointing along cueDirection, sized to fit
  Streaks = 2,  // lines with cueLevel chevron heads, running along cueDirection at cueSpeed
  Pulses = 3,   // chevrons on the long axis, pointing away from the centre when cueSpeed > 0
                // (and racing out), towards it when cueSpeed < 0 (and creeping in)
  Bands = 4,    // two bands just inside the edge, like a rubber bumper
  Dots = 5,     // a grid of round blobs
  Spikes = 6,   // teeth along every edge
  Crosses = 7,  // a grid of X marks
  Plus = 8,     // spheres: a cut gem, not a ball, with a plus sign in the middle
  Minus = 9,    // spheres: a cut gem, not a ball, with a minus sign in the middle
};

// A sphere whose scale is the same on every axis is drawn as a disc facing the viewer,
// shaded as a ball with a highlight (or, when see-through, as an unlit glow that thins out
// towards its edge), so it stays round anywhere on the screen; boxes get bevelled edges
// from the light.
class MeshRenderer : public Behaviour {
 public:
  MeshShape shape = MeshShape::Box;
  // Surface colour; alpha below 1 is drawn see-through, after the opaque shapes.
  Color color = Color::White();
  MeshCue cue = MeshCue::None;
  Color cueColor = Color::White();
  Vector3 cueDirection{1, 0, 0};
  float cueSpeed = 0;
  // How strong the cue's variant is, 1 to 3 (Streaks: the chevron heads on each line).
  int cueLevel = 1;
  // Drawn unlit as a plate at the far face of its box, behind whatever stands in the
  // play plane (a zone under the ball that flies through it).
  bool flat = false;
  // An edge band of this colour with a dark outer line, 0.12 units wide (less on a thin
  // shape); alpha 0: none.
  Color rimColor{0, 0, 0, 0};
  // Spheres: a dark outline and then a ring of glowColor fading out to (1 + glow) times
  // the radius; 0: none.
  float glow = 0;
  Color glowColor = Color::White();

  void Describe(Fields& f) override;
};

// A line through a list of points, drawn as a flat ribbon turned towards the camera. Width
// and colour run from the start values at the first point to the end values at the last
// one, by the distance travelled along the line (by point index when all points coincide),
// so an end colour with alpha 0 fades the line out towards its end.
class LineRenderer : public Behaviour {
 public:
  // World units.
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  // False: the points are in the object's local space.
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(points_.size()); }
  // Growing keeps the existing points and adds points at the origin; shrinking drops the
  // last ones. A negative count is taken as 0.
  void SetPositionCount(int count);
  // Out-of-range indices are ignored (Set) or read as zero (Get), with one log line.
  void SetPosition(int index, Vector3 p);
  Vector3 GetPosition(int index) const;
  // Sets the count and every point at once.
  void SetPositions(const std::vector<Vector3>& points);
  // The points as set; valid until the next change.
  const std::vector<Vector3>& positions() const { return points_; }

  void Describe(Fields& f) override;

 private:
  std::vector<Vector3> points_;
};

// A one-shot spray of small glowing squares from the object's position: `count` particles
// fly out in directions spread evenly over a sphere (a fixed pattern per `seed`, so runs
// repeat exactly), at `speed` units per second, fading out over `lifetime` seconds of game
// time. The burst starts whenever the object becomes active (effects are activated when
// they are placed) and can be restarted with Emit.
class ParticleBurst : public Behaviour {
 public:
  int count = 24;
  Color color = Color::White();
  float speed = 3;     // world units per second
  float lifetime = 1;  // seconds of game time
  float size = 0.25f;  // edge of one particle, world units
  int seed = 1;

  struct Particle {
    Vector3 position;  // world
    float alpha;       // colour alpha times the remaining life, 0..1
  };

  void Emit();
  // Seconds of game time since the burst started.
  float age() const { return age_; }
  bool alive() const { return emitted_ && age_ < lifetime; }
  // The particles as they are now; empty once the burst is over. Valid until the next
  // frame.
  std::vector<Particle> Particles() const;

  void OnEnable() override;
  void Update() override;
  void Describe(Fields& f) override;

 private:
  Vector3 origin_;
  float age_ = 0;
  bool emitted_ = false;
};

// One animated value at a point of the clip's time.
struct Vector3Key {
  float time = 0;  // seconds from the clip's start
  Vector3 value;
  void Describe(Fields& f);
};

// Keyframes for the object's local position, Euler angles (degrees) and scale, each
// interpolated linearly between keys; a channel without keys is left alone. Keys are
// taken in time order.
struct AnimationClip {
  std::string name;
  float length = 1;   // seconds; a looping clip wraps here
  bool loop = false;  // false: holds the last pose and stops at the end
  std::vector<Vector3Key> positionKeys;
  std::vector<Vector3Key> eulerKeys;
  std::vector<Vector3Key> scaleKeys;
  void Describe(Fields& f);
};

// Plays the object's default clip. Time runs in game time (scaled), sampled in Update.
class Animation : public Behaviour {
 public:
  AnimationClip clip;
  // Play whenever the object becomes active.
  bool playAutomatically = true;

  // Plays the default clip from its start; the first pose is applied at once.
  void Play();
  // Halts where it is; the object keeps its current pose.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  float time() const { return time_; }

  void OnEnable() override;
  void Update() override;
  void Describe(Fields& f) override;

 private:
  void Sample();
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
