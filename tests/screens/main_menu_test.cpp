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

}  // namespace
}  // namespace ps
