// The championship cup: the draw, the bracket as rounds are played, and its stored form (damaged ones refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "match/championship.h"

namespace ps {
namespace {

// Plays the championship model without an engine, with seeded random numbers so that a run can be
// repeated. Teams are known by their index in `teams`, with the player at 0; Entrants(r) lists
// round r as neighbouring pairs, and winners[r] holds one index for each pair. RecordResult takes
// the player's result and completes the round, or all remaining rounds after a loss. Decode must
// hold stored text to the same bracket rules.
const std::vector<std::string> kOthers = {"Italy",  "Spain",  "Spain", "France", "Japan",
                                          "Brazil", "Mexico", "Peru",  "Chile",  "Ghana"};

Championship NewCup() {
  Championship cup;
  // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
  EXPECT_TRUE(cup.Start("Italy", kOthers));
  return cup;
}

TEST(ChampionshipModel, DrawsSevenDistinctOpponentsBesideThePlayer) {
  // From the ten names offered, the player's own Italy and the second Spain are passed over. The
  // next distinct names fill the seven places in order, which leaves Ghana out.
  const Championship cup = NewCup();
  EXPECT_EQ(cup.teams,
            (std::vector<std::string>{"Italy", "Spain", "France", "Japan", "Brazil", "Mexico", "Peru", "Chile"}));
  EXPECT_EQ(cup.Opponent(), "Spain");
  EXPECT_EQ(cup.round(), 0);
  Championship tooFew;
  // Only two usable opponents remain once the player's team is dropped. A refused start leaves the
  // cup as it was, with no stage and no teams.
  EXPECT_FALSE(tooFew.Start("Italy", {"Spain", "France", "Italy"}));
  EXPECT_EQ(tooFew.stage, Championship::Stage::None);
  EXPECT_TRUE(tooFew.teams.empty());
}

TEST(ChampionshipModel, RoundsAdvanceTheBracketAtRisingStrength) {
  Championship cup = NewCup();
  SeededRandom random(3);
  std::vector<GameDifficulty> levels;
  while (cup.stage == Championship::Stage::Playing) {
    // Level, entrants and opponent are read before the result is recorded, since recording moves
    // the cup to the next round.
    levels.push_back(Championship::RoundDifficulty(cup.round()));
    const std::vector<int> entrants = cup.Entrants(cup.round());
    const std::string opponent = cup.Opponent();
    // The player stands first among the entrants, so the opponent is the other half of the first
    // pair.
    EXPECT_EQ(opponent, cup.teams[static_cast<std::size_t>(entrants[1])]);
    cup.RecordResult(true, random);
    // Every other match of the round has one of its pair as winner.
    const std::vector<int>& won = cup.winners.back();
    // Eight entrants give four winners, then four give two and two give one. Fatal because the
    // loop indexes entrants by pair.
    ASSERT_EQ(won.size() * 2, entrants.size());
    for (std::size_t i = 0; i < won.size(); ++i)
      EXPECT_TRUE(won[i] == entrants[2 * i] || won[i] == entrants[2 * i + 1]);
    EXPECT_EQ(won.front(), 0);
  }
  EXPECT_EQ(levels, (std::vector<GameDifficulty>{GameDifficulty::Easy, GameDifficulty::Medium, GameDifficulty::Hard}));
  EXPECT_EQ(cup.stage, Championship::Stage::Won);
  EXPECT_EQ(cup.Opponent(), "");
  cup.RecordResult(false, random);
  EXPECT_EQ(cup.stage, Championship::Stage::Won) << "nothing is due after the final";
}

// Every winner of every played round comes from its pair.
void ExpectConsistentBracket(const Championship& cup) {
  // round() equals the number of rounds that have winners, so it is the right bound for `winners`.
  for (int r = 0; r < cup.round(); ++r) {
    const std::vector<int> entrants = cup.Entrants(r);
    const std::vector<int>& won = cup.winners[static_cast<std::size_t>(r)];
    ASSERT_EQ(won.size() * 2, entrants.size()) << r;
    for (std::size_t i = 0; i < won.size(); ++i)
      EXPECT_TRUE(won[i] == entrants[2 * i] || won[i] == entrants[2 * i + 1]);
  }
}

TEST(ChampionshipModel, ALossEndsThePlayersCupAndTheRestIsPlayedOut) {
  // Zero is the quarter-final, 1 the semi-final and 2 the final; the earlier rounds are won first.
  for (const int lostRound : {0, 1, 2}) {
    SCOPED_TRACE(lostRound);
    Championship cup = NewCup();
    SeededRandom random(3);
    EXPECT_EQ(cup.Champion(), -1);
    for (int r = 0; r < lostRound; ++r) cup.RecordResult(true, random);
    cup.RecordResult(false, random);
    EXPECT_EQ(cup.stage, Championship::Stage::Lost);
    EXPECT_EQ(cup.round(), Championship::kRounds) << "every round has its winners";
    ExpectConsistentBracket(cup);
    EXPECT_EQ(cup.WonRound(0, 0), lostRound > 0);
    EXPECT_FALSE(cup.WonRound(0, lostRound));
    // Above zero rules out both -1, no champion yet, and 0, the player.
    EXPECT_GT(cup.Champion(), 0) << "someone else wins the cup";
    EXPECT_EQ(cup.Opponent(), "");
    const auto back = Championship::Decode(cup.Encode());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->winners, cup.winners);
  }
  // A record of a lost cup kept with its first round only is still read, and its rest can be played out.
  auto old = Championship::Decode("1|3|Italy|Spain|France|Japan|Brazil|Mexico|Peru|Chile|1246");
  // The last field, 1246, gives the winners of pairs 0-1, 2-3, 4-5 and 6-7. The player, 0, lost to
  // team 1, which agrees with stage 3. PlayOut then has two rounds to fill.
  ASSERT_TRUE(old.has_value());
  SeededRandom random(4);
  old->PlayOut(random);
  EXPECT_EQ(old->round(), Championship::kRounds);
  ExpectConsistentBracket(*old);
  EXPECT_GT(old->Champion(), 0);
  Championship playing = NewCup();
  playing.PlayOut(random);
  EXPECT_EQ(playing.round(), 0) << "a cup still being played is not drawn";
}

TEST(ChampionshipModel, StoredFormRoundTripsAndDamageIsRefused) {
  Championship cup = NewCup();
  SeededRandom random(5);
  cup.RecordResult(true, random);
  const std::string text = cup.Encode();
  const auto back = Championship::Decode(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->teams, cup.teams);
  EXPECT_EQ(back->winners, cup.winners);
  EXPECT_EQ(back->stage, cup.stage);

  // Begins with a bar so that it can be joined straight onto the stage digit.
  const std::string teams = "|Italy|Spain|France|Japan|Brazil|Mexico|Peru|Chile";
  const char* const damaged[] = {
      "",
      "2|1",                                                    // another version
      "1|1|Italy|Spain",                                        // too few teams
      "1|4|Italy|Spain|France|Japan|Brazil|Mexico|Peru|Chile",  // no such stage
      "1|1|Italy|Italy|France|Japan|Brazil|Mexico|Peru|Chile",  // a team twice
      "1|1|Italy||France|Japan|Brazil|Mexico|Peru|Chile",       // an empty name
  };
  for (const char* bad : damaged) EXPECT_FALSE(Championship::Decode(bad).has_value()) << bad;
  struct Row {
    const char* stage;
    const char* rounds;
    bool good;
    const char* why;
  };
  // Each group of digits is one round's winners. In "|0246|04|0" the semi-final pairs are 0-2 and
  // 4-6, won by 0 and 4, and the final 0-4 is won by 0. Stage 1 is playing, 2 won and 3 lost, and
  // the stage must agree with whether the player, 0, is still in.
  const Row rows[] = {
      {"1", "", true, "just drawn"},
      {"1", "|0246", true, "won the quarter-final"},
      {"3", "|1246", true, "lost the quarter-final (the rest not drawn yet)"},
      {"3", "|1246|14|4", true, "lost the quarter-final, the rest drawn"},
      {"2", "|1246|14|4", false, "won while out of the cup"},
      {"1", "|1246", false, "playing after a loss"},
      {"1", "|0146", false, "1 is not of the pair 2, 3"},
      {"1", "|0248", false, "8 is no team"},
      {"1", "|024", false, "a match missing"},
      {"1", "|0246|04|0|0", false, "a round too many"},
      {"2", "|0246|04|0", true, "won the final"},
      {"1", "|0246|04|0", false, "playing after the final"},
      {"2", "|0246|04|4", false, "won while the final was lost"},
  };
  for (const Row& row : rows) {
    // The leading 1 is the format version; the row supplies the stage and the rounds around the
    // fixed teams.
    EXPECT_EQ(Championship::Decode(std::string("1|") + row.stage + teams + row.rounds).has_value(), row.good)
        << row.why;
  }
}

}  // namespace
}  // namespace ps
