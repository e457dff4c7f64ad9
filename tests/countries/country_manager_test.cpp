// The country component: team colours, stored choices, random picks and the catalogue helpers.
#include "countries/country_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "base/random.h"

namespace ps {
namespace {

// Drives CountryManager inside a headless engine and checks its static helpers with tables.
// Country makes the sample entries: the home colour varies only in red and the away colour only in
// green, by the group's number, so equal groups give equal colours and a home kit never equals an
// away kit. The fixture installs a scripted random source when it is built; a test sets the answer
// it wants, then calls Start, which stores settings, loads the scene and steps once, and only then
// uses the manager. The stored keys CountryP1 and CountryP2 are the state that passes between
// launches.
CountryInfo Country(std::string name, ColorGroup home, ColorGroup away) {
  CountryInfo country;
  country.name = std::move(name);
  country.ColorHome = ColorFromBytes(10 + static_cast<int>(home), 0, 0);
  country.ColorAway = ColorFromBytes(0, 10 + static_cast<int>(away), 0);
  country.ColorHomeGroup = home;
  country.ColorAwayGroup = away;
  return country;
}

// Integer draws answer `next` and remember the range they were asked for.
struct ScriptedRandom final : RandomSource {
  // Returned as it is, even outside the requested range, so a test must choose an index that fits
  // the catalogue.
  int next = 0;
  std::vector<std::pair<int, int>> asked;
  // Fractional draws give the lower bound and are not recorded in `asked`.
  float Range(float min, float /*max*/) override { return min; }
  int Range(int min, int max) override {
    asked.emplace_back(min, max);
    return next;
  }
};

// Installs a random source in the live engine for one test and restores its own one afterwards.
class RandomScope {
 public:
  // SetRandom hands back the source it replaces, and that one is kept until the destructor returns
  // it.
  RandomScope(Engine& engine, std::unique_ptr<RandomSource> source)
      : engine_(engine), previous_(engine.SetRandom(std::move(source))) {}
  ~RandomScope() { engine_.SetRandom(std::move(previous_)); }
  RandomScope(const RandomScope&) = delete;
  RandomScope& operator=(const RandomScope&) = delete;

 private:
  // Must outlive this object, because the destructor still calls into it.
  Engine& engine_;
  std::unique_ptr<RandomSource> previous_;
};

struct FakeBadges final : Component, CountryBadges {
  // Counts calls, so a test can tell one refresh from several or from none.
  int refreshes = 0;
  void UpdateFlags() override { ++refreshes; }
};

// A menu scene holding the country component with a four-country catalogue.
class CountryManagerTest : public testing::Test {
 protected:
  // The settings have to be stored before the scene loads, because the manager reads its choices
  // while it starts. Values that are not strings are skipped.
  void Start(SettingsValues stored = {}) {
    for (auto& [key, value] : stored) {
      if (const auto* text = std::get_if<std::string>(&value)) engine.memorySettings().SetString(key, *text);
    }
    // The builder only runs when the scene is loaded. It fills Countries directly, so the manager
    // has a catalogue and does not need the resource file.
    engine.AddScene("MainMenu", [](Scene& scene) {
      GameObject& object = scene.CreateObject("Countries");
      // The order matters to the tests: a scripted draw of 1 means Spain and 2 means Peru, and
      // Wales is last so that the random pick can be shown to leave it out.
      object.AddComponent<CountryManager>().Countries = {
          Country("Italy", ColorGroup::Blue, ColorGroup::White), Country("Spain", ColorGroup::Red, ColorGroup::Orange),
          Country("Peru", ColorGroup::White, ColorGroup::Red), Country("Wales", ColorGroup::Red, ColorGroup::White)};
      scene.CreateObject("Badges").AddComponent<FakeBadges>();
    });
    engine.LoadScene("MainMenu");
    engine.Step();
    manager = CountryManager::Instance.of(engine);
    ASSERT_NE(manager, nullptr);
  }

