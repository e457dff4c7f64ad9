// A player store that can be sent away: meanwhile every call fails as on a store that cannot be reached, and what
// it held is there again when it is back.
#pragma once

#include <string>
#include <vector>

#include "roomserver/player_store.h"

namespace ps::rooms::testing {

class FailingStore final : public PlayerStore {
 public:
  StoreAnswer<StoredPlayer> Find(const std::string& id) override {
    return away ? StoreAnswer<StoredPlayer>::Failed() : kept.Find(id);
  }
  bool Add(const StoredPlayer& player) override { return !away && kept.Add(player); }
  StoreAnswer<RatedMatch> Rate(const MatchToRate& match, const RatingBookConfig& config) override {
    ++rateCalls;
    return away ? StoreAnswer<RatedMatch>::Failed() : kept.Rate(match, config);
  }
  bool Rename(const std::string& id, const std::string& nick) override { return !away && kept.Rename(id, nick); }
  std::vector<RankedPlayer> Top(int count) override { return away ? std::vector<RankedPlayer>() : kept.Top(count); }
  std::optional<int> RankOf(const std::string& id) override { return away ? std::nullopt : kept.RankOf(id); }
  std::vector<RatedMatch> MatchesOf(const std::string& id, int count) override {
    return away ? std::vector<RatedMatch>() : kept.MatchesOf(id, count);
  }
  std::optional<RatedMatch> FindMatch(const std::string& id) override {
    return away ? std::nullopt : kept.FindMatch(id);
  }

  bool away = false;
  int rateCalls = 0;  // every offer of a match, answered or not
  MemoryPlayerStore kept;
};

}  // namespace ps::rooms::testing
