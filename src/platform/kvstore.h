// The persistent key-value store: integers and texts under text keys.
//
// Reads name a default that is returned when the key is missing or holds the other kind
// of value. Writes stay in memory until a flush; a flush is atomic (all of the writes
// since the last flush land, or none do). Main thread only: a backend that writes on a
// thread of its own (FlushInBackground) keeps that thread to itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class KeyValueStore {
 public:
  using Value = std::variant<std::int32_t, std::string>;

  KeyValueStore();
  virtual ~KeyValueStore();

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Writes pending changes to storage. False when storage refused them; they stay pending
  // and the next flush tries again. One log line says so, for the first of a run of
  // failures (a full disk would otherwise log every flush until it is freed).
  // Waits for the flushes handed to the background before it, so it says whether all of
  // them are stored.
  bool Flush();
  // A flush that does not wait, for the frame: the changes go to the backend's writer
  // thread, which writes flushes in the order they were handed, each whole (several that
  // queued up land in one transaction), and never an older value over a newer one. A
  // write that fails keeps its changes for the next flush, with one log line for a run of
  // failures. Nothing is confirmed stored until a Flush() after it returns true. A
  // backend without a writer flushes at once.
  void FlushInBackground();

  // Every key and its value as the game sees it now (pending writes included).
  const std::map<std::string, Value, std::less<>>& entries() const { return values_; }

 protected:
  // What a backend must write: every key whose value changed since the last flush, with
  // its new value, or none when it was deleted.
  using Changes = std::map<std::string, std::optional<Value>, std::less<>>;
  // Runs on the writer thread for flushes handed to the background, on the caller's for
  // the others; never on both at once.
  virtual bool Persist(const Changes& changes) = 0;
  // True while the backend's Persist may run on the writer thread (it then touches nothing
  // the main thread uses). Asked on the main thread at each background flush.
  virtual bool PersistsInBackground() const { return false; }
  // Writes what the writer thread still holds and stops it; a backend that has one calls
  // this first in its destructor, while Persist still works.
  void FinishBackgroundWrites();
  static void LogFlushFailed(std::size_t changes);
  // Backends fill this when they open.
  std::map<std::string, Value, std::less<>> values_;
  // A backend that already said why it cannot save sets this, so failed flushes add no
  // line of their own.
  bool failureLogged_ = false;

 private:
  class Writer;
  Changes pending_;
  std::unique_ptr<Writer> writer_;  // made at the first background flush
};

// Keeps everything in memory; Flush always succeeds. Tests and headless runs use it.
class MemoryStore : public KeyValueStore {
 public:
  MemoryStore() = default;
  // Starts from values read elsewhere (a store that could be read but not written).
  explicit MemoryStore(std::map<std::string, Value, std::less<>> values) { values_ = std::move(values); }
  int flushCount() const { return flushes_; }

 protected:
  bool Persist(const Changes&) override {
    ++flushes_;
    return true;
  }

 private:
  int flushes_ = 0;
};

// The current engine's store.
KeyValueStore& Prefs();

}  // namespace engine
