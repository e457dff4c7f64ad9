// The game in a web page: the same scenes as the desktop game, on the browser backend.
#include <memory>
#include <string>

#include "screens/game_scenes.h"
#include "apps/web/web_probe.h"
#include "platform/web/web_app.h"

int main() {
  // The page keeps running after main returns: the app lives as long as the page.
  static std::unique_ptr<ps::WebApp> app = ps::WebApp::Create({});
  const std::string first = ps::RegisterGameScenes(app->engine(), ps::GameLaunch{});
  app->engine().LoadScene(first);
  ps::InstallWebProbe(*app);
  app->Run();
  return 0;
}
