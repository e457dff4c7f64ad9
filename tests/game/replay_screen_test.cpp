// The replay screen: "Watch again" on the end panel opens the match just played, its controls land on the boards
// of that match, and the menu lists the archive's matches newest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/device_recorder.h"
#include "backends/headless/memory_archive.h"
#include "board/directions.h"
#include "board/map.h"
#include "board/point.h"
#include "match/game_manager.h"
#include "match/match.h"
#include "match/match_notation.h"
#include "match/play_manager.h"
#include "menus/screen_builders.h"
#include "platform/drawing.h"
#include "platform/ui.h"
#include "render/draw_script.h"
#include "screens/launch_reader.h"
#include "screens/replay_analysis.h"
#include "screens/replay_scene.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

const std::vector<int> kQuickEnd = {4, 5, 3, 6, 2, 7, 1, 0};

// Taps a control and runs the frames its press and release take.
void Press(GameScreen& game, const std::string& name) {
  game.TapObject(name);
  game.engine.StepFrames(2);
}

ReplayViewer& Viewer(GameScreen& game) { return *game.Find("ReplayController").GetComponent<ReplayViewer>(); }

// The board after the first `steps` of `directions`, played afresh.
void ExpectShownAfter(GameScreen& game, const std::vector<int>& directions, int steps) {
  Match reference;
  reference.Begin();
  for (int i = 0; i < steps; ++i) {
    const IntPair o = DirectionOffset(directions[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(reference.StepBy(o.x, o.y).recorded());
  }
  const ReplayViewer& viewer = Viewer(game);
  ASSERT_EQ(viewer.replay().position(), steps);
  EXPECT_EQ(viewer.replay().match().steps().size(), reference.steps().size());
  EXPECT_EQ(viewer.replay().match().ball()->x, reference.ball()->x);
  EXPECT_EQ(viewer.replay().match().ball()->y, reference.ball()->y);
  EXPECT_EQ(viewer.replay().match().playerToMove(), reference.playerToMove());
  // The pitch drawn shows the ball where the replay has it.
  const Vector3 ball = game.Find("Ball").transform().localPosition;
  EXPECT_EQ(ball.x, static_cast<float>(reference.ball()->x));
  EXPECT_EQ(ball.y, static_cast<float>(reference.ball()->y));
  EXPECT_EQ(game.Find("ReplayStep").GetComponent<Text>()->text,
            std::to_string(steps) + " / " + std::to_string(directions.size()));
}

TEST(ReplayScreenTest, WatchAgainOpensTheMatchJustPlayedAndItsControlsWalkIt) {
  GameScreen game({.mode = GameType::Hotseat});
  for (int step = 0; step < 300 && !game.pm().gameEnded(); ++step) {
    game.DragStep(FirstLegalDirection(game.pm(), kQuickEnd));
    ASSERT_TRUE(game.Settle());
  }
  ASSERT_TRUE(game.pm().gameEnded());
  const int winner = game.pm().match.winner();
  std::vector<int> directions;
  for (const MatchStep& s : game.pm().match.steps()) directions.push_back(StepDirection(s));
  ASSERT_GE(directions.size(), 3U);
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.Find("WatchAgainButton").activeInHierarchy(); }));
  game.TapObject("WatchAgainButton");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "Replay"; }));
  game.engine.StepFrames(2);
  ASSERT_EQ(Viewer(game).replay().stepCount(), static_cast<int>(directions.size()));
  EXPECT_EQ(Viewer(game).replay().reading().directions, directions);
  EXPECT_EQ(Viewer(game).replay().reading().winner, winner);
  ExpectShownAfter(game, directions, 0);

  Press(game, "StepForwardButton");
  ExpectShownAfter(game, directions, 1);
  game.engine.PressKey(Key::Right);
  game.engine.Step();
  game.engine.ReleaseKey(Key::Right);
  game.engine.Step();
  ExpectShownAfter(game, directions, 2);
  Press(game, "StepBackButton");
  ExpectShownAfter(game, directions, 1);
  // A turn forward ends where the played match passed the turn next (or at its end); a turn back at the start
  // of the turn before.
  int turnEnd = 2;
  while (turnEnd < static_cast<int>(directions.size()) && !Viewer(game).replay().AtTurnStart(turnEnd)) ++turnEnd;
  int turnStart = turnEnd - 1;
  while (turnStart > 0 && !Viewer(game).replay().AtTurnStart(turnStart)) --turnStart;
  Press(game, "TurnForwardButton");
  ExpectShownAfter(game, directions, turnEnd);
  Press(game, "TurnBackButton");
  ExpectShownAfter(game, directions, turnStart);

  // The slider's right end is the last step, with the decision shown.
  const Rect track = game.Find("ReplaySlider").GetComponent<RectTransform>()->PixelRect();
  game.engine.Tap(track.x + track.width - 1.0F, track.center().y);
  game.engine.StepFrames(2);
  ExpectShownAfter(game, directions, static_cast<int>(directions.size()));
  EXPECT_EQ(Viewer(game).replay().match().state(), MatchState::Decided);

  // Play from the end starts again at the kick-off and runs to the end on its own.
  Press(game, "PlayButton");
  EXPECT_TRUE(Viewer(game).replay().playing());
  ASSERT_TRUE(game.engine.StepUntil([&] { return !Viewer(game).replay().playing(); }));
  ExpectShownAfter(game, directions, static_cast<int>(directions.size()));

  game.TapObject("MenuButton");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "MainMenu"; }));
}

