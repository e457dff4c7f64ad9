// The first-instance rule of long-lived components: the first one becomes the class's static instance.
#pragma once

#include "platform/engine.h"
#include "platform/game_object.h"

namespace ps {

enum class SurviveLoads {
  IfRoot,  // a root object survives scene loads; an object inside another stays with its scene
  No,      // the instance lives and dies with its scene
};

// Call first thing in Awake: `if (!ClaimInstance(Instance, *this)) return;`.
// True when `self` became `instance` (now or before); `instance` is cleared again when `self` is destroyed.
// False when another instance lives: then `self`'s object is destroyed at once and gets no further hooks.
template <class T>
bool ClaimInstance(T*& instance, T& self, SurviveLoads survive = SurviveLoads::IfRoot) {
  if (instance != nullptr && instance != &self) {
    self.gameObject().Destroy();
    return false;
  }
  if (instance == &self) return true;
  instance = &self;
  T** slot = &instance;
  T* me = &self;
  self.AtDestroy([slot, me] {
    if (*slot == me) *slot = nullptr;
  });
  if (survive == SurviveLoads::IfRoot && self.gameObject().parent() == nullptr) {
    self.engine().DontDestroyOnLoad(self.gameObject());
  }
  return true;
}

}  // namespace ps
