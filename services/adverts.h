// The advert source: start it, hear when it is ready (maybe from another thread), ask for an advert and show it.
#pragma once

#include <functional>

namespace ps {

// What the game needs of an advert source; an engine finds it in its services (`services().Find<AdvertSource>()`).
class AdvertSource {
 public:
  virtual ~AdvertSource() = default;

  // Starts the source and returns at once; `onReady` is called once when adverts can be loaded, possibly on
  // another thread, so it must only set a flag.
  virtual void Initialise(std::function<void()> onReady) = 0;
  // Whether an advert is loaded and may be shown; no side effects.
  virtual bool IsLoaded() const = 0;
  // Starts loading one advert in the background; a failure shows as no advert at the next check.
  virtual void RequestAd() = 0;
  // Shows the loaded advert over the game without waiting for it to close; nothing when none is loaded.
  virtual void ShowAd() = 0;
};

}  // namespace ps
