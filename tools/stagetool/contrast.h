// `stagetool contrast`: how well every piece and ball stands out from the backdrop behind
// it, measured on the stage's shot at 1280 x 720 as the player first sees it.
//
// Two shots are taken of the stage by the game: as the player sees it, and with every
// shape of the stage hidden (the backdrop alone, with the same texts over it). Each
// shape's outline band, the outer 0.12 units of its face (a plate's rim, a solid's
// bevel; less on a thin face, as the rim narrows), and a ball's whole disc are compared
// pixel by pixel with the backdrop at the same place. A shape's figure is the median of
// those luminance contrast ratios, (lighter + 0.05) / (darker + 0.05) of the relative
// luminances, as WCAG defines them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace stagetool {

// WCAG 2's floor for the parts of a graphic a user must make out (non-text contrast).
// Every piece and ball of every stage reaches it.
inline constexpr double kContrastFloor = 3.0;
inline constexpr int kContrastWidth = 1280, kContrastHeight = 720;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top
};

struct ShapeContrast {
  std::string name;  // the shape's object, with its piece when it is a block ("Bricks/Bricks 1")
  std::string kind;  // "ball" or the piece kind's name
  double ratio = 0;
  int pixels = 0;  // in its band on the screen
};

// Relative luminance of an sRGB colour of 0..255 channels, 0 (black) to 1 (white).
double Luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b);
double ContrastRatio(double luminanceA, double luminanceB);

// Every opaque shape of the stage scene `sceneName` found in the game's state dump, with
// its contrast between `seen` and `backdrop` (both shots of the same size). Shapes with
// fewer than a few pixels on the screen are left out. Empty with `error` set when the dump
// has no such scene or no camera in it.
std::vector<ShapeContrast> MeasureContrast(const nlohmann::json& dump, const std::string& sceneName,
                                           const Picture& seen, const Picture& backdrop, std::string& error);

// The stage file with every object that draws a shape switched off: what is left is the
// backdrop the shapes are seen against.
nlohmann::json WithoutShapes(nlohmann::json stage);

// Takes both shots of each stage (`workers` games at a time) and prints one line per stage
// with its lowest figure, and one per shape below `floor`; exit status 1 if any is below.
int RunContrast(const std::vector<int>& stages, const std::string& assetDir, double floor, int workers);

}  // namespace stagetool
