// The start menu tells the player once that the stored settings could not be read, and where the file is.
#include "menus/settings_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// Checks that a notice handed to a game at start appears on the menu with the right message and
// path, and goes away when closed. Each case builds a GameScreen without a mode, finds the panel
// by name and compares the text key and the file text. Tapping the close button and stepping one
// frame must remove the panel, and the engine must have no notice left to hand out. The last test
// covers the path split by itself.
TEST(SettingsNoticeTest, ShownOnceOnTheMenuWithTheFileUntilClosed) {
  struct Case {
    SettingsNotice::Kind kind;
    std::string_view key;
  } cases[] = {{SettingsNotice::Kind::MovedAside, keys::kMenuSettingsCopyKept},
               {SettingsNotice::Kind::LeftAlone, keys::kMenuSettingsLeftAlone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    const std::string file = "saved/games/settings.txt.damaged-20260101T000000Z";
    GameScreen game({.mode = std::nullopt, .settingsNotice = {c.kind, file}});
    GameObject* panel = game.engine.Find(kSettingsNoticeName, true);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(game.Find("SettingsNoticeText").GetComponent<TranstatedText>()->key, c.key);
    EXPECT_EQ(game.Find("SettingsNoticeFile").GetComponent<Text>()->text,
              "saved/games/\nsettings.txt.damaged-20260101T000000Z");

    game.TapObject("SettingsNoticeClose");
    game.engine.Step();
    EXPECT_EQ(game.engine.Find(kSettingsNoticeName, true), nullptr);
    EXPECT_EQ(game.engine.settings().TakeStartupNotice().kind, SettingsNotice::Kind::None) << "told once";
  }
}

TEST(SettingsNoticeTest, NothingToTellShowsNothing) {
  GameScreen game({.mode = std::nullopt});
  EXPECT_EQ(game.engine.Find(kSettingsNoticeName, true), nullptr);
}

TEST(SettingsNoticeTest, PathOnTwoLines) {
  EXPECT_EQ(PathOnTwoLines("/a/b/settings.txt"), "/a/b/\nsettings.txt");
  EXPECT_EQ(PathOnTwoLines("settings.txt"), "settings.txt");
  // The only slash is the first character, so a split would leave a lone slash on the upper line;
  // the path stays whole.
  EXPECT_EQ(PathOnTwoLines("/settings.txt"), "/settings.txt");
}

}  // namespace
}  // namespace ps
