// UI widgets: the canvas, UI rectangles, images, text labels, buttons, toggles and the
// horizontal paging scroll view that the menus are built from.
//
// Units. UI objects live in reference pixels of the 1920 x 1080 canvas: origin at the
// bottom-left corner of the window, y up, and a transform's world position IS a position
// in reference pixels. The canvas is matched to the window's height: 1080 reference pixels
// always span the window from bottom to top, and the canvas is as wide as the window's
// aspect makes it (2560 wide on a 2560 x 1080 window): screen pixel p is reference point
// p / engine::draw::CanvasScale(height), the mapping the renderer draws with.
//
// Frame. The UI system (Install) takes part in two phases of every frame:
//   input   fits every canvas to the window, lets released scroll views glide, then
//           delivers the touches of this frame to the widgets (click listeners run here,
//           before any Update);
//   render  fills engine::draw::UiDrawList() back to front, in hierarchy order.
// Everything here is main-thread only.
//
// Components are registered by RegisterComponents() under the names used in scene files:
// "Canvas", "RectTransform", "Image", "Text", "Button", "Toggle", "ScrollView".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/draw2d.h"
#include "platform/engine.h"

namespace ui {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// ---------------------------------------------------------------------------------------
// Set-up

// Registers every widget type for scene files. Idempotent; call once at start-up.
void RegisterComponents();
// Registers the widgets and adds the UI system to `engine` unless it has one. Add it after
// the system that feeds input (the UI reads the input state in the same phase). A Canvas
// that wakes up in an engine without the system installs it itself, which is right for
// tests and tools; do not let the first canvas be created from inside a System callback.
void Install(engine::Engine& engine);

// ---------------------------------------------------------------------------------------
// Listeners

// A list of callbacks ("click actions"). Listeners run in the order they were added; one
// added or removed during Invoke takes effect from the next Invoke.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns a token for RemoveListener.
  std::uint64_t AddListener(Listener fn) { return Add(std::move(fn), {}); }
  // A listener that belongs to `owner` (usually the behaviour that adds it) and is dropped
  // once the owner is destroyed, so it never calls into a freed object.
  std::uint64_t AddListener(engine::Object& owner, Listener fn) {
    return Add(std::move(fn), engine::Ref<engine::Object>(owner));
  }
  void RemoveListener(std::uint64_t token) {
    std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      if (e.owned && !e.owner) continue;
      e.fn(args...);
    }
    std::erase_if(listeners_, [](const Entry& e) { return e.owned && !e.owner; });
  }

 private:
  struct Entry {
    Listener fn;
    std::uint64_t token;
    bool owned;
    engine::Ref<engine::Object> owner;
  };
  std::uint64_t Add(Listener fn, engine::Ref<engine::Object> owner) {
    const bool owned = static_cast<bool>(owner);
    listeners_.push_back({std::move(fn), ++nextToken_, owned, std::move(owner)});
    return nextToken_;
  }
  std::vector<Entry> listeners_;
  std::uint64_t nextToken_ = 0;
};

// ---------------------------------------------------------------------------------------
// UI rectangle

// The transform of every UI object. Its rectangle is placed inside the parent's rectangle
// by anchors (fractions of the parent's size, 0..1 from the bottom-left), its own pivot
// (0..1 within itself) and an anchored position: the offset in reference pixels from the
// anchor point to the pivot. Size = parent size x (anchorMax - anchorMin) + sizeDelta, so
// with both anchors equal sizeDelta is simply the size.
//
// The local position stays the one source of truth: anchoredPosition() is read from it and
// SetAnchoredPosition() writes it, so world and anchored positions agree at every moment,
// whichever of them code writes (a child put back at a world position while its parent
// slides stays still on screen). Changing anchors, pivot or size keeps the anchored
// positions of this rectangle and of everything under it: children re-anchor to the new
// rectangle. A parent that is not a RectTransform counts as an empty rectangle at its
// origin (anchored position = local position).
//
// Scene fields: "anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition" (and the
// transform's own); a new rectangle is 100 x 100, anchored and pivoted at its centre.
class RectTransform : public engine::Transform {
 public:
  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 a);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 a);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 p);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 s);

  // Reference pixels from the anchor point to the pivot.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 a);

  // The rectangle's size in reference pixels (before any scale).
  Vector2 size() const;
  // The rectangle in local coordinates: its pivot at the origin.
  engine::draw::Rect rect() const;

  void Describe(engine::Fields& f) override;

 private:
  Vector2 AnchorReference() const;
  // Runs `change` on the layout fields while this rectangle and its descendants keep their
  // anchored positions.
  template <class Change>
  void Relayout(Change change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
};

