// The key-value store in the browser: the page's local storage (Web Storage), one item
// holding every key as JSON. Web Storage writes before the call returns, so a flush that
// reports true is on disk even when the tab closes at once; an item written in one call is
// written whole, so a flush is atomic. A flush reads the item first and lays its changes
// over it: a second tab of the game keeps its own keys.
//
// An item that is not ours (not JSON, or not our layout) is moved aside to
// "<item>.corrupt-<ms since 1970>" with one log line and the store starts empty. A page
// without local storage (turned off, a sandboxed frame) keeps the store in memory only,
// with one log line. A write the browser refuses (its quota) keeps the changes for the
// next flush.
#pragma once

#include <memory>
#include <string>

#include "platform/kvstore.h"

namespace engine::web {

class WebStore final : public KeyValueStore {
 public:
  // The game's item.
  static constexpr const char* kItem = "twinorbs.prefs";
  static std::shared_ptr<KeyValueStore> Open(const std::string& item = kItem);

  // The item's text for these values, and back: keys and texts are bytes, so every byte
  // outside printable ASCII (and '%') is written "%XX". False when the text is not a store.
  static std::string Encode(const std::map<std::string, Value, std::less<>>& values);
  static bool Decode(const std::string& text, std::map<std::string, Value, std::less<>>& values);

 protected:
  bool Persist(const Changes& changes) override;

 private:
  explicit WebStore(std::string item) : item_(std::move(item)) {}
  std::string item_;
};

}  // namespace engine::web
