// Holds the one Vexa client of the run. Main thread only.
#pragma once

#include <memory>

#include "ads/vexa/Client.h"

class VexaClient {
 public:
  // The client, built on the first call: a ClientAOS when the Java bridge is available and
  // reaches the SDK, else a ClientDummy (with one log line saying why), so that the game
  // runs the same without Java. The pointer stays valid until Release().
  static Client* BuildClient();
  // The client if one has been built, else nullptr.
  static Client* getClient();
  // Drops the client at the end of a run (and between tests); the next BuildClient makes a
  // new one. Reports still on their way to the old one are dropped.
  static void Release();
  // Makes `replacement` the client of the run, in place of whatever BuildClient would make:
  // for runs and tests that bring their own SDK side.
  static void Use(std::shared_ptr<Client> replacement);

 private:
  static std::shared_ptr<Client> client;
};
