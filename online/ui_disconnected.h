// Sits on the match screen's disconnected panel and hides it once the game is back in a room.
#pragma once

#include "platform/game_object.h"

namespace ps {

class UI_Disconnected : public Component {
 protected:
  void Update() override;
};

}  // namespace ps