ArchivedMatch Stored(const char* at, const char* country1, const char* country2, const char* notation, int winner) {
  ArchivedMatch match;
  match.finishedAt = at;
  match.kind = "two players";
  match.country1 = country1;
  match.country2 = country2;
  match.notation = notation;
  match.winner = winner;
  match.how = winner == 0 ? "none" : "time";
  return match;
}

TEST(ReplayScreenTest, TheMenuListsPastMatchesNewestFirstAndARowOpensItsReplay) {
  GameScreen game({.mode = std::nullopt});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  MemoryArchive& archive = game.engine.memoryArchive();
  ASSERT_TRUE(archive.Add(Stored("2027-01-01T10:00:00Z", "Italy", "Germany", "ps1-9x11-1-0.2.-t1", 1)));
  ASSERT_TRUE(archive.Add(Stored("2027-01-02T11:30:00Z", "Brazil", "Italy", "ps1-9x11-1-0.", 0)));
  ASSERT_TRUE(archive.Add(Stored("2027-01-03T02:10:00Z", "Germany", "Brazil", "ps1-9x11-2-4.4.0-t2", 2)));
  game.TapObject("MatchesButton");
  game.engine.StepSeconds(0.6);  // the panel's slide
  const auto row = [&](int i, const char* part) {
    return game.Find("MatchRow" + std::to_string(i) + part).GetComponent<Text>()->text;
  };
  EXPECT_EQ(row(0, "Result"), "Germany  0 : 1  Brazil");
  EXPECT_EQ(row(0, "Date"), "2027-01-03 02:10");
  EXPECT_EQ(row(1, "Result"), "Brazil  -  Italy");
  EXPECT_EQ(row(1, "Date"), "2027-01-02 11:30");
  EXPECT_EQ(row(2, "Result"), "Italy  1 : 0  Germany");
  EXPECT_EQ(row(2, "Date"), "2027-01-01 10:00");
  EXPECT_TRUE(game.Find("MatchRow2").activeInHierarchy());
  EXPECT_FALSE(game.Find("MatchRow3").activeInHierarchy());
  EXPECT_TRUE(game.Find("MatchRow0Flag1").activeInHierarchy());
  EXPECT_FALSE(game.Find("MatchesNone").activeInHierarchy());

  game.TapObject("MatchRow1");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "Replay"; }));
  game.engine.StepFrames(2);
  EXPECT_EQ(Viewer(game).replay().stepCount(), 1);
  EXPECT_EQ(game.Find("ReplayPlayers").GetComponent<Text>()->text, "Brazil  -  Italy");
}

std::string Caption(GameScreen& game, const std::string& button) {
  return ButtonCaption(*game.Find(button).GetComponent<Button>())->text;
}

