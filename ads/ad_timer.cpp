/*
 * Starts the advert source once, polls it on a countdown, and shows an advert when the game asks.
 * The source's ready callback sets a shared flag; until then the per-frame update returns at once.
 * After that each expired countdown checks the source, requests an advert if none is loaded, and
 * sets the next countdown. Showing shares nothing with the timer but the source.
 */
#include "ads/ad_timer.h"

#include "base/log.h"
#include "platform/engine.h"
#include "services/adverts.h"

namespace ps {

AdvertSource* FindAdvertSource(Engine& engine) {
  AdvertSource* source = engine.services().Find<AdvertSource>();
  if (source == nullptr) Log("Adverts: no advert source");
  return source;
}

void AdTimer::Start() {
  if (engine().FindObjectsWithTag(kAdManagerTag).size() >= 2) {
    gameObject().Destroy();
    return;
  }
  engine().DontDestroyOnLoad(gameObject());
  if (AdvertSource* source = FindAdvertSource(engine())) {
    source->Initialise([flag = start] { flag->store(true); });
  }
  engine().LoadScene(menuBuildIndex);
}

void AdTimer::Update() {
  if (!start->load()) return;
  adTimeOut -= engine().time().deltaTime;
  if (adTimeOut > 0.0F) return;
  // A plain lookup, so a missing source adds no log line at each check.
  if (AdvertSource* source = engine().services().Find<AdvertSource>()) {
    if (source->IsLoaded()) {
      Log("Adverts: an advert is ready");
    } else {
      Log("Adverts: requesting a new advert");
      source->RequestAd();
    }
  }
  SwitchTimeOut();
}

void AdTimer::SwitchTimeOut() {
  counter += 1;
  if (counter > 0) {
    adTimeOut = timeOutMax;
    counter = 0;
  } else {
    adTimeOut = timeOutMin;
  }
}

void AdsShow::ShowAd() {
  AdvertSource* source = FindAdvertSource(engine());
  if (source != nullptr && source->IsLoaded()) source->ShowAd();
}

// mayShowNow is asked last, so it runs only when a loaded advert is waiting.
bool AdsShow::ShowAtBreak() {
  if (engine().time().unscaledTime < firstBreakSeconds) return false;
  AdvertSource* source = engine().services().Find<AdvertSource>();
  if (source == nullptr || !source->IsLoaded()) return false;
  if (mayShowNow && !mayShowNow()) return false;
  source->ShowAd();
  return true;
}

}  // namespace ps
