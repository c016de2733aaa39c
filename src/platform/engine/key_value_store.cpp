/*
 * Keeps typed values by key in memory, together with the changes not yet stored. Setters and
 * DeleteKey change values_ at once, so reads see the result before any flush, and note the same
 * change in pending_. Flush hands pending_ to Persist and empties it only on success.
 */
#include "platform/engine.h"
#include "platform/kvstore.h"

namespace engine {

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // There is no conversion: a key holding the text "5" gives the default here.
  if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
  values_.insert_or_assign(std::string(key), value);
  pending_.insert_or_assign(std::string(key), Value(value));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  pending_.insert_or_assign(std::string(key), Value(std::string(value)));
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.contains(key); }

void KeyValueStore::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  // The empty optional stands for a deletion, noted even when the key was not in values_.
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool KeyValueStore::Flush() {
  if (pending_.empty()) return true;
  if (!Persist(pending_)) {
    // Logs only the first of several failures in a row; a successful flush arms the message again.
    if (!failureLogged_)
      Log("store: flush failed; " + std::to_string(pending_.size()) + " changes kept for the next flush");
    failureLogged_ = true;
    return false;
  }
  pending_.clear();
  failureLogged_ = false;
  return true;
}

KeyValueStore& Prefs() { return Engine::Current().prefs(); }

}  // namespace engine
