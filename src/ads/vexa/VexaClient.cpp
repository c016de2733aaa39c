/*
 * Chooses the client once and keeps it in a static pointer that BuildClient returns from then on,
 * including a client given to Use. A ClientAOS that is not connected is discarded and a
 * ClientDummy takes its place.
 */
#include "ads/vexa/VexaClient.h"

#include "ads/vexa/ClientAOS.h"
#include "ads/vexa/ClientDummy.h"
#include "platform/engine.h"
#include "platform/javabridge.h"

std::shared_ptr<Client> VexaClient::client;

Client* VexaClient::BuildClient() {
  if (client) return client.get();
  if (!engine::java::Available()) {
    engine::Log("Vexa: no Java; using ClientDummy");
    client = std::make_shared<ClientDummy>();
  } else if (auto aos = std::make_shared<ClientAOS>(); aos->Connected()) {
    client = std::move(aos);
  } else {
    engine::Log("Vexa: the SDK cannot be reached; using ClientDummy");
    client = std::make_shared<ClientDummy>();
  }
  return client.get();
}

Client* VexaClient::getClient() { return client.get(); }

void VexaClient::Release() { client.reset(); }

// An empty pointer leaves no client, so the next BuildClient chooses one again.
void VexaClient::Use(std::shared_ptr<Client> replacement) { client = std::move(replacement); }
