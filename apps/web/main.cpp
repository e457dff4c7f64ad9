// The game in a web page: the same scenes as the desktop game, on the browser backend. The page's address may
// start a match at once, as the desktop's options do: index.html?mode=online&room=Club&nickname=Ann; or open the
// replay of a shared match: index.html?replay=ps1-9x11-1-0.2.5.
#include <memory>
#include <string>
#include <vector>

#include "backends/web/web_app.h"
#include "backends/web/web_device.h"
#include "base/log.h"
#include "countries/catalogue.h"
#include "screens/game_scenes.h"
#include "screens/launch_reader.h"
#ifdef PS_WEB_PROBE
#include "apps/web/web_probe.h"
#endif

namespace {

// What the page's address asks for; the menu, with a log line for each bad value, when any of it is wrong.
ps::GameLaunch LaunchFromAddress(ps::Resources& resources) {
  ps::LaunchQuery read = ps::ReadLaunchQuery(ps::PageAddressQuery());
  const ps::GameLaunch& launch = read.launch;
  if (read.problems.empty() && !(launch.country1.empty() && launch.country2.empty())) {
    std::string problem = ps::CheckLaunchCountries(launch, ps::CatalogueNames(resources));
    if (!problem.empty()) read.problems.push_back(std::move(problem));
  }
  if (read.problems.empty()) return read.launch;
  for (const std::string& problem : read.problems) ps::Log("The page's address: " + problem);
  ps::Log("The page's address was not followed; the menu starts");
  // The player followed a link to a match: the menu says why it is not shown.
  ps::GameLaunch menu;
  for (const std::string& problem : read.problems) {
    if (problem.rfind("replay", 0) == 0) menu.replayRefused = problem;
  }
  return menu;
}

}  // namespace

int main() {
  // The page keeps running after main returns: the app lives as long as the page.
  // The screens lay themselves out for any shape: the game fills the page.
  static std::unique_ptr<ps::WebApp> app = ps::WebApp::Create({.aspectWidth = 0, .aspectHeight = 0});
  const std::string first = ps::RegisterGameScenes(app->engine(), LaunchFromAddress(app->resources()));
  app->engine().LoadScene(first);
#ifdef PS_WEB_PROBE
  ps::InstallWebProbe(*app);  // the browser tests' page only
#endif
  app->Run();
  return 0;
}