// ---------------------------------------------------------------------------------------
// Canvas

// The root of a tree of UI objects, on a root object with a RectTransform. Every frame the
// UI system sizes the root to the whole window (bottom-left at the origin, 1080 high and
// engine::draw::CanvasWidth() wide), so anchors against the root follow the window's
// edges. Canvases are drawn in ascending sortingOrder, then in creation order; the later
// one lies on top and gets touches first. Scene fields: "sortingOrder".
class Canvas : public engine::Component {
 public:
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  // Sizes the root rectangle to a window of that size (an unusable size counts as
  // 1920 x 1080). Called by the UI system each frame; tests call it to lay out a canvas
  // without running frames.
  void FitToScreen(int screenWidth, int screenHeight);

  void Describe(engine::Fields& f) override;
  void Awake() override;

 private:
  int sortingOrder_ = 0;
};

// A screen of its own over the game while its object is active in the hierarchy (a
// full-screen ad, the platform's achievements list), as such screens are on a phone. In
// the input phase, after the touches went to the widgets, the topmost one (by its root
// canvas) takes the rest of the frame's input: the back key runs its onBack and nothing
// else, and the game reads no touch of a finger that went down while it was up (see
// engine::InputState::Withhold). Made in code, not in scene files.
class ModalScreen : public engine::Component {
 public:
  std::function<void()> onBack;  // may be empty: then the back key does nothing at all
};

// ---------------------------------------------------------------------------------------
// Graphics

// Something drawn in its object's rectangle: an image or a text label. A disabled graphic
// is neither drawn nor hit. Colours are stored as given and clamped to 0..1 only when
// drawn, so an alpha of 1.4 shows opaque and -0.2 invisible. Scene fields: "color" (white
// by default), "raycastTarget" (true).
class Graphic : public engine::Behaviour {
 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Whether touches that land on this graphic stop here (and go to its button, toggle or
  // scroll view) instead of passing to what lies below.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // The colour the renderer gets: color x the tint of the button or toggle that drives
  // this graphic, clamped to 0..1.
  Color DrawColor() const;

  // Appends this graphic's draw commands for a rectangle placed at `box` (world reference
  // pixels, rotated by `rotationDegrees` about its centre; `scaleY` is the world scale of
  // the object's height). Called by the UI system in the render phase.
  virtual void Draw(engine::draw::DrawList& list, const engine::draw::Rect& box, float rotationDegrees,
                    float scaleY) const = 0;

  void Describe(engine::Fields& f) override;
  void Awake() override;

 private:
  friend class Selectable;
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycastTarget_ = true;
};

// A rectangle of colour, or a picture multiplied by the colour, stretched over the whole
// rectangle. A fully transparent image draws nothing but still takes touches. Scene
// fields: "picture"; an unknown name is logged once and drawn as plain colour.
class Image : public Graphic {
 public:
  // The picture's registered name (engine::draw::RegisterPicture); empty: plain colour.
  const std::string& picture() const { return picture_; }
  void SetPicture(std::string name);

  void Draw(engine::draw::DrawList& list, const engine::draw::Rect& box, float rotationDegrees,
            float scaleY) const override;
  void Describe(engine::Fields& f) override;

 private:
  std::string picture_;
  mutable bool reportedMissing_ = false;  // one log line per unknown picture name
};

// A text label in the game's font (DejaVu Sans). Lines end at '\n'; the block is centred
// vertically in the rectangle and aligned left, centred or right within it. fontSize is
// the line height in reference pixels. Scene fields: "text", "fontSize" (32), "alignment"
// (0 left, 1 centre, 2 right; centre by default).
class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  engine::draw::Align alignment() const { return alignment_; }
  void SetAlignment(engine::draw::Align a) { alignment_ = a; }

