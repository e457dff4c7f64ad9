#include "menus/championship_panel.h"

#include <string>

#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "match/game_manager.h"
#include "platform/ui.h"

namespace ps {

namespace {

constexpr float kDimmed = 0.3F;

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

void UI_ChampionshipBracket::OnEnable() {
  if (languageListener_ == 0) {
    languageListener_ = LanguageManager::onLanguageChanged.of(engine()).AddListener([this] { Refresh(); });
  }
  Refresh();
}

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
  if (settings->championship.stage == Championship::Stage::None) settings->StartNewChampionship();
  const Championship& cup = settings->championship;
  CountryManager* countries = settings->countryManager;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int column = static_cast<int>(c);
    // Column 0 holds the teams; column c the winners of round c - 1.
    const std::vector<int> entrants = column == 0 ? cup.Entrants(0)
                                      : column <= cup.round() ? cup.winners[c - 1]
                                                              : std::vector<int>{};
    for (std::size_t i = 0; i < columns[c].size(); ++i) {
      const Slot& slot = columns[c][i];
      const int team = i < entrants.size() ? entrants[i] : -1;
      const CountryInfo* country =
          team >= 0 && countries != nullptr ? countries->GetCountryByName(cup.teams[static_cast<std::size_t>(team)]) : nullptr;
      // A team that lost its match in this column's round is shown dimmed.
      const bool out = team >= 0 && column < cup.round() && !cup.WonRound(team, column);
      if (slot.flag != nullptr) {
        slot.flag->sprite = country != nullptr ? country->sprite : nullptr;
        slot.flag->SetEnabled(country != nullptr);
        slot.flag->color.a = out ? kDimmed : 1.0F;
      }
      if (slot.name != nullptr) {
        slot.name->text = country != nullptr ? LanguageManager::ToUpperS(engine(), LanguageManager::GetS(engine(), country->name)) : "?";
        slot.name->color.a = out ? kDimmed : 1.0F;
      }
    }
  }
  const bool playing = cup.stage == Championship::Stage::Playing;
  if (nextMatch != nullptr) {
    nextMatch->text.clear();
    if (playing && !cup.teams.empty()) {
      // The round, the computer's level in it, then the two teams.
      nextMatch->text = LanguageManager::GetS(engine(), RoundKey(cup.round())) + " (" +
                        LanguageManager::GetS(engine(), LevelKey(Championship::RoundDifficulty(cup.round()))) + "): " +
                        LanguageManager::ToUpperS(engine(), LanguageManager::GetS(engine(), cup.teams.front())) + " - " +
                        LanguageManager::ToUpperS(engine(), LanguageManager::GetS(engine(), cup.Opponent()));
    }
  }
  if (outcome != nullptr) {
    outcome->text = cup.stage == Championship::Stage::Won    ? Upper(engine(), keys::kCupWon)
                    : cup.stage == Championship::Stage::Lost ? LanguageManager::GetS(engine(), keys::kCupLost)
                                                             : std::string{};
  }
  if (trophy != nullptr) trophy->SetActive(cup.stage == Championship::Stage::Won);
  if (startButton != nullptr) startButton->SetActive(playing);
  if (newCupButton != nullptr) newCupButton->SetActive(!playing);
}

}  // namespace ps
