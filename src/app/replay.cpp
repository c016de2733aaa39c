#include "app/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {

namespace {

template <class T>
bool Number(const std::string& word, T& out) {
  // The whole word has to be used up: "12" passes, while "12x" stops at the x and is refused.
  // from_chars does not depend on the locale, so the decimal point is always a dot.
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && p == end;
}

// Fields are filled in while they are being checked, so after a false return `out` may be half
// written; the caller passes a fresh event and drops it on failure.
bool ParseLine(const std::vector<std::string>& w, ReplayEvent& out, std::string& why) {
  if (w.size() < 2 || !Number(w[0], out.frame) || out.frame == 0) {
    why = "expected a frame number (1 or more) and an event";
    return false;
  }
  engine::InputEvent& e = out.event;
  if (w[1] == "touch") {
    e.kind = engine::InputEvent::Kind::Touch;
    float x, y;
    // The order of these tests matters: x and y hold nothing until Number succeeds, and the chain
    // stops at the first failure before isfinite could read them. from_chars accepts "inf" and
    // "nan", which is why isfinite is needed.
    if (w.size() != 6 || !Number(w[2], e.touch.fingerId) || e.touch.fingerId < 0 || e.touch.fingerId >= kMaxFingers ||
        !engine::ParseTouchPhase(w[3], e.touch.phase) || !Number(w[4], x) || !Number(w[5], y) || !std::isfinite(x) ||
        !std::isfinite(y)) {
      why = "expected: <frame> touch <finger 0-9> <began|moved|stationary|ended|canceled> <x> <y>";
      return false;
    }
    e.touch.position = {x, y};
    return true;
  }
  if (w[1] == "key") {
    if (w.size() != 3 || w[2] != "back") {
      why = "expected: <frame> key back";
      return false;
    }
    e.kind = engine::InputEvent::Kind::BackKey;
    return true;
  }
  if (w[1] == "screen") {
    e.kind = engine::InputEvent::Kind::Screen;
    const auto side = [](int v) { return v >= kSmallestScreenSide && v <= kLargestScreenSide; };
    if (w.size() != 4 || !Number(w[2], e.width) || !Number(w[3], e.height) || !side(e.width) || !side(e.height)) {
      why = "expected: <frame> screen <width> <height>, each side " + std::to_string(kSmallestScreenSide) + " to " +
            std::to_string(kLargestScreenSide);
      return false;
    }
    return true;
  }
  why = "unknown event \"" + w[1] + "\"";
  return false;
}

}  // namespace

// Events are appended to `out`, and after a bad line those from the lines before it are still
// there, unsorted.
bool ParseReplay(const std::string& text, std::vector<ReplayEvent>& out, std::string& error) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Cutting at the # also allows a comment after an event. Blank and comment lines still advance
    // `number`, so an error names the line as an editor shows it.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    ReplayEvent ev{};
    std::string why;
    if (!ParseLine(w, ev, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    out.push_back(ev);
  }
  // Events keep their file order within a frame.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
  return true;
}

std::string FormatReplayEvent(std::uint64_t frame, const engine::InputEvent& e) {
  std::ostringstream s;
  s << frame << ' ';
  switch (e.kind) {
    case engine::InputEvent::Kind::Touch:
      s << "touch " << e.touch.fingerId << ' ' << engine::TouchPhaseName(e.touch.phase) << ' ' << e.touch.position.x
        << ' ' << e.touch.position.y;
      break;
    case engine::InputEvent::Kind::BackKey:
      s << "key back";
      break;
    case engine::InputEvent::Kind::Screen:
      s << "screen " << e.width << ' ' << e.height;
      break;
  }
  return s.str();
}

void ReplaySystem::Input(engine::Engine& e) {
  while (next_ < events_.size() && events_[next_].frame <= e.frameCount())
    e.input().Apply(Played(events_[next_++].event));
}

engine::InputEvent ReplaySystem::Played(engine::InputEvent event) {
  if (event.kind == engine::InputEvent::Kind::Touch) {
    event.touch.position = event.touch.position * scale_;
  } else if (event.kind == engine::InputEvent::Kind::Screen) {
    const long long pixels = static_cast<long long>(event.width) * event.height;
    scale_ = 1;
    if (pixels > kLargestReplayScreenPixels) {
      scale_ = static_cast<float>(std::sqrt(static_cast<double>(kLargestReplayScreenPixels) / pixels));
      const auto side = [&](int v) { return std::max(kSmallestScreenSide, static_cast<int>(v * scale_)); };
      engine::Log("replay: a screen of " + std::to_string(event.width) + "x" + std::to_string(event.height) +
                  " is more than " + std::to_string(kLargestReplayScreenPixels) + " pixels; played at " +
                  std::to_string(side(event.width)) + "x" + std::to_string(side(event.height)));
      event.width = side(event.width);
      event.height = side(event.height);
    }
  }
  return event;
}

RecordSystem::RecordSystem(const std::string& path)
    : path_(path), out_(path, engine::OutFile::Mode::Replace, engine::OutFile::Whose::Player), opened_(out_.ok()) {
  if (opened_) Write("# Twin Orbs input recording\n");
}

void RecordSystem::EndFrame(engine::Engine& e) {
  const auto& events = e.input().eventsThisFrame();
  if (events.empty() || failed_) return;
  std::string lines;
  for (const auto& ev : events) lines += FormatReplayEvent(e.frameCount(), ev) + '\n';
  Write(lines);
}

// Written with every frame that had input, so a recording that stops being written (a
// full disk) says so when it happens, once.
void RecordSystem::Write(const std::string& text) {
  if (failed_ || out_.Write(text)) return;
  failed_ = true;
  engine::Log("record " + engine::EscapeForLog(path_) + ": cannot be written (" + out_.why() +
              "); the recording stops here");
}

}  // namespace app