TEST(ReplayScreenTest, ASharedMatchOpensFromTheLaunchAndCopiesBackAsTextOrAsALink) {
  GameScreen game({.mode = std::nullopt, .replay = "ps1-3x3-1-4.4-g2"});
  ASSERT_EQ(game.engine.activeScene().name(), "Replay");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.Find("ReplayController", true) != nullptr; }));
  game.engine.StepFrames(2);
  // The pitch drawn is the notation's.
  EXPECT_EQ(Viewer(game).replay().match().board().sizeX, 3);
  Press(game, "TurnForwardButton");
  EXPECT_EQ(game.Find("Ball").transform().localPosition.y, static_cast<float>(Viewer(game).replay().match().ball()->y));
  game.engine.LoadScene("Replay");
  game.engine.StepFrames(2);
  EXPECT_EQ(Viewer(game).replay().reading().directions, (std::vector<int>{4, 4}));

  // One from the usual pitch, as the list opens it.
  GameManager::Instance.of(game.engine)->replayMatch = SharedMatchRecord("ps1-9x11-1-0.2.5-t2");
  game.engine.LoadScene("Replay");
  game.engine.StepFrames(2);
  EXPECT_EQ(Viewer(game).replay().reading().directions, (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(Viewer(game).replay().reading().winner, 2);
  EXPECT_EQ(game.Find("ReplayPlayers").GetComponent<Text>()->text, "Player 1  -  Player 2");

  // Without a page the notation itself is copied; the caption says so for a moment.
  RecordingDevice& device = game.engine.recordingDevice();
  EXPECT_EQ(Caption(game, "ShareButton"), "Copy");
  Press(game, "ShareButton");
  EXPECT_EQ(device.copiedTexts(), std::vector<std::string>{"ps1-9x11-1-0.2.5-t2"});
  EXPECT_EQ(Caption(game, "ShareButton"), "Copied");
  game.engine.StepSeconds(2.5);
  EXPECT_EQ(Caption(game, "ShareButton"), "Copy");

  // In a page it is a link to the page that opens the same replay.
  device.SetPageAddress("https://game.example/play/index.html?mode=single");
  game.engine.LoadScene("Replay");
  game.engine.StepFrames(2);
  EXPECT_EQ(Caption(game, "ShareButton"), "Copy link");
  Press(game, "ShareButton");
  ASSERT_EQ(device.copiedTexts().size(), 2U);
  EXPECT_EQ(device.copiedTexts()[1], "https://game.example/play/index.html?replay=ps1-9x11-1-0.2.5-t2");
}

// Opens the menu's list of matches.
void ShowMatches(GameScreen& game) {
  game.TapObject("MatchesButton");
  game.engine.StepSeconds(0.6);  // the panel's slide
}

TEST(ReplayScreenTest, PasteOpensTheMatchOnTheClipboardOrSaysWhyNot) {
  GameScreen game({.mode = std::nullopt});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  RecordingDevice& device = game.engine.recordingDevice();
  ShowMatches(game);
  const auto refused = [&] { return game.Find("MatchesRefusedText").GetComponent<Text>()->text; };

  // Refused: the reader's words under the translated line, nothing opened, until closed.
  for (const auto& [text, reason] :
       {std::pair<std::string, std::string>{"ps1-9x11-1-0.4", "step 2: direction 4 runs along a drawn segment"},
        {"", "the clipboard holds no text"},
        {"https://game.example/?replay=ps1-9x11-3-", "replay \"ps1-9x11-3-\" is refused: bad starter '3' (1 or 2)"}}) {
    device.SetClipboard(text);
    Press(game, "MatchesPaste");
    EXPECT_EQ(device.AnswerClipboard(), 1);
    game.engine.StepFrames(2);
    EXPECT_TRUE(game.Find("MatchesRefused").activeInHierarchy()) << text;
    EXPECT_EQ(refused(), "Cannot open this match:\n" + reason);
    EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
    Press(game, "MatchesRefusedClose");
    EXPECT_FALSE(game.Find("MatchesRefused").activeInHierarchy());
  }

  // An answer that comes after the list went is dropped.
  device.SetClipboard("ps1-9x11-1-0.");
  Press(game, "MatchesPaste");
  game.engine.LoadScene("Gameplay");
  game.engine.StepFrames(2);
  EXPECT_EQ(device.AnswerClipboard(), 1);
  game.engine.StepFrames(2);
  EXPECT_EQ(game.engine.activeScene().name(), "Gameplay");

  // A link pasted from elsewhere opens its replay.
  game.engine.LoadScene("MainMenu");
  game.engine.StepFrames(2);
  ShowMatches(game);
  device.SetClipboard(" https://game.example/?replay=ps1-3x3-2-4.4-o2\n");
  Press(game, "MatchesPaste");
  EXPECT_EQ(device.AnswerClipboard(), 1);
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "Replay"; }));
  game.engine.StepFrames(2);
  EXPECT_EQ(Viewer(game).replay().reading().directions, (std::vector<int>{4, 4}));
  EXPECT_EQ(Viewer(game).replay().reading().end, MatchEnd::OwnGoal);
}

TEST(ReplayScreenTest, ARefusedLinkOpensTheListOfMatchesWithTheReason) {
  GameScreen game(
      {.mode = std::nullopt, .replayRefused = "replay \"ps1-9x11-1-00\" is refused: step 2: the turn passed"});
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.Find("MatchesRefused").activeInHierarchy(); }));
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  EXPECT_TRUE(game.Find("Matches").activeInHierarchy());
  EXPECT_EQ(game.Find("MatchesRefusedText").GetComponent<Text>()->text,
            "Cannot open this match:\nreplay \"ps1-9x11-1-00\" is refused: step 2: the turn passed");
}

