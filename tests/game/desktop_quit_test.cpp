// The desktop game closed in the middle of a match: the window's close ends the run, and the match played so far is
// in the archive file when the game has gone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backends/files/sqlite_archive.h"
#include "backends/sdl/sdl_app.h"
#include "base/log.h"
#include "match/play_manager.h"
#include "screens/game_scenes.h"
#include "tests/backends/sdl/sdl_test_support.h"

namespace ps {
namespace {

TEST(DesktopQuitTest, ClosingTheWindowMidMatchKeepsTheMatch) {
  testing::UseOffscreenDrivers();
  const char* source = std::getenv("PS_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "the tests are run with the source folder in PS_SOURCE_DIR";
  ScopedLogCapture log;
  testing::ScratchFolder folder;
  SdlAppParams params;
  params.audio.silent = true;
  params.assetFolder = std::string(source) + "/assets";
  params.settingsFile = folder / "settings.txt";
  std::unique_ptr<SdlApp> app = SdlApp::Create(params);
  ASSERT_NE(app, nullptr);
  GameLaunch launch;
  launch.mode = GameType::Hotseat;
  launch.script = {0, 2};
  app->engine().LoadScene(RegisterGameScenes(app->engine(), launch));
  // Counts zero while no match exists yet, so the loop below can ask from the first frame on.
  const auto stepsPlayed = [&] {
    const PlayManager* pm = PlayManager::Instance.of(app->engine());
    return pm != nullptr ? pm->match.steps().size() : 0U;
  };
  // At most 600 frames of 1/60 s, ten seconds of game time, for the script's two steps; the loop
  // ends as soon as both are in.
  for (int frame = 0; frame < 600 && stepsPlayed() < 2; ++frame) ASSERT_TRUE(app->Step(1.0 / 60.0));
  ASSERT_EQ(stepsPlayed(), 2U);

  SDL_Event close{};
  close.type = SDL_QUIT;
  // SDL returns 1 only when the event was queued; a filtered one gives 0, and Run would then have
  // no close to end on.
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  EXPECT_EQ(app->Run(), 0);
  EXPECT_TRUE(app->quitRequested());
  // Destroying the app comes before opening the archive, so the checks read what is left on disk,
  // not a file still in use.
  app.reset();

  SqliteArchive archive(SqliteArchiveParams{folder / "matches.sqlite"});
  ASSERT_EQ(archive.Count(), 1);
  const ArchivedMatch stored = archive.Recent(1).front();
  // Steps 0 and 2 as the script gave them; with nobody having won, how is "none" and winner is 0.
  EXPECT_EQ(stored.notation, "ps1-9x11-1-0.2.");
  EXPECT_EQ(stored.how, "none");
  EXPECT_EQ(stored.winner, 0);
  EXPECT_EQ(stored.steps.size(), 2U);
}

}  // namespace
}  // namespace ps
