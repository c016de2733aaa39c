// `stagetool lines`: does each ball fly where its aim line says? A grid of shots (aim angle
// by strength) per ball: each one is aimed and released by real touches on a fresh copy of
// the waiting stage, and the line drawn just before the release is compared with the path
// the ball then flies, up to where the line ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace stagetool {

// Farther apart than this, the line and the flight disagree.
inline constexpr float kLineTolerance = 0.1f;

struct LineShot {
  int ball = 0;             // in the order the balls appear in the stage file
  float degrees = 0;        // counter-clockwise from screen right
  float strengthShare = 1;  // of the ball's full strength
};

struct LineGap {
  LineShot shot;
  // The largest distance from a point of the flight to the line, or from the line's end to
  // the flight (a ball that stops short of it), and where that point is.
  float gap = 0;
  math::Vector3 where;
  // Where the flight first leaves the line by more than kLineTolerance: the piece met there
  // is where to look for the cause (the largest gap often lies far beyond, where a small
  // difference in direction has grown). The line's end when the flight never leaves it.
  math::Vector3 parts;
};

struct LineCheck {
  int stage = 0;
  int shots = 0;
  std::vector<LineGap> gaps;  // every shot farther apart than kLineTolerance
  float worst = 0;
  std::string error;  // set when the stage could not be checked
};

// The angles and strength shares of a grid: `angles` directions all round, each at every share.
std::vector<LineShot> LineGrid(int angles, const std::vector<float>& shares);

// Flies every shot of `grid` for both balls of `stage` (LineShot::ball is ignored).
LineCheck CheckLines(int stage, const std::string& assetDir, const std::vector<LineShot>& grid);

// The disagreements the line does not yet resolve, as the suite holds them: one line per
// shot, "stage ball degrees share gap". The suite fails a shot that disagrees more than its
// known gap (or, unlisted, more than kLineTolerance); `stagetool lines --write-known`
// writes the list anew.
inline constexpr const char* kKnownGapsHeader =
    "# Aim line against flight: the shots that still disagree, written by\n"
    "# stagetool lines --angles 12 --shares 0.3 1 --write-known FILE\n";
inline constexpr float kKnownGapSlack = 0.05f;
std::string KnownGapLine(int stage, const LineGap& gap);
// The known gap of a shot in `text` (as written above), if it is listed.
std::optional<float> KnownGap(const std::string& text, int stage, const LineShot& shot);

}  // namespace stagetool
