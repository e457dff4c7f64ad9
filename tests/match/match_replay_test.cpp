// The replay walks a match read from the notation: every step and turn it lands on is the board of the same
// match played to that step, a decision from outside the steps shows only at the end, and playing stops there.
#include "match/match_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/directions.h"
#include "board/point.h"

namespace ps {
namespace {

std::vector<int> Directions(const Match& match) {
  std::vector<int> dirs;
  for (const MatchStep& s : match.steps()) dirs.push_back(StepDirection(s));
  return dirs;
}

// A long deterministic match: each step takes the first free direction of a turning order.
void PlayLongMatch(Match& match, int steps) {
  match.Begin();
  for (int i = 0; i < steps && match.state() == MatchState::Playing; ++i) {
    for (int k = 0; k < 8; ++k) {
      const IntPair o = DirectionOffset((i * 3 + k) % 8);
      if (match.StepBy(o.x, o.y).recorded()) break;
    }
  }
}

// `shown` is the board of `reference` (a match played by the same steps) after `steps` steps.
void ExpectSameBoard(const Match& shown, const std::vector<int>& all, int steps) {
  Match reference;
  reference.Begin();
  for (int i = 0; i < steps; ++i) {
    const IntPair o = DirectionOffset(all[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(reference.StepBy(o.x, o.y).recorded());
  }
  EXPECT_EQ(Directions(shown), Directions(reference)) << "at step " << steps;
  EXPECT_EQ(shown.ball()->x, reference.ball()->x) << "at step " << steps;
  EXPECT_EQ(shown.ball()->y, reference.ball()->y) << "at step " << steps;
  EXPECT_EQ(shown.playerToMove(), reference.playerToMove()) << "at step " << steps;
  EXPECT_EQ(shown.winner(), reference.winner()) << "at step " << steps;
}

TEST(MatchReplay, EveryStepForwardBackAndSeekShowsThePlayedBoard) {
  Match played;
  PlayLongMatch(played, 80);
  const std::vector<int> all = Directions(played);
  ASSERT_GT(all.size(), 20U);
  MatchReplay replay;
  ASSERT_TRUE(replay.Load(WriteNotation(played, {MatchEnd::Left, false})));
  ASSERT_EQ(replay.stepCount(), static_cast<int>(all.size()));
  EXPECT_EQ(replay.position(), 0);
  ExpectSameBoard(replay.match(), all, 0);
  while (replay.StepForward()) ExpectSameBoard(replay.match(), all, replay.position());
  EXPECT_EQ(replay.position(), replay.stepCount());
  EXPECT_FALSE(replay.StepForward());
  while (replay.StepBack()) ExpectSameBoard(replay.match(), all, replay.position());
  EXPECT_EQ(replay.position(), 0);
  for (int target : {17, 3, 3, 1000, -5}) {
    replay.SeekTo(target);
    ExpectSameBoard(replay.match(), all, replay.position());
  }
  EXPECT_EQ(replay.position(), 0);

  // Turn by turn, forward then back, lands exactly on the turns' starts of the played match.
  std::vector<int> starts;
  for (std::size_t i = 0; i < played.steps().size(); ++i) {
    if (played.steps()[i].result == MoveResult::EndTurn && i + 1 < played.steps().size())
      starts.push_back(static_cast<int>(i) + 1);
  }
  starts.push_back(replay.stepCount());
  std::vector<int> forward;
  while (replay.TurnForward()) {
    forward.push_back(replay.position());
    ExpectSameBoard(replay.match(), all, replay.position());
  }
  EXPECT_EQ(forward, starts);
  std::vector<int> back;
  while (replay.TurnBack()) back.insert(back.begin(), replay.position());
  starts.pop_back();
  starts.insert(starts.begin(), 0);
  EXPECT_EQ(back, starts);
}

TEST(MatchReplay, TurnsOfAKnownMatchAndADecisionShownAtTheEndOnly) {
  MatchReplay replay;
  // 0 and 2 each pass the turn; 5 comes back onto the kick-off point and player 1 goes on with 6; player 2 wins
  // on time.
  ASSERT_TRUE(replay.Load("ps1-9x11-1-0.2.56.-t2"));
  ASSERT_EQ(replay.stepCount(), 4);
  const std::vector<bool> turnStarts = {true, true, true, false, true};
  for (int p = 0; p <= 4; ++p) EXPECT_EQ(replay.AtTurnStart(p), turnStarts[static_cast<std::size_t>(p)]) << p;
  EXPECT_TRUE(replay.TurnForward());
  EXPECT_EQ(replay.position(), 1);
  EXPECT_EQ(replay.match().playerToMove(), 2);
  EXPECT_TRUE(replay.TurnForward());
  EXPECT_TRUE(replay.TurnForward());
  EXPECT_EQ(replay.position(), 4);
  EXPECT_TRUE(replay.TurnBack());
  EXPECT_EQ(replay.position(), 2);
  replay.SeekTo(4);
  EXPECT_EQ(replay.match().state(), MatchState::Decided);
  EXPECT_EQ(replay.match().winner(), 2);
  replay.StepBack();
  EXPECT_EQ(replay.match().state(), MatchState::Playing);
  EXPECT_EQ(replay.match().winner(), 0);

  // Decided by its last step: an own goal of player 1, shown from that step on.
  ASSERT_TRUE(replay.Load("ps1-3x3-2-4.4-o2"));
  replay.SeekTo(2);
  EXPECT_EQ(replay.match().winner(), 2);
  replay.StepBack();
  EXPECT_EQ(replay.match().state(), MatchState::Playing);

  std::string error;
  EXPECT_FALSE(replay.Load("ps1-9x11-1-0.0", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(replay.stepCount(), 0);
  EXPECT_FALSE(replay.StepForward());
}

TEST(MatchReplay, PlaysAtItsSpeedAndStopsAtTheEnd) {
  MatchReplay replay;
  ASSERT_TRUE(replay.Load("ps1-9x11-1-0.2.5-t2"));
  replay.Play(4.0);
  ASSERT_TRUE(replay.playing());
  EXPECT_FALSE(replay.Advance(0.2));  // 0.8 of a step
  EXPECT_EQ(replay.position(), 0);
  EXPECT_TRUE(replay.Advance(0.1));
  EXPECT_EQ(replay.position(), 1);
  EXPECT_TRUE(replay.Advance(0.5));  // two steps more: the end
  EXPECT_EQ(replay.position(), 3);
  EXPECT_FALSE(replay.playing());
  EXPECT_FALSE(replay.Advance(10.0));
  replay.Play(1.0);  // from the end, playing starts again from the kick-off
  EXPECT_EQ(replay.position(), 0);
  replay.Pause();
  EXPECT_FALSE(replay.Advance(5.0));
  EXPECT_EQ(replay.position(), 0);
}

}  // namespace
}  // namespace ps
