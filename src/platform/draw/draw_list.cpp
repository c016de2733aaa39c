/*
 * Holds the process-wide draw lists and the registry of pictures, and converts screen sizes to
 * canvas sizes. A picture is registered under a name, which yields an id, and that id leads to its
 * pixels and border. Registering a name again swaps the contents but keeps the id, so ids already
 * handed out stay good.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/draw2d.h"
#include "platform/engine.h"

namespace engine::draw {

namespace {

struct PictureRegistry {
  std::map<std::string, PictureId, std::less<>> ids;
  std::map<PictureId, std::unique_ptr<PictureData>> pictures;
  std::uint64_t nextVersion = 1;
};

PictureRegistry& Registry() {
  static PictureRegistry registry;
  return registry;
}

}  // namespace

// Created on first use and shared by all callers, as is the background list below.
DrawList& UiDrawList() {
  static DrawList list;
  return list;
}

DrawList& UiBackgroundList() {
  static DrawList list;
  return list;
}

PictureId RegisterPicture(std::string_view name, int width, int height, std::vector<std::uint8_t> rgba) {
  // Four bytes per pixel: a 2x3 picture needs exactly 24. The cast makes the product a size_t,
  // which an int could overflow.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    Log("RegisterPicture: picture '" + EscapeForLog(name) + "' has " + std::to_string(rgba.size()) + " bytes for " +
        std::to_string(width) + "x" + std::to_string(height) + " pixels; not registered");
    return 0;
  }
  PictureRegistry& r = Registry();
  // Ids count up from 1, leaving 0 to mean "no picture". A known name keeps its old id, and the
  // new one is dropped.
  auto [it, added] = r.ids.try_emplace(std::string(name), static_cast<PictureId>(r.ids.size() + 1));
  auto& slot = r.pictures[it->second];
  // The PictureData object is reused on re-registration, so pointers from GetPicture stay valid
  // while what they show changes.
  if (!slot) slot = std::make_unique<PictureData>();
  slot->width = width;
  slot->height = height;
  slot->rgba = std::move(rgba);
  // Drawn from one counter for all pictures, so new pixels under an old id can be told by their
  // version.
  slot->version = r.nextVersion++;
  // A border belongs to the old pixels; SetPictureBorder has to be called again after each
  // registration.
  slot->border = 0;
  return it->second;
}

void SetPictureBorder(PictureId id, int pixels) {
  PictureRegistry& r = Registry();
  auto it = r.pictures.find(id);
  if (it == r.pictures.end()) {
    Log("SetPictureBorder: no picture with id " + std::to_string(id));
    return;
  }
  PictureData& p = *it->second;
  // Opposite borders may meet but not overlap: a 10x10 picture takes 5 pixels, not 6.
  if (pixels < 0 || 2 * pixels > std::min(p.width, p.height)) {
    Log("SetPictureBorder: a border of " + std::to_string(pixels) + " pixels does not fit a " +
        std::to_string(p.width) + "x" + std::to_string(p.height) + " picture; it stretches as a whole");
    p.border = 0;
    return;
  }
  p.border = pixels;
}

PictureId FindPicture(std::string_view name) {
  const PictureRegistry& r = Registry();
  auto it = r.ids.find(name);
  return it == r.ids.end() ? 0 : it->second;
}

const PictureData* GetPicture(PictureId id) {
  const PictureRegistry& r = Registry();
  auto it = r.pictures.find(id);
  return it == r.pictures.end() ? nullptr : it->second.get();
}

float CanvasScale(int screenHeight) { return screenHeight > 0 ? screenHeight / kReferenceHeight : 1.0f; }

// The canvas is always kReferenceHeight high and its width follows the screen's shape: 2000x1000
// gives twice kReferenceHeight.
float CanvasWidth(int screenWidth, int screenHeight) {
  return screenHeight > 0 ? screenWidth * kReferenceHeight / screenHeight : kReferenceWidth;
}

}  // namespace engine::draw
