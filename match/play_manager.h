// The match controller: every step of a match enters here; it keeps the ball, the turn and who may act, and runs
// the match's life on the game screen: start, sides, scores, the end sequence, the review question and what follows.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/event.h"
#include "common/game_types.h"
#include "match/match.h"
#include "match/match_views.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"

namespace ps {

class ComputerOpponent;
class Edge;
class HelpOverlay;
class MatchQuestions;
class Image;
class Map;
class MatchDrawing;
class MatchScreen;
class OnlineCoordinator;
class Point;
class SpriteRenderer;
class Text;
class TextMesh;
class ThinkingTimer;
class TranstatedText;
class UI_TurnTimer;
struct CountryInfo;

// The settings a game screen hands to its controller.
struct MatchSettings {
  int sizeX = 9;
  int sizeY = 11;
  GameType gameType = GameType::SinglePlayer;
  GameDifficulty gameDifficulty = GameDifficulty::Easy;
};

// The game screen's widgets around a match; borrowed from the screen, each may be null (a controller on its own).
struct PlayScreenWidgets {
  SpriteRenderer* flag1 = nullptr;  // each inside a holder that also holds the side's turn highlight
  SpriteRenderer* flag2 = nullptr;
  GameObject* EndGamePanel = nullptr;
  GameObject* DisconnectedPanel = nullptr;
  GameObject* WaitForOtherPlayer = nullptr;
  GameObject* askForReviewPanel = nullptr;
  Image* winFlag = nullptr;
  TranstatedText* winText = nullptr;
  TextMesh* Score1 = nullptr;
  TextMesh* Score2 = nullptr;
  Text* Player1Name = nullptr;
  Text* Player2Name = nullptr;
  ThinkingTimer* TimerUI = nullptr;
  UI_TurnTimer* TurnTimer1 = nullptr;  // filled by the online coordinator
  UI_TurnTimer* TurnTimer2 = nullptr;
  HelpOverlay* uiHelp = nullptr;
  GameObject* undoButton = nullptr;
};

// Seconds from a match's decision to its end panel.
inline constexpr double kEndPanelDelaySeconds = 1.0;

// Stored-settings key set once the player answered the review question for good.
inline constexpr std::string_view kRatedAppKey = "RatedApp";
// Stored-settings key of the win count at which the review question was last shown: each count asks once.
inline constexpr std::string_view kReviewAskedAtKey = "ReviewAskedAt";

// A component of the game screen, the screen's front over its Match; it also works on its own (tests), without a
// scene: then the screen's widgets, the statistics and the end routine are simply absent.
class PlayManager : public Component,
                    public ShownMatch,
                    public StepReceiver,
                    public ComputerSeat,
                    public ComputerProgress,
                    public OnlineSeat {
 public:
  // The controller of the current engine's screen (set when it wakes); null when there is none.
  static const EngineInstance<PlayManager> Instance;

  // No match is live until StartMatch (which the screen runs when it starts).
  explicit PlayManager(const MatchSettings& settings = {});
  ~PlayManager() override;
  PlayManager(const PlayManager&) = delete;
  PlayManager& operator=(const PlayManager&) = delete;

  // Match state.
  int sizeX = 9;
  int sizeY = 11;
  // The match itself; gameMap, PlayerNum and currentLocation are read-only views of it.
  Match match;
  const std::unique_ptr<Map>& gameMap = match.boardHandle();
  const int& PlayerNum = match.playerHandle();
  Point* const& currentLocation = match.ballHandle();
  MatchDrawing* drawScript = nullptr;
  // Where the board is drawn, for pointing at its points (the screen links it); borrowed, may be null.
  BoardPointer* boardPointer = nullptr;
  GameType gameType = GameType::SinglePlayer;
  GameDifficulty gameDifficulty = GameDifficulty::Easy;
  bool willStartAI = false;
  bool canControl = true;
  bool aiEngaged = false;
  // No match is live: none started yet, one waiting for both players online, or one decided. Read from the match.
  bool gameEnded() const { return match.state() != MatchState::Playing; }

  // The sides' countries.
  CountryInfo* countryPlayer1 = nullptr;
  CountryInfo* countryPlayer2 = nullptr;
  // The screen's widgets, filled by the screen's builder.
  PlayScreenWidgets widgets;
  const MatchQuestions* questions = nullptr;  // while one is open the computer's steps wait
  int ScorePlayer1 = 0;
  int ScorePlayer2 = 0;

  // Other neighbours, borrowed; each may be null and must outlive the controller while set.
  ComputerOpponent* backTracker = nullptr;
  OnlineCoordinator* multiplayer = nullptr;
  MatchScreen* screen = nullptr;

  // ---- steps ----
  // One step from the ball to `next` for PlayerNum; true if it was recorded.
  bool Move(Point* next, bool aiMove, bool remote);
  // Move to the point at (x, y); false when there is none.
  bool Move(int x, int y, bool aiMove, bool remote);
  // A local human step by the offset (x, y) from the ball; false off the pitch or when refused.
  bool DirectionalMove(int x, int y) override;
  // Shows the aim line by the offset (x, y) while the human may act; (0, 0) or off the pitch clears it.
  void DrawPossibleMove(int x, int y) override;
  // Whether DirectionalMove(x, y) would be recorded now for a neighbour; false while a question is open.
  bool CanStep(int x, int y) const override;
  // Applies the steps to the points (x, y) in order without animation, sound or sending, then redraws once;
  // stops at the first refused one and returns how many were applied. A deciding step ends the match without
  // the end sequence or the statistics (replays, rejoining a match, tests).
  int ApplyStepsSilently(const std::vector<std::pair<int, int>>& targets);

  // ---- turn ----
  // Passes the turn to the other player.
  void SwitchPlayer();
  // Gives the turn to `playernum`.
  void SetCurrentPlayer(int playernum);

  // ---- undo ----
  // Takes back the newest step; the border is never taken back.
  void UndoOne();
  // Takes back the newest run of steps of one player.
  void UndoFull();

  // ---- computer and control, every frame ----
  // Starts the computer's turn when it is due and no step is being animated.
  void StartAiChecker();
  // Runs the computer's search to its end, if a computer opponent is attached; while a question is open it waits
  // until the question is answered.
  void StartAiCallback();
  // Whether a question is open over the match.
  bool QuestionOpen() const;
  // Recomputes canControl.
  void StartControlableChecker();

  // ---- the match's life ----
  // A new match: settings copied, new board, ball on the kick-off point, sides dressed, panels hidden; live at once
  // except online. Scores are kept.
  void StartMatch();
  // Picks the two countries for the mode from the catalogue.
  void InitPlayerIdentities();
  // Shows the flag of each side that has a country.
  void UpdatePlayerIdentities();
  // Sets the name label of player 1 or 2 (shown only when `name` is not empty); other numbers are ignored.
  void UpdatePlayerName(std::string_view name, int number);
  // Highlights the flag of the player to move.
  void UpdateFlagHighlights();
  // Both scores to 0, and shown.
  void ResetPlayerScores();
  // Shows both scores.
  void UpdatePlayerScores();
  // Decides the match for `winner`; only the first decision of a match counts. Records the result and, on a
  // screen, runs the end routine (waits for the drawing, goal sound, 1 s, EndGame).
  void WaitAndEnd(int winner);
  // Counts the win and opens the end panel.
  void EndGame(int winner);
  // Fills the end panel with the last winner's flag and line, opening it first when `forceShow`.
  void UpdateEndGamePanel(bool forceShow);
  // Records the decided match in the statistics (not hot-seat or private online matches).
  void PlayerStatsUpdate();
  // Shows the review question when the player qualifies and it was not shown at this win count before; true if
  // shown.
  bool AskForReview();
  // Starts the next match on this screen, after the review question when it is shown; against the computer both
  // sides keep their countries. After a cup match it returns to the cup's bracket in the menu instead.
  void PlayAgain();
  // Returns to the menu, after the review question when it is shown.
  void BackToMenu();

  // The winner of the current match; 0 while undecided.
  int GetWinPlayer() const { return winPlayer; }
  // The name player 1 or 2 goes by, as SetSides gave it (online); empty otherwise.
  const std::string& SideName(int player) const { return sideNames_[player == 1 ? 0 : 1]; }
  // The winner's country of the last decided match; null before one or without countries.
  const CountryInfo* LastWinner() const { return lastWinner; }
  // Whether the player on this device won the last decided match, and whether it counted.
  bool WonMe() const { return wonMe; }
  bool RankedGame() const { return rankedGame; }

  // ---- the views handed to the drawing, the input, the computer and the timer ----
  const Match* CurrentMatch() const override { return &match; }
  const CountryInfo* SideCountry(int player) const override;
  Match& SeatMatch() override { return match; }
  GameDifficulty SeatDifficulty() const override { return gameDifficulty; }
  void SetComputerThinking(bool thinking) override { aiEngaged = thinking; }
  bool PlayComputerStep(Point* next) override { return Move(next, true, false); }
  void RedrawBoard() override;
  RandomSource* SeatRandom() override;
  bool ComputerBusy() const override { return willStartAI || aiEngaged || aiWaiting; }
  void BeginMatch() override { match.Begin(); }
  void Forfeit(int winner) override { WaitAndEnd(winner); }
  void SetSides(CountryInfo* country1, CountryInfo* country2, const std::string& name1,
                const std::string& name2) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Whether the computer plays player 2 (against the computer, and in the championship).
  bool AgainstComputer() const { return gameType == GameType::SinglePlayer || gameType == GameType::Championship; }
  // The mode's own condition for letting the human act.
  bool ModeAllowsControl() const;
  // Whether the controller lives on a screen (so the engine and its services can be reached).
  bool OnScreen() const { return isActiveAndEnabled(); }
  Routine EndRoutine(int winner);
  Routine AfterReview(bool toMenu);
  // The next match on this screen with the same sides against the computer.
  void StartReplay();
  // Whether the screen recorded this match's result (winPlayer is set then, and only then).
  bool ScreenDecided() const { return winPlayer != 0; }
  // After an undo: a match the screen has decided stays decided in the model too.
  void KeepScreenDecision();
  void UnregisterLanguageListener();

  CountryInfo* lastWinner = nullptr;
  int winPlayer = 0;
  bool wonMe = false;
  bool rankedGame = false;
  // Set while a replay starts: the computer's side keeps its country instead of drawing a new one.
  bool keepSides = false;
  ListenerId languageListener = 0;
  // The computer's search is due but waits for an open question to be answered.
  bool aiWaiting = false;
  std::string sideNames_[2];  // what SetSides named the players
};

}  // namespace ps
