// A physics world in a bare engine, with shorthands for the objects the tests build and a
// behaviour that writes down every contact call it gets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/log_capture.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace test {

using engine::Collider;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

// Every contact call, with the frame (= physics step) it came in; also written to a
// journal shared by all logs of a test, as "self.Call(other)".
class ContactLog : public engine::Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;
  struct Entry {
    std::string call;   // "TriggerEnter", "TriggerStay", "TriggerExit", "CollisionEnter"
    std::string other;  // the other collider's object
    std::uint64_t step;
  };
  std::vector<Entry> entries;
  std::vector<engine::Collision> collisions;  // copies; valid until the end of the frame

  void OnTriggerEnter(Collider& c) override { Note("TriggerEnter", c); }
  void OnTriggerStay(Collider& c) override { Note("TriggerStay", c); }
  void OnTriggerExit(Collider& c) override { Note("TriggerExit", c); }
  void OnCollisionEnter(const engine::Collision& c) override {
    Note("CollisionEnter", *c.collider);
    collisions.push_back(c);
  }
  int Count(const std::string& call) const;
  // The step of the first call of this kind, or 0.
  std::uint64_t First(const std::string& call) const;

 private:
  void Note(const char* call, const Collider& other);
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();

  // A static box or sphere (no rigid body).
  GameObject& Box(const std::string& name, Vector3 position, Vector3 size);
  GameObject& StaticSphere(const std::string& name, Vector3 position, float radius);
  // A trigger box.
  GameObject& Zone(const std::string& name, Vector3 position, Vector3 size);
  // A ball as the game makes them: sphere collider, bounciness 0 with minimum combine, no
  // friction, no gravity, continuous-dynamic detection.
  Rigidbody& Ball(const std::string& name, Vector3 position, float radius, Vector3 velocity);
  // A kinematic box.
  Rigidbody& Piece(const std::string& name, Vector3 position, Vector3 size);

  // Logs the contact calls an object gets.
  ContactLog& Watch(GameObject& go);

  // Runs frames of one physics step each.
  void Steps(int n);
  std::uint64_t step() const { return engine.frameCount(); }

  std::vector<std::string> journal;
  app::LogCapture log;
  engine::Engine engine;
  std::shared_ptr<engine::PhysicsWorld> world;
};

}  // namespace test
