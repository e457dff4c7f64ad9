/*
 * Shows the cup as a bracket: flags and short names in columns, branches between them, and the
 * texts and buttons that fit the cup's stage. The cup itself lives in the engine's GameManager and
 * is read from there on every refresh. Enabling the component creates the branches, fills the
 * slots, then starts a routine that slides the latest winners in from the column before.
 * LateUpdate keeps the branches fitted to the flags, except while movingOn_ is set. Disabling puts
 * sliding pieces back to rest, because the next slide takes their positions then as its targets.
 */
#include "menus/championship_panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "match/game_manager.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace ps {

namespace {

// The first three letters of `name`: the bracket's label, large enough to read on a phone.
std::string ShortName(const std::string& name) {
  // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) are skipped, and the loop
  // stops at the lead byte of the fourth character, so none is cut in half. With "ÖSTERREICH" the
  // Ö takes two bytes, end stops at 4 and "ÖST" is returned. A name of three letters or fewer is
  // returned whole.
  std::size_t end = 0;
  for (int letters = 0; end < name.size(); ++end) {
    const auto byte = static_cast<unsigned char>(name[end]);
    if ((byte & 0xC0U) != 0x80U && letters++ == 3) break;
  }
  return name.substr(0, end);
}

// Alpha of the flag and name of a team that is out.
constexpr float kDimmed = 0.3F;
// A branch still open is faint chalk; the way a winner went is gold; a loser's is fainter still.
constexpr Color kBranchOpen{1.0F, 1.0F, 1.0F, 0.45F};
constexpr Color kBranchWon{1.0F, 0.84F, 0.2F, 1.0F};
constexpr Color kBranchLost{1.0F, 1.0F, 1.0F, 0.18F};
constexpr float kBranchWidth = 9.0F;
constexpr float kBranchGap = 10.0F;  // between a flag and its branch

// Rounds count from 0; any round above 1 is named as the final.
std::string_view RoundKey(int round) {
  if (round <= 0) return keys::kCupQuarterFinal;
  return round == 1 ? keys::kCupSemiFinal : keys::kCupFinal;
}

std::string_view LevelKey(GameDifficulty level) {
  switch (level) {
    case GameDifficulty::Medium: return keys::kDifficultyMedium;
    case GameDifficulty::Hard: return keys::kDifficultyHard;
    case GameDifficulty::Expert: return keys::kDifficultyExpert;
    case GameDifficulty::Easy: break;
  }
  return keys::kDifficultyEasy;
}

// The translation of `key` in upper case, both by `engine`'s language manager.
std::string Upper(const Engine& engine, std::string_view key) {
  return LanguageManager::ToUpperS(engine, LanguageManager::GetS(engine, key));
}

}  // namespace

void UI_ChampionshipBracket::MakeLinks() {
  // Runs on every enable but builds only once. The last column leads nowhere, so there is one list
  // of links fewer than there are columns, and links[c][i] belongs to columns[c][i].
  if (!links.empty() || columns.size() < 2) return;
  links.resize(columns.size() - 1);
  for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
    for (std::size_t i = 0; i < columns[c].size(); ++i) {
      GameObject& object = gameObject().CreateChild("BracketLink" + std::to_string(c) + "_" + std::to_string(i));
      auto& rect = object.AddComponent<RectTransform>();
      // Stretched over the whole bracket, so that PlaceLink can give the line's points relative to
      // the bracket's centre.
      rect.anchorMin = {0.0F, 0.0F};
      rect.anchorMax = {1.0F, 1.0F};
      rect.sizeDelta = {};
      auto& line = object.AddComponent<UILine>();
      line.width = kBranchWidth;
      line.color = kBranchOpen;
      links[c].push_back(&line);
    }
  }
}

