/*
 * Runs the bracket of a knock-out cup as lists of team positions. Start fills the eight teams,
 * RecordResult plays one round at a time through PlayRound, and the length of winners is the round
 * counter, so a round advances just by appending its winners. Position 0 is the player, and
 * Entrants turns the previous round's winners into the next round's pairs. Encode writes this
 * state as text, and Decode rebuilds it round by round, refusing text that play could not have
 * produced.
 */
#include "match/championship.h"

#include <algorithm>

#include "base/random.h"

namespace ps {
namespace {

// The parts are views into `text`, so they must not outlive it. Empty parts are kept: "a||b" gives
// "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

bool Championship::Start(const std::string& player, const std::vector<std::string>& others) {
  std::vector<std::string> drawn{player};
  for (const std::string& name : others) {
    if (static_cast<int>(drawn.size()) == kTeams) break;
    if (name.empty() || std::find(drawn.begin(), drawn.end(), name) != drawn.end()) continue;
    drawn.push_back(name);
  }
  if (player.empty() || static_cast<int>(drawn.size()) < kTeams) return false;
  // Nothing is written to the cup before this line, so a refused start leaves a running cup as it
  // was.
  teams = std::move(drawn);
  winners.clear();
  stage = Stage::Playing;
  return true;
}

std::vector<int> Championship::Entrants(int r) const {
  if (r <= 0) {
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(teams.size()); ++i) all.push_back(i);
    return all;
  }
  if (r > round()) return {};
  // Round r is played by the winners of round r - 1, so round 1 reads winners[0].
  return winners[static_cast<std::size_t>(r - 1)];
}

std::string Championship::Opponent() const {
  if (stage != Stage::Playing) return {};
  const std::vector<int> entrants = Entrants(round());
  // The player, while still in the cup, is always the first entrant of the round.
  if (entrants.size() < 2 || entrants[0] != 0) return {};
  return teams[static_cast<std::size_t>(entrants[1])];
}

GameDifficulty Championship::RoundDifficulty(int r) {
  if (r <= 0) return GameDifficulty::Easy;
  return r == 1 ? GameDifficulty::Medium : GameDifficulty::Hard;
}

void Championship::PlayRound(bool playerWon, RandomSource& random) {
  const std::vector<int> entrants = Entrants(round());
  std::vector<int> next;
  // Neighbours in the list meet. With winners {0, 3, 4, 7} the next pairs are 0 against 3 and 4
  // against 7, so the order of the list must be kept.
  for (std::size_t pair = 0; pair + 1 < entrants.size(); pair += 2) {
    const bool first = entrants[pair] == 0 ? playerWon : random.Range(0, 2) == 0;
    next.push_back(first ? entrants[pair] : entrants[pair + 1]);
  }
  winners.push_back(std::move(next));
}

void Championship::RecordResult(bool won, RandomSource& random) {
  if (stage != Stage::Playing) return;
  PlayRound(won, random);
  if (!won) {
    // The stage must change before PlayOut, which does nothing unless the cup is lost.
    stage = Stage::Lost;
    PlayOut(random);
  } else if (round() == kRounds) {
    // PlayRound has already appended the round, so after a won final round() is 3 here.
    stage = Stage::Won;
  }
}

void Championship::PlayOut(RandomSource& random) {
  if (stage != Stage::Lost) return;
  while (round() < kRounds) PlayRound(false, random);
}

int Championship::Champion() const {
  // The round check comes first because back() on an empty list is undefined.
  if (round() < kRounds || winners.back().empty()) return -1;
  return winners.back().front();
}

bool Championship::WonRound(int team, int r) const {
  if (r < 0 || r >= round()) return false;
  const std::vector<int>& w = winners[static_cast<std::size_t>(r)];
  return std::find(w.begin(), w.end(), team) != w.end();
}

std::string Championship::Encode() const {
  std::string text = "1|" + std::to_string(static_cast<int>(stage));
  for (const std::string& team : teams) text += "|" + team;
  for (const std::vector<int>& w : winners) {
    text += "|";
    // One character is enough because positions run from 0 to 7. Winners {1, 2, 4, 7}, {2, 7} and
    // {7} become "|1247|27|7".
    for (const int team : w) text += static_cast<char>('0' + team);
  }
  return text;
}

std::optional<Championship> Championship::Decode(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, '|');
  // Version, stage and eight names make 10 parts, and up to three finished rounds make at most 13.
  if (parts.size() < 2 + kTeams || parts.size() > 2 + kTeams + kRounds || parts[0] != "1") return std::nullopt;
  Championship cup;
  if (parts[1].size() != 1 || parts[1][0] < '1' || parts[1][0] > '3') return std::nullopt;
  cup.stage = static_cast<Stage>(parts[1][0] - '0');
  for (int i = 0; i < kTeams; ++i) {
    const std::string name(parts[static_cast<std::size_t>(2 + i)]);
    if (name.empty() || std::find(cup.teams.begin(), cup.teams.end(), name) != cup.teams.end()) return std::nullopt;
    cup.teams.push_back(name);
  }
  for (std::size_t p = 2 + kTeams; p < parts.size(); ++p) {
    // Each accepted round is appended below, so the next one is checked against its winners: 8
    // entrants need 4 digits, then 2, then 1.
    const std::vector<int> entrants = cup.Entrants(cup.round());
    const std::string_view digits = parts[p];
    if (digits.size() * 2 != entrants.size()) return std::nullopt;
    std::vector<int> w;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      const int team = digits[i] - '0';
      // Each winner must come from the pair it stands for.
      if (team != entrants[2 * i] && team != entrants[2 * i + 1]) return std::nullopt;
      w.push_back(team);
    }
    cup.winners.push_back(std::move(w));
  }
  // The stage must agree with the player's results.
  const bool playerIn = cup.round() == 0 || cup.WonRound(0, cup.round() - 1);
  // For example, a record marked Playing with three rounds won by the player is refused, since Won
  // is expected.
  const Stage expected = !playerIn ? Stage::Lost : cup.round() == kRounds ? Stage::Won : Stage::Playing;
  if (cup.stage != expected) return std::nullopt;
  return cup;
}

}  // namespace ps
