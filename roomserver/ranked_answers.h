// The answers to the leaderboard, profile and archive questions, read from the player store.
#pragma once

#include <optional>
#include <string>

#include "protocol/protocol.h"
#include "roomserver/player_store.h"

namespace ps::rooms {

inline constexpr int kLeaderboardSize = 100;  // lines of the leaderboard answer
inline constexpr int kProfileMatches = 20;    // the last matches a profile lists

// The "leaderboard" answer: the best players, and `user`'s own rank and rating.
Json LeaderboardAnswer(PlayerStore& store, const std::string& user);
// The "profile" answer for `user`; empty when the store does not know it.
std::optional<Json> ProfileAnswer(PlayerStore& store, const std::string& user);
// The "match" answer: the archived match `id` with its record; empty when unknown.
std::optional<Json> MatchAnswer(PlayerStore& store, const std::string& id);

}  // namespace ps::rooms
