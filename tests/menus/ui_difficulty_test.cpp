// The difficulty picker on its own: each level opens on its view, Expert on the strongest view dimmed with the
// toggle's mark, any other value on none; the arrows step with the wrap and leave Expert; the toggle chooses
// Expert and, pressed again, the level of the view shown.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "backends/headless/headless_engine.h"
#include "match/game_manager.h"
#include "menus/ui_difficulty.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace ps {
namespace {

// A picker with three labelled views and a mark, over game settings that start at Medium.
struct Picker {
  HeadlessEngine engine;
  GameManager* settings = nullptr;
  UI_Difficulty* picker = nullptr;
  std::array<Text*, 3> views{};
  GameObject* mark = nullptr;

  Picker() {
    engine.settings().SetString("Difficulty", "Medium");
    settings = &engine.CreateObject("GameManager").AddComponent<GameManager>();
    engine.Step();
    GameObject& root = engine.CreateObject("Picker");
    root.SetActive(false);
    picker = &root.AddComponent<UI_Difficulty>();
    for (std::size_t i = 0; i < views.size(); ++i) {
      views[i] = &root.CreateChild("View" + std::to_string(i)).AddComponent<Text>();
      picker->difs.push_back(&views[i]->gameObject());
    }
    mark = &root.CreateChild("Mark");
    picker->expertMark = mark;
    root.SetActive(true);
    engine.Step();
  }

  // The position of the only view shown, -1 for none (and -2 for several).
  int Shown() const {
    int shown = -1;
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (views[i]->gameObject().activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    }
    return shown;
  }
  bool Dimmed() const { return views[2]->color.a < 1.0F && views[0]->color.a < 1.0F; }
  std::string Stored() { return engine.settings().GetString("Difficulty"); }
};

struct OpenCase {
  const char* name;
  GameDifficulty level;
  int shown;  // the view shown, -1 for none
  bool expert;
  GameDifficulty afterRight;
};

class PickerOpens : public ::testing::TestWithParam<OpenCase> {};

TEST_P(PickerOpens, OnItsViewAndStepsRightWithTheWrap) {
  const OpenCase& c = GetParam();
  Picker p;
  ASSERT_EQ(p.Shown(), 1) << "Medium from the stored settings";
  p.settings->gameDifficulty = c.level;
  p.picker->UpdateDifficulty();
  EXPECT_EQ(p.Shown(), c.shown);
  EXPECT_EQ(p.Dimmed(), c.expert);
  EXPECT_EQ(p.mark->activeSelf(), c.expert);
  EXPECT_EQ(p.picker->ExpertChosen(), c.expert);

  p.picker->ButtonRight();
  EXPECT_EQ(p.settings->gameDifficulty, c.afterRight);
  EXPECT_EQ(p.Shown(), static_cast<int>(c.afterRight) - 1);
  EXPECT_FALSE(p.Dimmed());
  EXPECT_FALSE(p.mark->activeSelf());
  EXPECT_EQ(p.Stored(), GameManager::GetDifficultyString(c.afterRight));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PickerOpens,
    ::testing::Values(OpenCase{"Easy", GameDifficulty::Easy, 0, false, GameDifficulty::Medium},
                      OpenCase{"Medium", GameDifficulty::Medium, 1, false, GameDifficulty::Hard},
                      OpenCase{"Hard", GameDifficulty::Hard, 2, false, GameDifficulty::Easy},
                      OpenCase{"Expert", GameDifficulty::Expert, 2, true, GameDifficulty::Easy},
                      // Outside every view: nothing shown, and the arrows start afresh from the easy view.
                      OpenCase{"Zero", static_cast<GameDifficulty>(0), -1, false, GameDifficulty::Easy},
                      OpenCase{"Nine", static_cast<GameDifficulty>(9), -1, false, GameDifficulty::Easy}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PickerExpert, ToggleKeepsTheViewShownAndTheArrowsGoOnFromIt) {
  Picker p;
  p.picker->ToggleExpert();
  EXPECT_EQ(p.settings->gameDifficulty, GameDifficulty::Expert);
  EXPECT_EQ(p.Stored(), "Expert");
  EXPECT_EQ(p.Shown(), 1) << "the medium view stays, dimmed";
  EXPECT_TRUE(p.Dimmed());
  EXPECT_TRUE(p.mark->activeSelf());

  p.picker->ToggleExpert();
  EXPECT_EQ(p.settings->gameDifficulty, GameDifficulty::Medium);
  EXPECT_EQ(p.Stored(), "Medium");
  EXPECT_FALSE(p.Dimmed());
  EXPECT_FALSE(p.mark->activeSelf());

  p.picker->ToggleExpert();
  p.picker->ButtonLeft();
  EXPECT_EQ(p.settings->gameDifficulty, GameDifficulty::Easy);
  EXPECT_EQ(p.Shown(), 0);
  EXPECT_FALSE(p.Dimmed());
  p.picker->ButtonLeft();
  EXPECT_EQ(p.settings->gameDifficulty, GameDifficulty::Hard) << "the wrap";
  EXPECT_EQ(p.views[2]->color.a, 1.0F) << "the views' own alpha is back";
}

}  // namespace
}  // namespace ps
