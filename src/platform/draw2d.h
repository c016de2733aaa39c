// The flat drawing list of the user interface: what the UI widgets ask the renderer to draw
// over the 3D scene each frame, in the order they are to be drawn (back to front).
//
// Units are reference pixels of the 1920 x 1080 canvas, origin at the bottom-left, y up;
// the renderer scales them to the window. The list is cleared at the start of each frame's
// render phase, filled by the UI, then drawn. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace engine::draw {

inline constexpr float kReferenceWidth = 1920;
inline constexpr float kReferenceHeight = 1080;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
  bool Contains(math::Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool operator==(const Rect&) const = default;
};

enum class Align { Left, Center, Right };

// A picture is made by code (gradients, rounded rectangles, icons) and registered once by
// name; 0 is "no picture" (a plain rectangle of the colour).
using PictureId = std::uint32_t;

struct Quad {
  Rect rect;
  math::Color color;  // multiplies the picture; alpha drawn as given (clamped to 0..1)
  PictureId picture = 0;
  float rotationDegrees = 0;  // about the rect's centre, counter-clockwise
  bool operator==(const Quad&) const = default;
};

struct Text {
  std::string text;  // UTF-8
  Rect rect;         // the box the text is aligned in; vertically centred
  float size = 32;   // line height in reference pixels
  math::Color color;
  Align align = Align::Center;
  bool operator==(const Text&) const = default;
};

class DrawList {
 public:
  struct Command {
    enum class Kind { Quad, Text } kind;
    Quad quad;
    Text text;
    bool operator==(const Command&) const = default;
  };

  void Clear() { commands_.clear(); }
  void Add(const Quad& q) { commands_.push_back({Command::Kind::Quad, q, {}}); }
  void Add(Text t) { commands_.push_back({Command::Kind::Text, {}, std::move(t)}); }
  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

// The list of the current frame, drawn over the 3D scene.
DrawList& UiDrawList();
// The list drawn behind the 3D scene (canvases with a negative sorting order: the play
// background), over the screen each time a camera clears it.
DrawList& UiBackgroundList();

// Pictures: RGBA8 pixels, rows from the top. Registering a name again replaces it.
PictureId RegisterPicture(std::string_view name, int width, int height, std::vector<std::uint8_t> rgba);
// 0 when no picture has that name.
PictureId FindPicture(std::string_view name);
struct PictureData {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t version = 0;  // changes when the picture is replaced
  int border = 0;             // see SetPictureBorder
};
// Null for 0 or an unknown id. Valid until the picture is replaced.
const PictureData* GetPicture(PictureId id);

// Makes a picture stretch like a frame (nine-slice): its outer `pixels` on every side keep
// their size when a quad stretches it. The corners are drawn `pixels` reference pixels
// large (all four shrink together on a quad smaller than two borders), the edges stretch
// along their length only and the middle both ways. 0 (the default, and what replacing the
// picture resets to) stretches the picture as a whole. Unknown ids and borders below 0 or
// past half the picture are refused with one log line.
void SetPictureBorder(PictureId id, int pixels);

// Width of a single line of text at `size` (reference pixels), with the game's font.
// Works without a window.
float MeasureText(std::string_view utf8, float size);

// How the canvas meets the window: it matches the window's height, so one reference pixel
// is screenHeight / 1080 screen pixels along both axes, reference (0, 0) is the window's
// bottom-left corner, and the canvas is screenWidth * 1080 / screenHeight reference pixels
// wide (1920 on a 16:9 window). The renderer and the UI's hit tests both map this way.
float CanvasScale(int screenHeight);
float CanvasWidth(int screenWidth, int screenHeight);

// Procedural pictures until art exists. Each returns RGBA8 pixels, rows from the top, ready
// for RegisterPicture; sizes below 1 are taken as 1.
std::vector<std::uint8_t> MakeRoundedRect(int width, int height, float cornerRadius);
// Top colour at the first row, bottom colour at the last.
std::vector<std::uint8_t> MakeVerticalGradient(int width, int height, math::Color top, math::Color bottom);
// A disc filling the square, with a soft one-pixel edge.
std::vector<std::uint8_t> MakeDisc(int size);

// Registers the game's built-in pictures (white shapes, to be tinted by the quad's colour,
// unless noted): "ui/rounded" (button face), "ui/disc", "ui/ring", "ui/panel" (a darker
// rounded panel with a light border; both stretch as frames), "icon/lock", "icon/star", "icon/arrow_left",
// "icon/arrow_right", "icon/restart", "icon/menu", "icon/play", "icon/gear", "icon/check",
// "icon/close", and "bg/0" .. "bg/9", the coloured backgrounds of the ten stage groups.
// Calling again re-registers the same pixels.
void RegisterBuiltinPictures();

}  // namespace engine::draw
