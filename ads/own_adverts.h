// The game's own adverts, for platforms without an advert network: full-screen cards from a small catalogue,
// each "loaded" a moment after it was asked for, never shown while a match is being played.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/adverts.h"

namespace ps {

class Engine;

// One card: its picture and the string-table keys of its title and text; `action` names what its button does
// ("rate"; empty: the card has only its close button).
struct AdvertCard {
  std::string name;
  std::string picture;
  std::string titleKey;
  std::string textKey;
  std::string action;

  bool operator==(const AdvertCard&) const = default;
};

// The cards of a catalogue in the string-table line format: name=picture|title key|text key[|action].
// Lines with fewer than three fields are logged and skipped.
std::vector<AdvertCard> ParseAdvertCatalogue(std::string_view text);

struct OwnAdvertsParams {
  std::vector<AdvertCard> catalogue;
  double loadSeconds = 3.0;                        // from a request until the card counts as loaded (real time)
  std::function<bool()> matchInPlay;               // while it holds nothing is shown
  std::function<void(const AdvertCard&)> present;  // puts a card on the screen
};

class OwnAdverts final : public AdvertSource {
 public:
  OwnAdverts(const Engine& engine, OwnAdvertsParams params);

  // Ready at once: the cards are part of the game.
  void Initialise(std::function<void()> onReady) override;
  bool IsLoaded() const override;
  // Picks the next card of the catalogue; nothing with an empty catalogue or while one is pending.
  void RequestAd() override;
  // Presents the loaded card and moves on to the next one; nothing during a match.
  void ShowAd() override;

 private:
  const Engine& engine_;
  OwnAdvertsParams params_;
  bool pending_ = false;
  double readyAt_ = 0.0;
  std::size_t next_ = 0;
};

}  // namespace ps
