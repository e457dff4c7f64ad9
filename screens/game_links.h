// The addresses and names of the game's configuration file (the game's page, feedback address, privacy pages).
#pragma once

#include <string>

namespace ps {

class Resources;

// Resource name of the configuration file.
inline constexpr const char* kGameLinksResource = "Config/links";

// An empty address is unset: the controls that would open or share it are hidden.
struct GameLinks {
  std::string gameTitle;
  std::string storeLink;  // the game's page without the package name
  std::string packageName;
  std::string developerPage;
  std::string supportEmail;
  std::string privacyPolicy;
  std::string privacyDocument;

  // The game's page with the package name; empty while the page is unset.
  std::string GamePage() const { return storeLink.empty() ? std::string() : storeLink + packageName; }
};

// Reads the configuration file; a missing file or key leaves that value empty, with a log line.
GameLinks LoadGameLinks(Resources& resources);

}  // namespace ps