  void Draw(engine::draw::DrawList& list, const engine::draw::Rect& box, float rotationDegrees,
            float scaleY) const override;
  void Describe(engine::Fields& f) override;

 private:
  std::string text_;
  float fontSize_ = 32;
  engine::draw::Align alignment_ = engine::draw::Align::Center;
};

// ---------------------------------------------------------------------------------------
// Pointer events

// One touch as a widget sees it. Pointer 0 is the mouse or the first finger.
struct PointerEvent {
  int pointerId = 0;
  Vector2 position;       // reference pixels, now
  Vector2 pressPosition;  // reference pixels, where it went down
};

// ---------------------------------------------------------------------------------------
// Buttons and toggles

// What buttons and toggles share: the interactable flag, the pointer callbacks and a
// colour tint of the target graphic (by default the Image or Text on the same object) for
// the normal, pressed and non-interactable looks. The tint multiplies the graphic's colour
// when drawn and never changes it.
//
// Pointer callbacks come from the UI system's routing (see ScrollView for drags) and only
// while the widget is active, enabled and interactable: enter and exit as a pointer comes
// over it and leaves it (a touch enters when it goes down and exits when it lifts), down
// when a pointer goes down on it, up when that pointer lifts or is taken by a scroll drag,
// and click when it lifts over the widget it went down on, with no scroll drag between.
// Overrides should call the base version, which keeps the pressed look right.
//
// Scene fields: "interactable", "targetGraphic", "normalColor", "pressedColor" (0.78 grey),
// "disabledColor" (white: code that dims a locked button sets the alpha itself).
class Selectable : public engine::Behaviour {
 public:
  // A non-interactable widget takes no press and no click, shows disabledColor, and still
  // stops the touches that land on it.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  engine::Ref<Graphic> targetGraphic() const { return targetGraphic_; }
  void SetTargetGraphic(engine::Ref<Graphic> g);
  // True while a pointer that went down here is over it.
  bool isPressed() const { return pressCount_ > 0 && hoverCount_ > 0; }

  virtual void OnPointerEnter(const PointerEvent& e);
  virtual void OnPointerExit(const PointerEvent& e);
  virtual void OnPointerDown(const PointerEvent& e);
  virtual void OnPointerUp(const PointerEvent& e);
  virtual void OnPointerClick(const PointerEvent& e) = 0;

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Applies the tint of the current state to the target graphic.
  void RefreshTint();

 private:
  bool interactable_ = true;
  engine::Ref<Graphic> targetGraphic_;
  Color normalColor_ = Color::White();
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_ = Color::White();
  int pressCount_ = 0;  // pointers that went down here and have not lifted
  int hoverCount_ = 0;  // pointers over it
};

// A push button. Game code attaches click actions to onClick. Derived buttons extend the
// click by overriding OnPointerClick and calling Button::OnPointerClick first, which runs
// the click actions.
class Button : public Selectable {
 public:
  Event<> onClick;

  void OnPointerClick(const PointerEvent& e) override;
};

// An on/off switch. A click flips it. The optional `graphic` (a check mark) is enabled
// exactly while the toggle is on. Scene fields: "isOn", "graphic"; the value read from a
// scene notifies no one.
class Toggle : public Selectable {
 public:
  // Receives the new value whenever SetIsOn or a click changes it.
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Changes the value and tells the listeners; setting the current value tells no one.
  void SetIsOn(bool on);
  // Changes the value (and the check mark) without telling the listeners.
  void SetIsOnWithoutNotify(bool on);
  engine::Ref<Graphic> graphic() const { return graphic_; }
  void SetGraphic(engine::Ref<Graphic> g);

  void OnPointerClick(const PointerEvent& e) override;
  void Describe(engine::Fields& f) override;
  void OnEnable() override;

 private:
  void ShowGraphic();
  bool isOn_ = false;
  engine::Ref<Graphic> graphic_;
};

// ---------------------------------------------------------------------------------------
// Scroll view

