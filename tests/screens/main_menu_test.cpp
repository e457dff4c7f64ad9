// The start menu: its language picker lists every language and switches the game's, and its mute toggle
// silences the game and remembers it.
#include <gtest/gtest.h>

#include "localization/language_manager.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "sound/sound_manager.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

TEST(MainMenuTest, LanguagePickerAndMuteToggle) {
  GameScreen game({.mode = std::nullopt});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  auto& picker = *game.Find("LanguagePicker").GetComponent<Dropdown>();
  ASSERT_EQ(picker.options.size(), LanguageManager::Instance->supportedLangs.size());
  EXPECT_EQ(picker.value(), 0);
  picker.SetValue(1);
  EXPECT_EQ(LanguageManager::Instance->currentLang.name, "German");
  EXPECT_EQ(game.engine.settings().GetString(kLanguagePrefsKey), "German");

  game.TapObject("MuteToggle");
  EXPECT_EQ(game.engine.settings().GetInt(kMuteKey), 1);
  EXPECT_EQ(game.engine.recordingAudio().masterVolume(), 0.0F);
  game.TapObject("MuteToggle");
  EXPECT_EQ(game.engine.settings().GetInt(kMuteKey), 0);
  EXPECT_GT(game.engine.recordingAudio().masterVolume(), 0.0F);
}

TEST(MainMenuTest, BackKeyAsksBeforeQuitting) {
  GameScreen game({.mode = std::nullopt});
  const auto back = [&] {
    game.engine.PressBack();
    game.engine.StepFrames(2);
  };
  const auto shown = [&] { return game.Find("QuitDialog").activeInHierarchy(); };
  back();
  EXPECT_TRUE(shown());
  back();
  EXPECT_FALSE(shown()) << "the key again means stay";
  back();
  game.TapObject("QuitDialogCancel");
  EXPECT_FALSE(shown());
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  EXPECT_EQ(game.log.Count("Quitting App"), 0);

  back();
  game.TapObject("QuitDialogConfirm");
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 1);
  EXPECT_EQ(game.log.Count("Quitting App"), 1);
}

}  // namespace
}  // namespace ps
