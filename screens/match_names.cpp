/*
 * Chooses the name by which a side of an archived match is shown, taking the first usable of three
 * stored values.
 */
#include "screens/match_names.h"

#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"

namespace ps {

namespace {

// The text under `key`, or `fallback` when the tables lack it.
std::string TextOr(const Engine& engine, std::string_view key, const std::string& fallback) {
  const std::string text = LanguageManager::GetS(engine, key);
  return text == kNotFoundText ? fallback : text;
}

}  // namespace

std::string ArchivedSideName(Engine& engine, const ArchivedMatch& match, int player) {
  const std::string& nickname = player == 1 ? match.nickname1 : match.nickname2;
  if (!nickname.empty()) return nickname;
  const std::string& country = player == 1 ? match.country1 : match.country2;
  CountryManager* countries = CountryManager::Instance.of(engine);
  // A country the CountryManager does not know, or a missing manager, falls through to the role; a
  // raw country name is shown when it is known but has no translation.
  if (countries != nullptr && !country.empty() && countries->GetCountryByName(country) != nullptr) {
    return TextOr(engine, country, country);
  }
  const std::string& role = player == 1 ? match.player1 : match.player2;
  // Roles other than these two are returned as stored.
  if (role == "player 1") return TextOr(engine, keys::kCountryPlayer1, role);
  if (role == "player 2") return TextOr(engine, keys::kCountryPlayer2, role);
  return role;
}

}  // namespace ps
