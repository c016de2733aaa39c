#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine.h"
#include "platform/kvstore.h"

namespace engine {

// The thread that writes background flushes, so the frame never waits on the disk. Its
// queue holds the newest value of every key handed and not yet stored: flushes merge in
// the order they came, and a failed write goes back under whatever came meanwhile.
class KeyValueStore::Writer {
 public:
  explicit Writer(KeyValueStore& store) : store_(store), thread_([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Hand(const Changes& changes) {
    {
      std::lock_guard lock(mutex_);
      for (const auto& [key, value] : changes) queued_.insert_or_assign(key, value);
      held_ = false;  // a flush is the moment to try a failed write again
    }
    wake_.notify_all();
  }

  // Waits until the writer has stored everything or failed to; true when nothing is left.
  bool Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !writing_ && (queued_.empty() || held_); });
    return queued_.empty();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (!queued_.empty() && !held_); });
      if (queued_.empty() || held_) return;  // stopping, with nothing that can be written
      Changes batch;
      batch.swap(queued_);
      writing_ = true;
      lock.unlock();
      const bool stored = store_.Persist(batch);
      lock.lock();
      writing_ = false;
      if (!stored) {
        for (auto& [key, value] : batch) queued_.try_emplace(key, std::move(value));
        held_ = true;
        if (!failureLogged_) LogFlushFailed(queued_.size());
      }
      failureLogged_ = !stored;
      idle_.notify_all();
    }
  }

  KeyValueStore& store_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  Changes queued_;
  bool held_ = false;     // the last write failed: the next hand-over tries again
  bool writing_ = false;  // a batch is out of the queue and being written
  bool stop_ = false;
  bool failureLogged_ = false;
  std::thread thread_;  // last: it starts on a whole object
};

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() = default;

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
  if (writer_) {
    // Once there is a writer every flush goes through it, so none overtakes another; an
    // empty one still tries again what the writer holds from a failed write.
    writer_->Hand(pending_);
    pending_.clear();
    return writer_->Wait();
  }
  if (pending_.empty()) return true;
  if (!Persist(pending_)) {
    if (!failureLogged_) LogFlushFailed(pending_.size());
    failureLogged_ = true;
    return false;
  }
  pending_.clear();
  failureLogged_ = false;
  return true;
}

void KeyValueStore::FlushInBackground() {
  if (pending_.empty()) return;
  if (!writer_ && !PersistsInBackground()) {
    Flush();
    return;
  }
  if (!writer_) writer_ = std::make_unique<Writer>(*this);
  writer_->Hand(pending_);
  pending_.clear();
}

void KeyValueStore::FinishBackgroundWrites() { writer_.reset(); }

void KeyValueStore::LogFlushFailed(std::size_t changes) {
  Log("store: flush failed; " + std::to_string(changes) + " changes kept for the next flush");
}

KeyValueStore& Prefs() { return Engine::Current().prefs(); }

}  // namespace engine
