// A simulated advert source for tests: ready when the test says (or from another thread), loads fail on request.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "services/adverts.h"

namespace ps {

class SimulatedAdverts final : public AdvertSource {
 public:
  void Initialise(std::function<void()> onReady) override {
    ++initialisations_;
    onReady_ = std::move(onReady);
  }
  bool IsLoaded() const override { return loaded_; }
  void RequestAd() override {
    ++requests_;
    if (!failLoads_ && loadsAtOnce_) loaded_ = true;
  }
  void ShowAd() override {
    if (!loaded_) return;
    loaded_ = false;
    ++shown_;
  }

  // Reports readiness on the calling thread (a test may call it from a thread of its own).
  void ReportReady() const {
    if (onReady_) onReady_();
  }
  // Whether a request loads an advert at once (default) or leaves it to FinishLoad.
  void SetLoadsAtOnce(bool atOnce) { loadsAtOnce_ = atOnce; }
  // Whether requests fail: nothing gets loaded.
  void SetFailLoads(bool fail) { failLoads_ = fail; }
  // Completes a pending load.
  void FinishLoad() { loaded_ = true; }

  int initialisations() const { return initialisations_; }
  int requests() const { return requests_; }
  int shown() const { return shown_; }

 private:
  std::function<void()> onReady_;
  bool loaded_ = false;
  bool loadsAtOnce_ = true;
  bool failLoads_ = false;
  int initialisations_ = 0;
  int requests_ = 0;
  int shown_ = 0;
};

}  // namespace ps
