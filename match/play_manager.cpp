/*
 * Runs a match on the game screen: it takes steps from the local player, the computer and the
 * remote side, puts them through the rule model and keeps the drawing, highlights, scores and
 * panels in line with it. Animated steps meet in Move, and a deciding one goes on to WaitAndEnd,
 * which records the result at once and leaves the panel to a routine. The computer's turn is a
 * pending flag that Update polls until the drawing is idle and no question is open. canControl is
 * worked out anew from the current state rather than switched by single events.
 */
#include "match/play_manager.h"

#include <string>

#include "base/log.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/move_result.h"
#include "board/point.h"
#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "match/computer_opponent.h"
#include "match/game_manager.h"
#include "match/match_neighbours.h"
#include "match/match_sounds.h"
#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "platform/ui.h"
#include "stats/stats_manager.h"

namespace ps {

const EngineInstance<PlayManager> PlayManager::Instance;

namespace {

void Show(GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

// The object that holds a flag and its turn highlight.
GameObject* HolderOf(const SpriteRenderer* flag) {
  if (flag == nullptr) return nullptr;
  GameObject& object = flag->gameObject();
  return object.parent() != nullptr ? object.parent() : &object;
}

void Highlight(const SpriteRenderer* flag, bool on) {
  GameObject* holder = HolderOf(flag);
  if (holder == nullptr) return;
  if (auto* frame = holder->GetComponentInChildren<TurnHighlight>(true))
    on ? frame->HighlightOn() : frame->HighlightOff();
}

// Win counts that bring up the review question: 2, 5, 10, then every ten up to 90.
bool QualifiesForReview(int wins) {
  return wins == 2 || wins == 5 || wins == 10 || (wins >= 11 && wins <= 99 && wins % 10 == 0);
}

}  // namespace

PlayManager::PlayManager(const MatchSettings& settings)
    : sizeX(settings.sizeX),
      sizeY(settings.sizeY),
      match(settings.sizeX, settings.sizeY),
      gameType(settings.gameType),
      gameDifficulty(settings.gameDifficulty) {}

PlayManager::~PlayManager() { UnregisterLanguageListener(); }

void PlayManager::Awake() {
  // One controller per screen; it goes with its scene.
  ClaimInstance(Instance, *this, SurviveLoads::No);
}

void PlayManager::OnEnable() {
  // The id doubles as the mark of being registered, so enabling the component again adds no second
  // listener. The false keeps a language change from opening the panel; it just renews the text.
  if (languageListener == 0) {
    languageListener =
        LanguageManager::onLanguageChanged.of(engine()).AddListener([this] { UpdateEndGamePanel(false); });
  }
}

void PlayManager::Start() { StartMatch(); }

void PlayManager::Update() {
  // Picks up a computer start that a question held back. The flag goes down before the call
  // because StartAiCallback may raise it again, and control is worked out last so that it sees
  // what both computer checks left behind.
  if (aiWaiting && !QuestionOpen()) {
    aiWaiting = false;
    StartAiCallback();
  }
  StartAiChecker();
  StartControlableChecker();
}

void PlayManager::OnDestroy() { UnregisterLanguageListener(); }

// Runs from both OnDestroy and the destructor; zeroing the id makes the second call do nothing.
void PlayManager::UnregisterLanguageListener() {
  if (languageListener != 0) LanguageManager::onLanguageChanged.of(engine()).RemoveListener(languageListener);
  languageListener = 0;
}

bool PlayManager::Move(Point* next, bool aiMove, bool remote) {
  // canControl gates just the local human; computer and remote steps pass it and are judged by the
  // match alone. A refused step returns before anything on the screen changes.
  if (!canControl && !aiMove && !remote) return false;
  const StepAnswer answer = match.Step(next);
  if (!answer.recorded()) return false;
  const MoveResult result = answer.result;
  Edge& edge = *answer.edge;

  bool endturn = false;
  if (result == MoveResult::EndTurn) {
    UpdateFlagHighlights();
    if (drawScript != nullptr) drawScript->AddMoveToDraw(edge, aiMove);
    StartControlableChecker();
    // The step has already passed the turn, so PlayerNum is the next player here and 2 means the
    // computer. Its search is not started on the spot but left to StartAiChecker, which waits for
    // the step animations.
    if (AgainstComputer() && PlayerNum == 2) willStartAI = true;
    endturn = true;
  } else {
    if (result == MoveResult::Lose) {
      WaitAndEnd(OtherPlayer(PlayerNum));
      Log(DecidingStepLogLine(PlayerNum, result));
    } else if (result == MoveResult::Win) {
      WaitAndEnd(PlayerNum);
      Log(DecidingStepLogLine(PlayerNum, result));
    }
    if (drawScript != nullptr) drawScript->AddMoveToDraw(edge, aiMove);
    StartControlableChecker();
  }

  if (!remote && gameType == GameType::Online && multiplayer != nullptr) {
    multiplayer->MakeMoveMultiplayer(next, endturn);
  }
  return true;
}

bool PlayManager::Move(int x, int y, bool aiMove, bool remote) {
  Point* next = gameMap->getPoint(x, y);
  if (next == nullptr) return false;
  return Move(next, aiMove, remote);
}

// Catches up with a list of steps without animating them, stopping at the first target the match
// refuses: with five targets and the third refused it returns 2.
int PlayManager::ApplyStepsSilently(const std::vector<std::pair<int, int>>& targets) {
  int applied = 0;
  for (const auto& [x, y] : targets) {
    if (!match.StepTo(x, y).recorded()) break;
    ++applied;
  }
  // The result is taken over directly instead of through WaitAndEnd, so no statistics, score or
  // end panel follow.
  if (match.state() == MatchState::Decided && !ScreenDecided()) winPlayer = match.winner();
  UpdateFlagHighlights();
  if (drawScript != nullptr) drawScript->ReDrawAll();
  StartControlableChecker();
  return applied;
}

bool PlayManager::DirectionalMove(int x, int y) {
  if (currentLocation == nullptr) return false;
  Point* next = gameMap->getPoint(currentLocation->x + x, currentLocation->y + y);
  if (next == nullptr) return false;
  return Move(next, false, false);
}

bool PlayManager::CanStep(int x, int y) const {
  if (!canControl || QuestionOpen() || currentLocation == nullptr || match.state() == MatchState::Decided) return false;
  // Offsets of more than one point, such as (2, 0), stop here; the ball's own place passes and is
  // ruled out below by comparing points.
  if (x < -1 || x > 1 || y < -1 || y > 1) return false;
  Point* next = gameMap->getPoint(currentLocation->x + x, currentLocation->y + y);
  if (next == nullptr || next == currentLocation) return false;
  const MoveResult result = gameMap->GetMoveResult(currentLocation, next, PlayerNum);
  return result != MoveResult::Rejected && result != MoveResult::None;
}

void PlayManager::DrawPossibleMove(int x, int y) {
  if (!canControl || drawScript == nullptr) return;
  // Stays null for (0, 0) and for a point off the board, which removes the aim line.
  Point* target = nullptr;
  if ((x != 0 || y != 0) && currentLocation != nullptr) {
    target = gameMap->getPoint(currentLocation->x + x, currentLocation->y + y);
  }
  drawScript->drawShoot(currentLocation, target);
}

void PlayManager::SwitchPlayer() {
  match.SwitchPlayer();
  UpdateFlagHighlights();
}

void PlayManager::SetCurrentPlayer(int playernum) {
  match.SetPlayerToMove(playernum);
  UpdateFlagHighlights();
}

void PlayManager::UndoOne() {
  if (!match.UndoOne()) return;
  KeepScreenDecision();
  UpdateFlagHighlights();
  if (drawScript != nullptr) drawScript->ReDrawAll();
}

void PlayManager::UndoFull() {
  if (gameMap->LastEdge() == nullptr) return;
  match.UndoFull();
  KeepScreenDecision();
  UpdateFlagHighlights();
  if (drawScript != nullptr) drawScript->ReDrawAll();
}

void PlayManager::KeepScreenDecision() {
  // The screen's result is counted and shown already: an undo after it leaves the match decided.
  if (ScreenDecided()) match.Decide(winPlayer);
}

RandomSource* PlayManager::SeatRandom() {
  Engine* engine = engineIfAny();
  return engine != nullptr ? &engine->random() : nullptr;
}

void PlayManager::RedrawBoard() {
  if (drawScript != nullptr) drawScript->ReDrawAll();
}

const CountryInfo* PlayManager::SideCountry(int player) const {
  return player == 1 ? countryPlayer1 : player == 2 ? countryPlayer2 : nullptr;
}

void PlayManager::StartAiChecker() {
  const bool animating = drawScript != nullptr && drawScript->DrawingMoves();
  if (!willStartAI || animating || QuestionOpen()) return;
  // Cleared before the start, so the next frame does not start a second one while the timer
  // animation runs.
  willStartAI = false;
  if (widgets.TimerUI != nullptr) {
    widgets.TimerUI->PlayTimerAnimation([this] { StartAiCallback(); });
  } else {
    StartAiCallback();
  }
}

void PlayManager::StartAiCallback() {
  // A question may have opened while the timer animation ran, so it is checked again here;
  // aiWaiting hands the start to Update, which retries once the question is answered.
  if (QuestionOpen()) {
    aiWaiting = true;
    return;
  }
  if (backTracker != nullptr) backTracker->StartBackTrack();
}

bool PlayManager::QuestionOpen() const { return questions != nullptr && questions->QuestionOpen(); }

bool PlayManager::ModeAllowsControl() const {
  switch (gameType) {
    case GameType::SinglePlayer:
    case GameType::Championship: return PlayerNum == 1;
    case GameType::Hotseat: return true;
    case GameType::Online:
      return multiplayer != nullptr && multiplayer->MyPlayerNumber() == PlayerNum && multiplayer->HasPlayersReady();
  }
  return false;
}

void PlayManager::StartControlableChecker() {
  if (gameEnded()) {
    canControl = false;
    return;
  }
  const bool helpShown = widgets.uiHelp != nullptr && widgets.uiHelp->IsShown();
  const bool animatingAi = drawScript != nullptr && drawScript->DrawingAIMoves();
  // Each of these blocks the human for a while, and since Update repeats the check, control comes
  // back by itself when the last one ends. willStartAI and aiWaiting cover a computer turn that is
  // due but has not started.
  canControl = ModeAllowsControl() && !helpShown && !aiEngaged && !animatingAi && !willStartAI && !aiWaiting;
}

void PlayManager::StartMatch() {
  if (const GameManager* settings = GameManager::Instance.of(engineIfAny())) {
    gameType = settings->gameType;
    gameDifficulty = settings->gameDifficulty;
    // A cup's match is played at its round's strength.
    if (gameType == GameType::Championship) {
      gameDifficulty = Championship::RoundDifficulty(settings->championship.round());
    }
  }
  match.Reset(sizeX, sizeY);
  // WaitAndEnd ignores a decision while the screen still holds one, so an old winner left here
  // would keep the next match from being counted.
  winPlayer = 0;
  aiWaiting = false;
  InitPlayerIdentities();
  UpdatePlayerIdentities();
  if (drawScript != nullptr) drawScript->ReDrawAll();
  if (widgets.Player1Name != nullptr) Show(&widgets.Player1Name->gameObject(), false);
  if (widgets.Player2Name != nullptr) Show(&widgets.Player2Name->gameObject(), false);
  Show(widgets.EndGamePanel, false);
  UpdateFlagHighlights();
  Show(widgets.undoButton, gameType == GameType::Hotseat);
  Show(widgets.DisconnectedPanel, false);
  Show(widgets.WaitForOtherPlayer, false);
  // An online match is left waiting after the reset until the coordinator makes it live through
  // BeginMatch; WaitAndEnd takes no decision in that state.
  if (gameType == GameType::Online) {
    if (multiplayer != nullptr) multiplayer->InitMultiplayer();
  } else {
    match.Begin();
  }
}

void PlayManager::InitPlayerIdentities() {
  const GameManager* settings = GameManager::Instance.of(engineIfAny());
  if (settings == nullptr) return;
  // A replay keeps the computer's country, so the running score stays next to the teams that played.
  CountryInfo* const keptOpponent = keepSides && gameType == GameType::SinglePlayer ? countryPlayer2 : nullptr;
  // Cleared only after the opponent to keep was read above. An online match leaves both null until
  // SetSides brings the countries.
  countryPlayer1 = nullptr;
  countryPlayer2 = nullptr;
  CountryManager* countries = settings->countryManager;
  if (countries == nullptr) return;
  switch (gameType) {
    case GameType::SinglePlayer:
      countryPlayer1 = countries->selectedCountry1;
      countryPlayer2 = keptOpponent != nullptr ? keptOpponent : countries->GetRandomCountry();
      break;
    case GameType::Hotseat:
      countryPlayer1 = countries->selectedCountry1;
      countryPlayer2 = countries->selectedCountry2;
      break;
    case GameType::Championship:
      // The first team of the cup is the human's. A name the country list does not know falls back
      // to the selected country, or to a random one for the opponent.
      countryPlayer1 = countries->GetCountryByName(settings->championship.teams.empty()
                                                       ? std::string_view{}
                                                       : std::string_view{settings->championship.teams.front()});
      if (countryPlayer1 == nullptr) countryPlayer1 = countries->selectedCountry1;
      countryPlayer2 = countries->GetCountryByName(settings->championship.Opponent());
      if (countryPlayer2 == nullptr) countryPlayer2 = countries->GetRandomCountry();
      break;
    case GameType::Online: break;
  }
}

void PlayManager::UpdatePlayerIdentities() {
  const auto dress = [](SpriteRenderer* flag, const CountryInfo* country) {
    if (flag == nullptr) return;
    // A side without a country has the flag's whole holder hidden, and the old sprite stays on the
    // flag.
    Show(HolderOf(flag), country != nullptr);
    if (country != nullptr) flag->sprite = country->sprite;
  };
  dress(widgets.flag1, countryPlayer1);
  dress(widgets.flag2, countryPlayer2);
}

void PlayManager::SetSides(CountryInfo* country1, CountryInfo* country2, const std::string& name1,
                           const std::string& name2) {
  countryPlayer1 = country1;
  countryPlayer2 = country2;
  sideNames_[0] = name1;
  sideNames_[1] = name2;
  UpdatePlayerName(name1, 1);
  UpdatePlayerName(name2, 2);
  UpdatePlayerIdentities();
  RedrawBoard();
}

void PlayManager::UpdatePlayerName(std::string_view name, int number) {
  Text* label = number == 1 ? widgets.Player1Name : number == 2 ? widgets.Player2Name : nullptr;
  if (label == nullptr) return;
  Show(&label->gameObject(), !name.empty());
  label->text = std::string(name);
}

void PlayManager::UpdateFlagHighlights() {
  Highlight(widgets.flag1, PlayerNum == 1);
  Highlight(widgets.flag2, PlayerNum != 1);
  if (screen != nullptr) screen->UpdateFlagHighlights();
}

void PlayManager::ResetPlayerScores() {
  ScorePlayer1 = 0;
  ScorePlayer2 = 0;
  UpdatePlayerScores();
}

void PlayManager::UpdatePlayerScores() {
  if (widgets.Score1 != nullptr) widgets.Score1->text = std::to_string(ScorePlayer1);
  if (widgets.Score2 != nullptr) widgets.Score2->text = std::to_string(ScorePlayer2);
}

void PlayManager::WaitAndEnd(int winner) {
  // A deciding step has decided the model already; the screen's result is recorded once, and never for a match
  // that has not begun.
  if (ScreenDecided() || match.state() == MatchState::Waiting) return;
  winPlayer = winner;
  match.Decide(winner);
  Log(DecisionLogLine(winner));
  if (gameType == GameType::Online && multiplayer != nullptr) multiplayer->SetPlayerReady(false);
  // Counted at once, not when the panel appears, so the result does not depend on the end routine
  // running to its end. winPlayer has to be set by now, as it is compared with the local player.
  PlayerStatsUpdate();
  if (screen != nullptr) screen->MatchDecided(winner);
  if (OnScreen()) StartRoutine(EndRoutine(winner));
}

Routine PlayManager::EndRoutine(int winner) {
  const double decidedAt = engine().time().time;
  while (drawScript != nullptr && drawScript->DrawingMoves()) co_await NextFrame{};
  PlayMatchSound(engine(), MatchSound::Goal);
  // The panel is due a second after the decision; the drawing's queue never lags that much behind it.
  const double waited = engine().time().time - decidedAt;
  // If the drawing took 0.4 seconds and the delay is 1, the routine waits 0.6 more; if it took
  // longer than the delay, the panel comes up without a further wait.
  if (waited < kEndPanelDelaySeconds) co_await WaitSeconds{static_cast<float>(kEndPanelDelaySeconds - waited)};
  EndGame(winner);
}

void PlayManager::EndGame(int winner) {
  if (winner == 1) {
    ++ScorePlayer1;
  } else {
    ++ScorePlayer2;
  }
  UpdatePlayerScores();
  // May be null for a side without a country; the panel then opens with its flag and text as they
  // were.
  lastWinner = winner == 1 ? countryPlayer1 : countryPlayer2;
  UpdateEndGamePanel(true);
}

void PlayManager::UpdateEndGamePanel(bool forceShow) {
  if (forceShow) Show(widgets.EndGamePanel, true);
  if (lastWinner == nullptr) return;
  if (widgets.winFlag != nullptr) widgets.winFlag->sprite = lastWinner->sprite;
  if (widgets.winText != nullptr) {
    const Engine& game = engine();
    widgets.winText->SetText(LanguageManager::GetS(game, lastWinner->name) + " " +
                             LanguageManager::GetS(game, keys::kWins) + "!");
  }
}

void PlayManager::PlayerStatsUpdate() {
  const bool online = gameType == GameType::Online;
  // Offline the local player is number 1, so in a two-player match on one device wonMe tells
  // whether player 1 won.
  const int localPlayer = online && multiplayer != nullptr ? multiplayer->MyPlayerNumber() : 1;
  wonMe = winPlayer == localPlayer;
  rankedGame = true;
  if (online && multiplayer != nullptr && multiplayer->IsPrivateGame()) {
    rankedGame = false;
    // A private match leaves the scores alone and cannot bring up the review question, since
    // AskForReview needs rankedGame.
    return;
  }
  rankedGame = gameType != GameType::Hotseat;
  GameManager* manager = GameManager::Instance.of(engineIfAny());
  if (gameType != GameType::Hotseat && manager != nullptr) {
    manager->AddToScores(wonMe, gameType, gameDifficulty);
    if (gameType == GameType::Championship) manager->RecordChampionshipResult(wonMe);
  }
}

// True means the panel was opened and AfterReview has to wait for it. That takes a connection, a
// ranked match just won and a qualifying win count; a missing statistics manager counts as 0 wins,
// which does not qualify.
bool PlayManager::AskForReview() {
  if (!OnScreen()) return false;
  Engine& game = engine();
  if (game.settings().GetInt(kRatedAppKey, 0) == 1) return false;
  if (game.device().GetInternetReachability() == InternetReachability::NotReachable) return false;
  const GameManager* settings = GameManager::Instance.of(engineIfAny());
  const int wins = settings != nullptr && settings->statsManager != nullptr ? settings->statsManager->total_wins : 0;
  if (!QualifiesForReview(wins) || !wonMe || !rankedGame || widgets.askForReviewPanel == nullptr) return false;
  // Asked once per win count: closing it, leaving later or a restart does not bring the same question back.
  if (game.settings().GetInt(kReviewAskedAtKey, 0) == wins) return false;
  // Stored and saved before the panel opens, so quitting with the question open still counts as
  // asked. With 10 stored, the next question comes at 20 wins.
  game.settings().SetInt(kReviewAskedAtKey, wins);
  game.settings().Save();
  widgets.askForReviewPanel->SetActive(true);
  return true;
}

void PlayManager::PlayAgain() {
  if (OnScreen()) {
    StartRoutine(AfterReview(false));
  } else {
    StartReplay();
  }
}

void PlayManager::StartReplay() {
  // Raised just for this StartMatch, where InitPlayerIdentities reads it; a single-player match
  // started without it draws a random opponent.
  keepSides = true;
  StartMatch();
  keepSides = false;
}

void PlayManager::BackToMenu() {
  if (OnScreen()) StartRoutine(AfterReview(true));
}

Routine PlayManager::AfterReview(bool toMenu) {
  if (AskForReview()) {
    GameObject* panel = widgets.askForReviewPanel;
    // Waits for the panel to be active first: with a parent still inactive, the second wait would
    // take it for closed and go on at once.
    co_await WaitUntil{[panel] { return panel->activeInHierarchy(); }};
    co_await WaitUntil{[panel] { return !panel->activeInHierarchy(); }};
  }
  // After every cup match the way on is the cup's bracket in the menu, with the next opponent and level.
  if (toMenu || gameType == GameType::Championship) {
    engine().LoadScene(kMainMenuSceneName);
  } else {
    StartReplay();
  }
}

}  // namespace ps
