// The first-instance rule of long-lived components: the first one of an engine becomes the class's instance there.
#pragma once

#include "platform/engine.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"

namespace ps {

enum class SurviveLoads {
  IfRoot,  // a root object survives scene loads; an object inside another stays with its scene
  No,      // the instance lives and dies with its scene
};

// Call first thing in Awake: `if (!ClaimInstance(Instance, *this)) return;`.
// True when `self` became its engine's `instance` (now or before); the slot is cleared again when `self` is
// destroyed. False when another instance lives in the same engine: then `self`'s object is destroyed at once
// and gets no further hooks. Other engines' instances are not looked at.
template <class T>
bool ClaimInstance(const EngineInstance<T>& instance, T& self, SurviveLoads survive = SurviveLoads::IfRoot) {
  T*& slot = instance.slotOf(self.engine());
  if (slot != nullptr && slot != &self) {
    self.gameObject().Destroy();
    return false;
  }
  if (slot == &self) return true;
  slot = &self;
  T** where = &slot;
  T* me = &self;
  self.AtDestroy([where, me] {
    if (*where == me) *where = nullptr;
  });
  if (survive == SurviveLoads::IfRoot && self.gameObject().parent() == nullptr) {
    self.engine().DontDestroyOnLoad(self.gameObject());
  }
  return true;
}

}  // namespace ps
