// Advert timing: the start-up timer that starts the advert source and opens the menu, then checks for a loaded
// advert 2 s after the source is ready and every 150 s after that; and the control that shows one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/game_object.h"

namespace ps {

class AdvertSource;

// The scene tag of the timer's object; a second tagged object at start-up goes at once.
inline constexpr std::string_view kAdManagerTag = "AdManager";

class AdTimer : public Component {
 public:
  // On once the source reported ready; shared with the source's callback, which may run on another thread
  // and may outlive this component.
  std::shared_ptr<std::atomic<bool>> start = std::make_shared<std::atomic<bool>>(false);
  float timeOutMin = 150.0F;
  float timeOutMax = 150.0F;
  float adTimeOut = 2.0F;
  std::int32_t counter = 0;
  int menuBuildIndex = 1;  // the scene opened after start-up

  // The source's ready handler.
  void loadL() { start->store(true); }
  // Picks the next countdown.
  void SwitchTimeOut();

 protected:
  void Start() override;
  void Update() override;
};

// Shows the loaded advert, if any. The game offers it only at a natural break (a match's end panel, the return
// to the menu), never in the first minute of a run, and only when mayShowNow (when set) agrees.
class AdsShow : public Component {
 public:
  // Seconds of the run (real time) before the first break that may show an advert.
  double firstBreakSeconds = 60.0;
  std::function<bool()> mayShowNow;

  void ShowAd();
  // A natural break: shows the loaded advert when the rules above allow; true when one was shown.
  bool ShowAtBreak();
};

// The engine's advert source; null (and a log line) when the engine has none.
AdvertSource* FindAdvertSource(Engine& engine);

}  // namespace ps
