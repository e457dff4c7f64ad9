/*
 * Keeps the list of countries and the two players' selections as raw pointers into that list, so
 * whatever refills the list has to look the selections up again. At wake-up the catalogue is
 * loaded first and the stored names are resolved against it; a later choice goes through the same
 * lookup by name and is written back to the settings. The colour choice is a static function of
 * two entries and touches no component state.
 */
#include "countries/country_manager.h"

#include <utility>

#include "base/log.h"
#include "base/random.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/single_instance.h"

namespace ps {

const EngineInstance<CountryManager> CountryManager::Instance;

void CountryManager::Awake() {
  // An object that does not get the instance stops here, before it reads or writes a setting.
  if (!ClaimInstance(Instance, *this)) return;
  if (Countries.empty() && !catalogueName.empty()) Countries = LoadCatalogue(engine().resources(), catalogueName);
  LoadCountryFromPrefs();
}

void CountryManager::LoadCountryFromPrefs() {
  StoredSettings& settings = engine().settings();
  const auto load = [&](std::string_view key, CountryInfo*& slot) {
    // Asked before the write below. A stored name that is not in the catalogue gets a random
    // country for now but is not overwritten, so it counts again once the catalogue has it.
    const bool stored = settings.HasKey(key);
    slot = GetCountryByNameOrRand(settings.GetString(key));
    // Until the player picks one, the first country drawn stays: the menu does not change team on every launch.
    if (!stored && slot != nullptr) settings.SetString(key, slot->name);
  };
  load(kCountryP1Key, selectedCountry1);
  load(kCountryP2Key, selectedCountry2);
}

void CountryManager::SetSelectedCountry(std::string_view country, int i) {
  CountryInfo* found = GetCountryByName(country);
  if (found == nullptr) return;
  if (i == 1) {
    selectedCountry1 = found;
    engine().settings().SetString(kCountryP1Key, found->name);
  } else {
    selectedCountry2 = found;
    engine().settings().SetString(kCountryP2Key, found->name);
  }
  if (CountryBadges* badges = engine().FindObjectOfType<CountryBadges>()) badges->UpdateFlags();
}

CountryInfo* CountryManager::GetCountryByName(std::string_view name) {
  for (CountryInfo& country : Countries) {
    if (country.name == name) return &country;
  }
  return nullptr;
}

CountryInfo* CountryManager::GetCountryByNameOrRand(std::string_view name) {
  if (CountryInfo* found = GetCountryByName(name)) return found;
  return GetRandomCountry();
}

CountryInfo* CountryManager::GetRandomCountry() {
  if (Countries.empty()) return nullptr;
  // The upper bound is exclusive, so the last entry is never drawn.
  const int index = engine().random().Range(0, static_cast<int>(Countries.size()) - 1);
  return &Countries[static_cast<std::size_t>(index)];
}

void CountryManager::GetTeamColors(const CountryInfo* c1, const CountryInfo* c2, Color& c1Color, Color& c2Color) {
  c1Color = c1 != nullptr ? c1->ColorHome : kPlayer1FallbackColor;
  c2Color = c2 != nullptr ? c2->ColorHome : kPlayer2FallbackColor;
  // Groups are compared, not exact colours. With homes Red and Red and a White away kit for c2, c2
  // changes to its away colour; if that away kit is Red too, both sides take the fallback pair. A
  // side without a country skips the check.
  if (c1 == nullptr || c2 == nullptr || c1->ColorHomeGroup != c2->ColorHomeGroup) return;
  if (c1->ColorHomeGroup != c2->ColorAwayGroup) {
    c2Color = c2->ColorAway;
    return;
  }
  c1Color = kPlayer1FallbackColor;
  c2Color = kPlayer2FallbackColor;
}

void CountryManager::LoadCountries() {
  // Copied as text because clearing the list leaves both pointers dangling.
  const std::string name1 = selectedCountry1 != nullptr ? selectedCountry1->name : std::string();
  const std::string name2 = selectedCountry2 != nullptr ? selectedCountry2->name : std::string();
  Countries.clear();
  for (PictureHandle& picture : engine().resources().LoadAllPictures(kFlagFolder)) {
    // Colours stay clear and both groups White until LoadCountryColor runs, so GetTeamColors
    // answers two such entries with the fallback pair.
    CountryInfo country;
    country.name = picture->name;
    country.sprite = std::move(picture);
    Countries.push_back(std::move(country));
  }
  // The old entries are gone; keep the selections valid.
  selectedCountry1 = GetCountryByName(name1);
  selectedCountry2 = GetCountryByName(name2);
}

void CountryManager::LoadCountryColor(std::string_view country, int r, int g, int b, int r2, int g2, int b2,
                                      std::string_view cg1, std::string_view cg2) {
  CountryInfo* found = GetCountryByName(country);
  if (found == nullptr) {
    Log(std::string(country) + " not found");
    return;
  }
  found->ColorHome = ColorFromBytes(r, g, b);
  found->ColorAway = ColorFromBytes(r2, g2, b2);
  found->ColorHomeGroup = getColorGroupFromString(cg1);
  found->ColorAwayGroup = getColorGroupFromString(cg2);
}

ColorGroup CountryManager::getColorGroupFromString(std::string_view colorgroup) {
  return ColorGroupFromName(colorgroup).value_or(ColorGroup::White);
}

void CountryManager::LoadAllColors() {}

}  // namespace ps