  HeadlessEngine engine;
  std::unique_ptr<ScriptedRandom> scripted = std::make_unique<ScriptedRandom>();
  // Bound while `scripted` still owns the object. Members are initialised in the order they are
  // declared, so moving this line below `scope` would dereference an empty pointer. The move
  // passes on ownership but leaves the object where it is, so the reference stays good.
  ScriptedRandom& random = *scripted;
  // Declared after `engine`, so it is destroyed first and can still put the old source back.
  RandomScope scope{engine, std::move(scripted)};  // the engine draws from `random` until the test ends
  // Null until Start has run.
  CountryManager* manager = nullptr;
};

TEST_F(CountryManagerTest, FirstLaunchPicksRandomCountriesAndKeepsThem) {
  random.next = 2;
  Start();
  EXPECT_EQ(manager->selectedCountry1->name, "Peru");
  EXPECT_EQ(manager->selectedCountry2->name, "Peru");
  // One draw for each player. The upper bound is 3 for four countries, and as it is exclusive the
  // possible indices are 0, 1 and 2.
  EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));
  EXPECT_EQ(engine.memorySettings().GetString("CountryP1"), "Peru");
  EXPECT_EQ(engine.memorySettings().GetString("CountryP2"), "Peru");
  // The next launch finds them and draws nothing.
  random.asked.clear();
  // A further draw would now give Italy, so Peru coming back proves that the stored names were
  // used.
  random.next = 0;
  manager->LoadCountryFromPrefs();
  EXPECT_EQ(manager->selectedCountry1->name, "Peru");
  EXPECT_TRUE(random.asked.empty());
}

TEST_F(CountryManagerTest, StoredChoicesComeBackAndUnknownOnesAreReplacedButKept) {
  random.next = 1;
  Start({{"CountryP1", std::string("Wales")}, {"CountryP2", std::string("Atlantis")}});
  EXPECT_EQ(manager->selectedCountry1->name, "Wales");
  EXPECT_EQ(manager->selectedCountry2->name, "Spain");
  // Spain stands in for this session only. On a first launch the pick is stored, but here the
  // unknown name stays in the settings.
  EXPECT_EQ(engine.memorySettings().GetString("CountryP2"), "Atlantis");
}

TEST_F(CountryManagerTest, SelectingStoresOnlyThatPlayersKeyAndRefreshesTheBadges) {
  struct Row {
    int player;
    const char* country;
    const char* p1;  // stored afterwards; "" for absent
    const char* p2;
  };
  random.next = 2;  // both start as the drawn Peru
  Start();
  auto* badges = engine.FindObjectOfType<FakeBadges>();
  // The rows run in order on one manager, so each expects what the earlier ones left behind.
  // Players 7 and 0 change the second key: every number tried other than 1 counts as player two.
  // "Atlantis" and the lower-case "spain" match no entry and change nothing.
  const Row rows[] = {{1, "Spain", "Spain", "Peru"}, {2, "Italy", "Spain", "Italy"},   {7, "Wales", "Spain", "Wales"},
                      {0, "Peru", "Spain", "Peru"},  {1, "Atlantis", "Spain", "Peru"}, {1, "spain", "Spain", "Peru"}};
  int refreshes = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.player) + " " + row.country);
    // An unknown name must not refresh the badges, so the expected count rises in the first four
    // rows and stays at 4 for the last two.
    const bool known = manager->GetCountryByName(row.country) != nullptr;
    manager->SetSelectedCountry(row.country, row.player);
    refreshes += known ? 1 : 0;
    EXPECT_EQ(engine.memorySettings().GetString("CountryP1"), row.p1);
    EXPECT_EQ(engine.memorySettings().GetString("CountryP2"), row.p2);
    EXPECT_EQ(manager->selectedCountry1->name, row.p1);
    if (*row.p2 != '\0') {
      EXPECT_EQ(manager->selectedCountry2->name, row.p2);
    }
    EXPECT_EQ(badges->refreshes, refreshes);
  }
}

