// The country catalogue component: the countries, the two players' stored choices, lookups, random picks
// and the two sides' non-clashing segment colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "countries/catalogue.h"
#include "countries/country_info.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"

namespace ps {

// Stored-settings keys of the two players' chosen countries (each holds a country's name).
inline constexpr std::string_view kCountryP1Key = "CountryP1";
inline constexpr std::string_view kCountryP2Key = "CountryP2";

// Segment colours of a side without a country, or when both of player 2's kits clash with player 1.
inline constexpr Color kPlayer1FallbackColor{1.0F, 0.227F, 0.227F, 1.0F};
inline constexpr Color kPlayer2FallbackColor{0.2F, 0.6F, 1.0F, 1.0F};

// What the menu offers to show a new choice; a component implementing it in a loaded scene is found
// when a choice changes, so a scene without one simply has nothing to refresh.
class CountryBadges {
 public:
  virtual ~CountryBadges() = default;
  // Shows the currently selected countries' flags and names again.
  virtual void UpdateFlags() = 0;
};

// A long-lived component under the first-instance rule. The catalogue comes from the scene's setup
// (`Countries` filled before the object wakes) or, when left empty, from the resource `catalogueName`.
class CountryManager : public Component {
 public:
  // The catalogue in display order; fixed once the component woke (pointers into it are handed out).
  std::vector<CountryInfo> Countries;
  // Player 1's country; null only with an empty catalogue.
  CountryInfo* selectedCountry1 = nullptr;
  // Player 2's country (two players on one device); null only with an empty catalogue.
  CountryInfo* selectedCountry2 = nullptr;
  // The single live instance; null when there is none.
  static const EngineInstance<CountryManager> Instance;

  // Read at wake-up when `Countries` is empty; "" reads nothing.
  std::string catalogueName{kCatalogueResource};

  // Both selections from the stored names; a missing or unknown name is replaced by a random country, and a
  // missing one is stored, so the drawn country stays on later launches.
  void LoadCountryFromPrefs();
  // Selects `country` for player 1 when `i` is 1, else player 2, stores its name and refreshes the menu's
  // badges; a name that is not in the catalogue changes nothing.
  void SetSelectedCountry(std::string_view country, int i);
  // The first entry named exactly `name`; null when none. Valid while the catalogue is unchanged.
  CountryInfo* GetCountryByName(std::string_view name);
  // GetCountryByName, or a random country when there is no such entry; null only with an empty catalogue.
  CountryInfo* GetCountryByNameOrRand(std::string_view name);
  // An entry drawn uniformly from all but the last one (the only one of a one-entry catalogue); null when empty.
  CountryInfo* GetRandomCountry();
  // The two sides' segment colours: player 1 keeps its home kit, player 2 gives way; null means no country.
  static void GetTeamColors(const CountryInfo* c1, const CountryInfo* c2, Color& c1Color, Color& c2Color);
  // Rebuilds the catalogue from the pictures of the "Flags" folder: names from the pictures, no colours.
  // The selections keep pointing at entries of the same name (null when gone).
  void LoadCountries();
  // Sets the kits of `country` from 0..255 channels and group names; logs "<country> not found" when absent.
  void LoadCountryColor(std::string_view country, int r, int g, int b, int r2, int g2, int b2, std::string_view cg1,
                        std::string_view cg2);
  // The group of a lower-case group name (exact); White for any other text.
  static ColorGroup getColorGroupFromString(std::string_view colorgroup);
  // Kept for the setup's controls; the colours come with the catalogue.
  void LoadAllColors();

 protected:
  void Awake() override;
};

}  // namespace ps