// A view that shows part of a larger content rectangle, moved sideways (and, if asked,
// up and down) by dragging with the primary pointer. The view's own rectangle is the
// viewport; `content` is a RectTransform child of the view. The view's descendants take
// no touches outside the viewport, and those wholly outside it are not drawn (one that is
// partly inside is drawn whole: the draw list has no clipping).
//
// Scene fields: "content", "horizontal" (true), "vertical" (false), "movementType" (1,
// elastic), "elasticity" (0.1), "inertia" (true), "decelerationRate" (0.135), "pageLayout".
//
// Drags. A press anywhere in the viewport (on its children or on empty space) that moves
// more than 10 reference pixels becomes a drag of the view: the content follows the finger
// from the point where it went down, and a button pressed under it gets its up without a
// click. While dragging, velocity() is the content's movement over the last 0.1 s of the
// drag, in content units (reference pixels) per second, positive to the right; releasing
// leaves it so that code reading it in the same frame sees the speed of the fling.
//
// Gliding. From the frame after the release, an enabled view moves its content by its
// velocity each frame, slowing by decelerationRate (the part of the speed kept after one
// second), and stopping below 1 unit per second. Elastic views let the content be pulled
// past its ends with a resisting feel and spring back within about `elasticity` seconds;
// clamped views never let it pass. Glides use real (unscaled) time.
//
// A disabled view ignores drags (a drag in progress ends), does not glide and takes no
// touches, yet still clips.
class ScrollView : public engine::Behaviour {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  engine::Ref<RectTransform> content() const { return content_; }
  void SetContent(engine::Ref<RectTransform> c) { content_ = std::move(c); }

  // 0 when the content's left (bottom) edge is at the viewport's left (bottom) edge, 1
  // when its right (top) edge is at the viewport's right (top) edge; 0 on an axis where the
  // content is no larger than the viewport. Reading lays out the pages first (pageLayout).
  // Setting moves the content at once and, on each axis where that moves the content,
  // stops the glide (velocity 0 there); setting the value the view already has keeps a
  // velocity given in the same frame.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);

  // Content units per second (see Drags). Code may set it to start a glide.
  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }

  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType t) { movementType_ = t; }
  // Seconds the content takes to spring back after being pulled past an end.
  float elasticity() const { return elasticity_; }
  void SetElasticity(float seconds) { elasticity_ = seconds; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool on) { inertia_ = on; }
  float decelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float r) { decelerationRate_ = r; }

  // Pages: with pageLayout set, the active children of the content are laid out side by
  // side, each exactly as large as the viewport, in child order; the content becomes as
  // wide as all of them, so normalised position p / (pages - 1) shows page p. Layout
  // follows the viewport's size; a resize keeps the same place of the same page in view.
  bool pageLayout() const { return pageLayout_; }
  void SetPageLayout(bool on);
  // Lays the pages out now. The view does it itself before it is read, moved, dragged or
  // drawn; the UI system also does it for every view of a scene that has finished
  // loading, so that positions under screens that are still inactive are already right.
  void LayoutPages();

  bool dragging() const { return dragging_; }

  // Routing and frame steps, called by the UI system; tests may call them directly.
  // Positions are world reference pixels, times unscaled seconds.
  bool BeginDrag(Vector2 pressPosition, Vector2 position, double time);
  void Drag(Vector2 position, double time);
  void EndDrag();
  void Glide(float dt);

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 viewMin, viewMax, contentMin, contentMax;  // in the view's local space
  };
  struct Sample {
    double time;
    Vector2 position;
  };
  bool Ready() const;
  Bounds ContentBounds() const;
  // How far the content must move (view space) to be back within its bounds.
  Vector2 OutOfBounds(const Bounds& b) const;
  void MoveContent(Vector2 delta);
  Vector2 NormalizedAsLaid() const;
  // Moves the content to a normalised position; returns the move (view space).
  Vector2 PlaceAt(Vector2 normalized);

  engine::Ref<RectTransform> content_;
  bool horizontal_ = true;
  bool vertical_ = false;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  bool pageLayout_ = false;

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 dragPointerStart_;  // view space
  Vector2 dragContentStart_;  // view space, the content's bottom-left corner
  float laidPageWidth_ = 0;   // the viewport width the pages were last laid out for
  std::vector<Sample> samples_;
  mutable bool reportedNoContent_ = false;
};

}  // namespace ui
