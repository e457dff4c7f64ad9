// The championship cup: eight teams in a knock-out bracket, three rounds against the computer (quarter-final at
// Easy, semi-final at Medium, final at Hard), the player always the first team. Stored as one versioned text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_types.h"

namespace ps {

class RandomSource;

// Stored-settings key of the cup in progress (or the last one played).
inline constexpr std::string_view kChampionshipKey = "Championship";

class Championship {
 public:
  static constexpr int kTeams = 8;
  static constexpr int kRounds = 3;

  enum class Stage { None = 0, Playing = 1, Won = 2, Lost = 3 };

  // The teams in bracket order; the player's country first. Empty while there is no cup.
  std::vector<std::string> teams;
  // For each finished round, the bracket positions (into teams) of its winners in bracket order: 4, 2, 1.
  std::vector<std::vector<int>> winners;
  Stage stage = Stage::None;

  // A new cup for `player` against the first seven distinct names of `others` that differ from it; false
  // (and no cup) when there are not enough.
  bool Start(const std::string& player, const std::vector<std::string>& others);
  // The round to play next (0 quarter-final .. 2 final); kRounds once the cup is over.
  int round() const { return static_cast<int>(winners.size()); }
  // The bracket positions of the teams that play round `r`, in bracket order (8, 4 or 2 of them).
  std::vector<int> Entrants(int r) const;
  // The computer's team in the next match; empty when the player has no match to play.
  std::string Opponent() const;
  // The computer's strength in round `r`: Easy, Medium, Hard.
  static GameDifficulty RoundDifficulty(int r);
  // Whether the next match to play is the final.
  bool NextIsFinal() const { return stage == Stage::Playing && round() == kRounds - 1; }
  // Records the player's match of the current round; the other matches of the round are drawn from `random`,
  // and after a loss the rest of the cup too, so it always ends with a champion. Ignored when no match is due.
  void RecordResult(bool won, RandomSource& random);
  // Draws the rounds a lost cup has not played yet (a record kept from before the rest was drawn at once).
  void PlayOut(RandomSource& random);
  // The bracket position of the cup's winner; -1 until the final is played.
  int Champion() const;
  // Whether the team at bracket position `team` won its match of round `r` (false before it is played).
  bool WonRound(int team, int r) const;

  // The stored form: "1|<stage>|<eight teams>|<winners of each round as digits>".
  std::string Encode() const;
  // The cup from its stored form; empty when the text is not a consistent record.
  static std::optional<Championship> Decode(std::string_view text);

 private:
  // Plays the next round: the pair holding the player goes by `playerWon`, every other pair is drawn.
  void PlayRound(bool playerWon, RandomSource& random);
};

}  // namespace ps
