// The game's entry point: options, the window, the scenes.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/game/game_options.h"
#include "backends/files/data_folders.h"
#include "backends/files/usable_processors.h"
#include "backends/sdl/sdl_app.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/catalogue.h"
#include "net/native/net_rooms.h"
#include "screens/expert_worker_service.h"
#include "screens/game_scenes.h"
#include "screens/launch_reader.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ps::GameOptionsResult parsed = ps::ParseGameOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "paper-soccer: " << parsed.error << '\n';
    return 2;
  }
  const ps::GameOptions& options = parsed.options;
  if (options.help) {
    std::cout << ps::GameUsage();
    return 0;
  }
  if (options.verbose) ps::SetLogLevel(ps::LogLevel::Debug);
  // Without its pictures, sounds and texts the game would show only "Not found": stop and say where it looked.
  const ps::AssetFolderSearch assets = ps::LocateAssetFolder(options.assets);
  if (assets.folder.empty()) {
    std::cerr << "paper-soccer: the game's asset folder was not found; searched:\n";
    for (const std::string& folder : assets.searched) std::cerr << "  " << folder << '\n';
    std::cerr << "Name it with --assets DIR or the PS_ASSET_DIR environment variable.\n";
    return 2;
  }
  ps::SdlAppParams params;
  params.width = options.width;
  params.height = options.height;
  params.restoreWindow = !options.sizeGiven;
  params.fullscreen = options.fullscreen;
  params.letterbox = false;  // the screens lay themselves out for any shape of window
  params.dpi = options.dpi;
  params.assetFolder = assets.folder;
  params.screenshotFile = options.screenshot;
  params.screenshotFrames = options.frames;
  std::unique_ptr<ps::SdlApp> app = ps::SdlApp::Create(params);
  if (!app) {
    std::cerr << "paper-soccer: the window could not be opened\n";
    return 1;
  }
  // A screenshot shows the same match every time.
  if (!options.screenshot.empty()) app->engine().SetRandom(std::make_unique<ps::SeededRandom>(3));
  // Only the names are needed here: the catalogue's problems are logged once, when the game loads it.
  const ps::GameLaunch& launch = options.launch;
  const std::vector<std::string> countries = launch.country1.empty() && launch.country2.empty()
                                                 ? std::vector<std::string>()
                                                 : ps::CatalogueNames(app->resources());
  if (const std::string problem = ps::CheckLaunchCountries(launch, countries); !problem.empty()) {
    std::cerr << "paper-soccer: " << problem << '\n';
    return 2;
  }
  // Online play goes through the room server; the connection starts in the background.
  ps::ConnectSettings connect;
  connect.serverUrl = ps::ResolveRoomServerUrl(options.server);
  app->engine().services().Own(std::make_unique<ps::ConnectSettings>(connect));
  app->engine().services().Own(ps::CreateNetworkRoomService());
  // The expert thinks on a worker thread, so the window keeps drawing meanwhile, and searches on every
  // processor the system grants the game.
  ps::OfferExpertWorker(app->engine(), ps::UsableProcessors());
  const std::string first = ps::RegisterGameScenes(app->engine(), launch);
  app->engine().LoadScene(first);
  return app->Run();
}
