#include "screens/match_list.h"

#include "common/navigation.h"
#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "match/game_manager.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ps {

std::string MatchResultLine(const ArchivedMatch& match, const std::string& name1, const std::string& name2) {
  std::string score = "-";
  if (match.winner == 1) score = "1 : 0";
  if (match.winner == 2) score = "0 : 1";
  return name1 + "  " + score + "  " + name2;
}

std::string MatchListDate(const ArchivedMatch& match) {
  std::string date = match.finishedAt.substr(0, 16);
  if (date.size() > 10 && date[10] == 'T') date[10] = ' ';
  return date;
}

void MatchList::Open(int index) {
  if (index < 0 || index >= static_cast<int>(matches_.size())) return;
  GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) return;
  settings->replayMatch = matches_[static_cast<std::size_t>(index)];
  engine().LoadScene(kReplaySceneName);
}

void MatchList::Refresh() {
  const MatchArchive* archive = engine().services().Find<MatchArchive>();
  matches_ = archive != nullptr ? archive->Recent(static_cast<int>(rows.size())) : std::vector<ArchivedMatch>{};
  CountryManager* countries = CountryManager::Instance.of(engine());
  const auto side = [&](const std::string& country, const std::string& player, Image* flag) {
    CountryInfo* info = countries != nullptr && !country.empty() ? countries->GetCountryByName(country) : nullptr;
    if (flag != nullptr) {
      flag->sprite = info != nullptr ? info->sprite : nullptr;
      flag->gameObject().SetActive(flag->sprite != nullptr);
    }
    if (info == nullptr) return player;
    const std::string translated = LanguageManager::GetS(engine(), country);
    return translated == kNotFoundText ? country : translated;
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MatchListRow& row = rows[i];
    const bool shown = i < matches_.size();
    if (row.button != nullptr) row.button->gameObject().SetActive(shown);
    if (!shown) continue;
    const ArchivedMatch& match = matches_[i];
    const std::string name1 = side(match.country1, match.player1, row.flag1);
    const std::string name2 = side(match.country2, match.player2, row.flag2);
    if (row.result != nullptr) row.result->text = MatchResultLine(match, name1, name2);
    if (row.date != nullptr) row.date->text = MatchListDate(match);
  }
  if (emptyNote != nullptr) emptyNote->SetActive(matches_.empty());
}

}  // namespace ps