TEST_F(CountryManagerTest, RandomCountryNeverDrawsTheLastEntry) {
  Start();
  // The replaced scripted source is destroyed here, so `random` must not be used after this line.
  engine.SetRandom(std::make_unique<SeededRandom>(7));  // `scope` still restores the game's source
  std::set<std::string> drawn;
  // With three candidates, 400 draws practically cannot miss one, and the fixed seed makes the
  // result repeatable.
  for (int i = 0; i < 400; ++i) drawn.insert(manager->GetRandomCountry()->name);
  EXPECT_EQ(drawn, (std::set<std::string>{"Italy", "Spain", "Peru"}));

  // One entry is the exception to leaving out the last, as the range would otherwise be empty.
  manager->Countries.resize(1);
  EXPECT_EQ(manager->GetRandomCountry()->name, "Italy");  // nothing else to draw
  manager->Countries.clear();
  EXPECT_EQ(manager->GetRandomCountry(), nullptr);
  // The name is no longer found and the fallback has nothing to draw from, so the result is null
  // as well.
  EXPECT_EQ(manager->GetCountryByNameOrRand("Italy"), nullptr);
}

TEST(CountryTeamColors, PlayerOneKeepsHomeAndPlayerTwoGivesWay) {
  const CountryInfo italy = Country("Italy", ColorGroup::Blue, ColorGroup::White);
  const CountryInfo france = Country("France", ColorGroup::Blue, ColorGroup::White);
  const CountryInfo greece = Country("Greece", ColorGroup::Blue, ColorGroup::Blue);  // both kits blue
  const CountryInfo spain = Country("Spain", ColorGroup::Red, ColorGroup::Blue);
  CountryInfo lookalike = Country("Lookalike", ColorGroup::Green, ColorGroup::Green);
  lookalike.ColorHome = italy.ColorHome;  // same colour, other group: groups alone decide
  struct Row {
    const char* name;
    const CountryInfo* c1;
    const CountryInfo* c2;
    Color expected1;
    Color expected2;
  };
  // Player two wears the home kit unless its group equals player one's home group, and then the
  // away kit. Italy against France is blue against blue, so France plays in its white away group.
  // Greece is blue in both kits and cannot give way, so both sides drop to the fallback colours,
  // player one included. A null country means that no choice was made and replaces just that
  // side's colour.
  const Row rows[] = {
      {"NoCountries", nullptr, nullptr, kPlayer1FallbackColor, kPlayer2FallbackColor},
      {"OnlyPlayerTwo", nullptr, &spain, kPlayer1FallbackColor, spain.ColorHome},
      {"OnlyPlayerOne", &italy, nullptr, italy.ColorHome, kPlayer2FallbackColor},
      {"DifferentHomeGroups", &italy, &spain, italy.ColorHome, spain.ColorHome},
      {"PlayerOneAwayIsNeverUsed", &spain, &italy, spain.ColorHome, italy.ColorHome},
      {"AlikeColoursOtherGroups", &italy, &lookalike, italy.ColorHome, lookalike.ColorHome},
      {"HomeClashTakesAway", &italy, &france, italy.ColorHome, france.ColorAway},
      {"SameCountryTakesAway", &italy, &italy, italy.ColorHome, italy.ColorAway},
      {"BothKitsClash", &italy, &greece, kPlayer1FallbackColor, kPlayer2FallbackColor},
      {"SameCountryOneGroup", &greece, &greece, kPlayer1FallbackColor, kPlayer2FallbackColor},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Color c1Color;
    Color c2Color;
    CountryManager::GetTeamColors(row.c1, row.c2, c1Color, c2Color);
    EXPECT_EQ(c1Color, row.expected1);
    EXPECT_EQ(c2Color, row.expected2);
  }
}

