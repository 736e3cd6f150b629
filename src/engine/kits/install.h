#pragma once
// Installs the real outside services (remote configuration, ads kit, consent SDK, application services)
// in Services. The program calls it once at start-up, before the first scene loads.
#include <functional>
#include <string>

#include "engine/kits/ads_kit.h"

namespace rumble {

class World;

struct ServiceOptions {
  World* world = nullptr;  // where the ads and the consent form are shown
  std::string dataDir;     // remote_config.json and consent.json live here; empty: nothing is kept
  std::string configUrl;   // remote configuration endpoint; empty: offline
  std::string packageIdentifier = "com.korvane.streetrumble";
  std::string storeHost = "https://play.google.com";
  // The advertising manager's current fields; the app wires it to the game's manager.
  std::function<AdNetworkIds()> adIdentifiers;
  // This device as the consent SDK's debug settings know it; the development build is the test device.
  std::string consentDeviceId = "TEST-DEVICE-HASHED-ID";
  bool playerInEea = false;
  std::string linkOpener = "xdg-open";
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;
  std::string caFile;  // certificates to trust instead of the system's; empty: the system's
};

void installServices(const ServiceOptions& options);

}  // namespace rumble