void UI_ChampionshipBracket::PlaceLink(std::size_t c, std::size_t i) {
  UILine* line = links[c][i];
  const Slot& from = columns[c][i];
  // Neighbours meet in pairs: slots 0 and 1 lead to slot 0 of the next column, slots 2 and 3 to
  // slot 1.
  const std::size_t next = i / 2;
  if (line == nullptr || next >= columns[c + 1].size() || from.flag == nullptr ||
      columns[c + 1][next].flag == nullptr) {
    return;
  }
  const auto* self = GetComponent<RectTransform>();
  const Vector2 screen = engine().input().screenSize();
  const Vector2 origin = self != nullptr ? self->CanvasRect(screen).center() : Vector2{};
  const Rect a = from.flag->GetComponent<RectTransform>()->CanvasRect(screen);
  const Rect b = columns[c + 1][next].flag->GetComponent<RectTransform>()->CanvasRect(screen);
  // The winner moves on to the right, or, in a tree run from both sides, to the left.
  const bool rightwards = b.center().x >= a.center().x;
  // The branch is an elbow: across to halfway, up or down, then across to the next flag.
  // Rightwards with the origin at 0, a flag ending at 100 and the next starting at 180 give startX
  // 110, endX 170 and midX 140.
  const float startX = (rightwards ? a.max().x + kBranchGap : a.min().x - kBranchGap) - origin.x;
  const float endX = (rightwards ? b.min().x - kBranchGap : b.max().x + kBranchGap) - origin.x;
  const float midX = (startX + endX) / 2.0F;
  const float startY = a.center().y - origin.y;
  const float endY = b.center().y - origin.y;
  line->points = {{startX, startY}, {midX, startY}, {midX, endY}, {endX, endY}};
}

void UI_ChampionshipBracket::LateUpdate() {
  // While the winners move, the branches stay where their places rest.
  if (movingOn_) return;
  for (std::size_t c = 0; c < links.size(); ++c) {
    for (std::size_t i = 0; i < links[c].size(); ++i) PlaceLink(c, i);
  }
}

Routine UI_ChampionshipBracket::MoveOn() {
  const GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) co_return;
  const Championship& cup = settings->championship;
  const int round = cup.round();
  // Nothing has been won before round 1, and a round without a column of its own has no place to
  // move to.
  if (round <= 0 || static_cast<std::size_t>(round) >= columns.size()) co_return;
  const std::vector<int>& reached = cup.winners[static_cast<std::size_t>(round - 1)];
  const std::vector<int> played = cup.Entrants(round - 1);
  // The pieces are kept in the member, not in the routine, so that SettleMove can still restore
  // them after the routine has been stopped.
  std::vector<Piece>& pieces = moving_;
  pieces.clear();
  const auto add = [&pieces](Graphic* to, Graphic* from) {
    if (to == nullptr || from == nullptr) return;
    auto* rect = to->GetComponent<RectTransform>();
    const auto* start = from->GetComponent<RectTransform>();
    // The target's present position is stored as its rest, so the slots must be at rest when this
    // runs.
    pieces.push_back(Piece{rect, rect->anchoredPosition, start->anchoredPosition});
  };
  const std::vector<Slot>& target = columns[static_cast<std::size_t>(round)];
  const std::vector<Slot>& source = columns[static_cast<std::size_t>(round - 1)];
  for (std::size_t i = 0; i < target.size() && i < reached.size(); ++i) {
    // A winner's slot in the column before is its index among that round's entrants; the slide
    // starts from there.
    const auto it = std::find(played.begin(), played.end(), reached[i]);
    const auto j = static_cast<std::size_t>(it - played.begin());
    if (it == played.end() || j >= source.size()) continue;
    add(target[i].flag, source[j].flag);
    add(target[i].name, source[j].name);
  }
  if (pieces.empty()) co_return;
  movingOn_ = true;
  float t = 0.0F;
  while (t < kMoveOnSeconds) {
    // Eased out: quick off the mark, settling into the new place.
    const float f = 1.0F - (1.0F - t / kMoveOnSeconds) * (1.0F - t / kMoveOnSeconds);
    for (const Piece& p : pieces) p.rect->anchoredPosition = Lerp(p.from, p.rest, f);
    co_await NextFrame{};
    t += engine().time().deltaTime;
  }
  // The loop ends before the easing reaches 1 (halfway in time it is at 0.75), so the exact rest
  // positions are set here.
  SettleMove();
}

// Does no harm when nothing is moving: the list is then empty.
void UI_ChampionshipBracket::SettleMove() {
  for (const Piece& p : moving_) p.rect->anchoredPosition = p.rest;
  moving_.clear();
  movingOn_ = false;
}

// Unlike SettleMove, forgets the pieces without writing to their positions.
void UI_ChampionshipBracket::DropMove() {
  if (movingOn_) StopAllRoutines();
  moving_.clear();
  movingOn_ = false;
}

void UI_ChampionshipBracket::OnDisable() {
  // Left halfway (the panel closed): the pieces go back to rest at once.
  if (movingOn_) StopAllRoutines();
  SettleMove();
}