TEST(CountryColorGroups, OnlyExactLowerCaseNamesCount) {
  // Unknown text becomes White without a message, so a White result does not prove that the name
  // was known. The catalogue reader is stricter and reports such a name as a problem.
  const std::pair<const char*, ColorGroup> rows[] = {{"white", ColorGroup::White},  {"dark", ColorGroup::Dark},
                                                     {"red", ColorGroup::Red},      {"orange", ColorGroup::Orange},
                                                     {"green", ColorGroup::Green},  {"blue", ColorGroup::Blue},
                                                     {"Blue", ColorGroup::White},   {"", ColorGroup::White},
                                                     {"yellow", ColorGroup::White}, {" red", ColorGroup::White}};
  for (const auto& [text, group] : rows) EXPECT_EQ(CountryManager::getColorGroupFromString(text), group) << text;
}

TEST_F(CountryManagerTest, LoadCountryColorSetsBothKitsOrLogsTheMissingName) {
  Start();
  // The numbers are bytes, three for the home kit and then three for the away kit, followed by the
  // two group names in the same order.
  manager->LoadCountryColor("Peru", 255, 255, 255, 217, 16, 35, "white", "Red");
  const CountryInfo& peru = *manager->GetCountryByName("Peru");
  EXPECT_EQ(peru.ColorHome, Color::White());
  EXPECT_EQ(peru.ColorAway, (Color{217.0F / 255.0F, 16.0F / 255.0F, 35.0F / 255.0F, 1.0F}));
  EXPECT_EQ(peru.ColorHomeGroup, ColorGroup::White);
  EXPECT_EQ(peru.ColorAwayGroup, ColorGroup::White);  // "Red" is no group name

  ScopedLogCapture log;
  manager->LoadCountryColor("Atlantis", 1, 2, 3, 4, 5, 6, "red", "blue");
  // Comparing the whole log also shows that the successful call before it had nothing to add and
  // that the miss is reported once.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Atlantis not found"});
}

TEST_F(CountryManagerTest, LoadCountriesRebuildsFromTheFlagFolderAndKeepsSelectionsValid) {
  engine.memoryResources().AddPicture("Flags/Spain");
  engine.memoryResources().AddPicture("Flags/Chile");
  Start({{"CountryP1", std::string("Spain")}, {"CountryP2", std::string("Italy")}});
  manager->LoadCountries();
  ASSERT_EQ(manager->Countries.size(), 2U);
  // Chile comes first although Spain was added first: the list is in name order, not in the order
  // the pictures were added.
  EXPECT_EQ(manager->Countries[0].name, "Chile");
  EXPECT_NE(manager->Countries[0].sprite, nullptr);
  // A picture supplies a name and a sprite but no colours, so these stay at their defaults.
  EXPECT_EQ(manager->Countries[1].ColorHome, Color::Clear());
  EXPECT_EQ(manager->Countries[1].ColorAwayGroup, ColorGroup::White);
  // Rebuilding replaces the list, so a kept pointer into the old one would be invalid. Spain must
  // point at its new entry, and Italy, which has no picture, becomes null.
  EXPECT_EQ(manager->selectedCountry1, &manager->Countries[1]);
  EXPECT_EQ(manager->selectedCountry2, nullptr);
}

TEST(CountryManagerLifecycle, ReadsTheCatalogueResourceWhenTheSceneGivesNone) {
  HeadlessEngine engine;
  engine.memoryResources().AddText("countries/catalogue", "Italy | it | #0066B3 | blue | #FFFFFF | white\n");
  engine.memorySettings().SetString("CountryP1", "Italy");
  engine.AddScene("MainMenu", [](Scene& scene) { scene.CreateObject("Countries").AddComponent<CountryManager>(); });
  engine.LoadScene("MainMenu");
  engine.Step();
  const CountryManager* manager = CountryManager::Instance.of(engine);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->Countries.size(), 1U);
  EXPECT_EQ(manager->selectedCountry1->name, "Italy");
  // Player two has nothing stored and gets a random pick, which with a single country can only be
  // Italy. That is why this test needs no scripted source.
  EXPECT_EQ(manager->selectedCountry2->name, "Italy");
}

}  // namespace
}  // namespace ps
