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

// Shows the loaded advert, if any; with showWhenLoaded it does so by itself as soon as one is loaded and
// mayShowNow (when set) agrees.
class AdsShow : public Component {
 public:
  bool showWhenLoaded = false;
  std::function<bool()> mayShowNow;

  void ShowAd();

 protected:
  void Update() override;
};

// The engine's advert source; null (and a log line) when the engine has none.
AdvertSource* FindAdvertSource(Engine& engine);

}  // namespace ps