// The order matters: Refresh colours and places the links, so they must exist, and it must place
// them before MoveOn sets movingOn_, which holds them still.
void UI_ChampionshipBracket::OnEnable() {
  MakeLinks();
  // An id of 0 means not registered. The listener stays through a disable, so enabling again must
  // not add a second one.
  if (languageListener_ == 0) {
    languageListener_ = LanguageManager::onLanguageChanged.of(engine()).AddListener([this] { Refresh(); });
  }
  Refresh();
  StartRoutine(MoveOn());
}

// The listener captures this component, so it has to go before the component does.
void UI_ChampionshipBracket::OnDestroy() {
  if (languageListener_ != 0) LanguageManager::onLanguageChanged.of(engine()).RemoveListener(languageListener_);
  languageListener_ = 0;
}

void UI_ChampionshipBracket::NewCup() {
  if (GameManager* settings = GameManager::Instance.of(engine())) settings->StartNewChampionship();
  Refresh();
}

void UI_ChampionshipBracket::Refresh() {
  GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) return;
  // Opening the panel without a cup starts one, so the code below has teams to show.
  if (settings->championship.stage == Championship::Stage::None) settings->StartNewChampionship();
  const Championship& cup = settings->championship;
  CountryManager* countries = settings->countryManager;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int column = static_cast<int>(c);
    // Column 0 holds the teams; column c the winners of round c - 1.
    const std::vector<int> entrants = column == 0             ? cup.Entrants(0)
                                      : column <= cup.round() ? cup.winners[c - 1]
                                                              : std::vector<int>{};
    for (std::size_t i = 0; i < columns[c].size(); ++i) {
      const Slot& slot = columns[c][i];
      // Entrants are indices into cup.teams; -1 marks a place not decided yet, which shows no flag
      // and "?" as its name.
      const int team = i < entrants.size() ? entrants[i] : -1;
      const CountryInfo* country = team >= 0 && countries != nullptr
                                       ? countries->GetCountryByName(cup.teams[static_cast<std::size_t>(team)])
                                       : nullptr;
      // A team that lost its match in this column's round is shown dimmed.
      const bool out = team >= 0 && column < cup.round() && !cup.WonRound(team, column);
      if (slot.flag != nullptr) {
        slot.flag->sprite = country != nullptr ? country->sprite : nullptr;
        slot.flag->SetEnabled(country != nullptr);
        slot.flag->color.a = out ? kDimmed : 1.0F;
      }
      if (slot.name != nullptr) {
        slot.name->text =
            country != nullptr
                ? ShortName(LanguageManager::ToUpperS(engine(), LanguageManager::GetS(engine(), country->name)))
                : "?";
        slot.name->color.a = out ? kDimmed : 1.0F;
      }
      if (c < links.size() && i < links[c].size() && links[c][i] != nullptr) {
        const bool won = team >= 0 && column < cup.round() && cup.WonRound(team, column);
        links[c][i]->color = won ? kBranchWon : out ? kBranchLost : kBranchOpen;
        // The winner's gold is drawn over its beaten neighbour's shared stretch.
        if (won) links[c][i]->gameObject().SetAsLastSibling();
      }
    }
  }
  // Places the branches now instead of waiting for the next frame; during a slide this does
  // nothing.
  LateUpdate();
  const bool playing = cup.stage == Championship::Stage::Playing;
  if (nextMatch != nullptr) {
    // Cleared first, so that no old pairing stays on show once the cup is over.
    nextMatch->text.clear();
    if (playing && !cup.teams.empty()) {
      // The round, the computer's level in it, then the two teams.
      nextMatch->text =
          LanguageManager::GetS(engine(), RoundKey(cup.round())) + " (" +
          LanguageManager::GetS(engine(), LevelKey(Championship::RoundDifficulty(cup.round()))) +
          "): " + LanguageManager::ToUpperS(engine(), LanguageManager::GetS(engine(), cup.teams.front())) + " - " +
          LanguageManager::ToUpperS(engine(), LanguageManager::GetS(engine(), cup.Opponent()));
    }
  }
  if (outcome != nullptr) {
    outcome->text = cup.stage == Championship::Stage::Won    ? Upper(engine(), keys::kCupWon)
                    : cup.stage == Championship::Stage::Lost ? LanguageManager::GetS(engine(), keys::kCupLost)
                                                             : std::string{};
  }
  if (trophy != nullptr) trophy->SetActive(cup.stage == Championship::Stage::Won);
  // Start and new cup exclude each other: a cup being played can only be continued here, a
  // finished one only replaced.
  if (startButton != nullptr) startButton->SetActive(playing);
  if (newCupButton != nullptr) newCupButton->SetActive(!playing);
}

}  // namespace ps