// The analysis on the replay screen: the Analyse button runs it over a few frames with its progress shown, the
// graph gets a point per turn and a mark on the turn that left the open goal, Tab goes to that turn's end where the
// better turn is drawn, a press on the graph seeks, and Enter starts and stops it.
TEST(ReplayScreenTest, AnalyseMarksTheOpenGoalOnTheGraphAndDrawsTheBetterTurn) {
  GameScreen game({.mode = std::nullopt});
  ArchivedMatch match = Stored("2027-01-04T09:00:00Z", "Italy", "Brazil", "ps1-9x11-1-4.4.4.4.4.4-g2", 2);
  GameManager::Instance.of(game.engine)->replayMatch = match;
  game.engine.LoadScene(kReplaySceneName);
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "Replay"; }));
  game.engine.StepFrames(2);
  auto& view = *game.Find("ReplayController").GetComponent<ReplayAnalysisView>();
  view.params.thinkSeconds = 0;
  view.params.maxNodes = 20000;
  const auto caption = [&] { return game.Find("AnalyseButtonText").GetComponent<Text>()->text; };
  EXPECT_EQ(caption(), "Analyse");
  EXPECT_TRUE(game.Find("ReplayPlayers").activeSelf());

  Press(game, "AnalyseButton");
  ASSERT_NE(view.analysis(), nullptr);
  double progress = view.analysis()->Progress();
  if (view.analysis()->Running()) {
    EXPECT_EQ(caption(), "Stop");
    EXPECT_TRUE(game.Find("AnalyseProgress").GetComponent<Image>()->enabled());
  }
  ASSERT_TRUE(game.engine.StepUntil([&] {
    EXPECT_GE(view.analysis()->Progress(), progress);
    progress = view.analysis()->Progress();
    return view.analysis()->Finished();
  }));
  game.engine.StepFrames(1);
  EXPECT_DOUBLE_EQ(progress, 1.0);
  EXPECT_EQ(caption(), "Analyse");
  EXPECT_FALSE(game.Find("AnalyseProgress").GetComponent<Image>()->enabled());
  EXPECT_FALSE(game.Find("ReplayPlayers").activeSelf()) << "the summary takes the names' place";
  EXPECT_EQ(game.Find("ReplaySummary1").GetComponent<Text>()->text.rfind("Italy  Accuracy ", 0), 0U);
  EXPECT_NE(game.Find("ReplaySummary1").GetComponent<Text>()->text.find("?? 1"), std::string::npos);
  EXPECT_NE(game.Find("ReplaySummary2").GetComponent<Text>()->text.find("?? 0"), std::string::npos);
  EXPECT_EQ(game.Find("GraphCurve").GetComponent<UILine>()->points.size(), 7U) << "a point per turn and the end";
  const std::vector<GameObject*> marks = game.Find("GraphMarks").children();
  ASSERT_EQ(marks.size(), 1U);
  EXPECT_EQ(marks[0]->name(), "blunderMark4");
  EXPECT_FALSE(game.Find("BetterTurn").activeSelf());

  // Tab: the end of the blunder, player 1 stepping onto the point before the goal; the better turn starts at (4, 1).
  game.engine.PressKey(Key::Tab);
  game.engine.Step();
  game.engine.ReleaseKey(Key::Tab);
  game.engine.Step();
  ASSERT_EQ(Viewer(game).replay().position(), 5);
  ASSERT_TRUE(game.Find("BetterTurn").activeSelf());
  const auto& better = *game.Find("BetterTurn").GetComponent<LineRenderer>();
  const TurnAnalysis& blunder = view.analysis()->turns()[4];
  ASSERT_EQ(better.positionCount(), static_cast<int>(blunder.better.size()) + 1);
  EXPECT_EQ(better.GetPosition(0).x, 4.0F);
  EXPECT_EQ(better.GetPosition(0).y, 1.0F);
  const IntPair first = DirectionOffset(blunder.better[0]);
  EXPECT_EQ(better.GetPosition(1).x, static_cast<float>(4 + first.x));
  EXPECT_EQ(better.GetPosition(1).y, static_cast<float>(1 + first.y));

  // A press on the graph a third of the way along shows the second step.
  const Rect graph = game.Find("ReplaySlider").GetComponent<RectTransform>()->PixelRect();
  game.engine.Tap(graph.x + graph.width * 2.0F / 6.0F, graph.center().y);
  game.engine.StepFrames(2);
  EXPECT_EQ(Viewer(game).replay().position(), 2);
  EXPECT_FALSE(game.Find("BetterTurn").activeSelf()) << "turn 2 was not marked";

  // Enter starts a fresh analysis and Enter again stops it part of the way.
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
  game.engine.ReleaseKey(Key::Enter);
  game.engine.Step();
  ASSERT_TRUE(view.analysis()->Running());
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
  game.engine.ReleaseKey(Key::Enter);
  game.engine.Step();
  EXPECT_FALSE(view.analysis()->Running());
  EXPECT_FALSE(view.analysis()->Finished());
  EXPECT_EQ(caption(), "Analyse");
}

}  // namespace
}  // namespace ps
