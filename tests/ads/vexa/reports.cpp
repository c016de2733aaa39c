/*
 * Turns each callback of a client into one line of text and stores it with the id of the thread
 * that delivered it. Listen installs lambdas that all end in Add, which appends under the mutex
 * and wakes WaitFor. Callbacks may therefore come on other threads while the test reads copies
 * through lines and threads.
 */
#include "ads/vexa/reports.h"

#include <algorithm>

namespace {

std::string Text(bool b) { return b ? "True" : "False"; }

}  // namespace

void Reports::Listen(Client& client, bool withSuccess) {
  // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the object.
  auto self = shared_from_this();
  client.callbackInit = [self](bool ok, const std::string& m) { self->Add("OnInit : " + Text(ok) + " : " + m); };
  // Without it callbackSuccess stays as the caller left it.
  if (withSuccess) {
    client.callbackSuccess = [self](int p, const std::string& m, const std::string& d) {
      self->Add("OnSuccess : " + std::to_string(p) + " : " + m + " : " + d);
    };
  }
  client.callbackError = [self](int p, const std::string& m, const std::string& d) {
    self->Add("OnError : " + std::to_string(p) + " : " + m + " : " + d);
  };
  client.callbackReady = [self](int p, bool ok, const std::string& m) {
    self->Add("OnReady : " + std::to_string(p) + " : " + Text(ok) + " : " + m);
  };
  client.callbackCreate = [self](int p, bool ok, const std::string& m) {
    self->Add("OnCreate : " + std::to_string(p) + " : " + Text(ok) + " : " + m);
  };
  client.callbackReward = [self](int p, const std::string& r, int n) {
    self->Add("OnReward : " + std::to_string(p) + " : " + r + " : " + std::to_string(n));
  };
  client.callbackClick = [self](int p) { self->Add("OnClick : " + std::to_string(p)); };
  client.callbackClose = [self](int p, const std::string& id) {
    self->Add("OnClose : " + std::to_string(p) + " : " + id);
  };
}

bool Reports::WaitFor(const std::string& line, int times) {
  std::unique_lock lock(mutex_);
  // The predicate runs before the first wait, so lines that came earlier count too, back to the
  // last Clear.
  return heard_.wait_for(lock, std::chrono::seconds(10),
                         [&] { return std::count(lines_.begin(), lines_.end(), line) >= times; });
}

std::vector<std::string> Reports::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::thread::id> Reports::threads() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

void Reports::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
  threads_.clear();
}

void Reports::Add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
  // Pushed under the same lock as the line, so entry i of threads_ belongs to entry i of lines_.
  threads_.push_back(std::this_thread::get_id());
  heard_.notify_all();
}
