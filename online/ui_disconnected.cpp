/*
 * Checks each frame and deactivates its own object once connected and in a room.
 */
#include "online/ui_disconnected.h"

#include "online/tarvix_connect.h"

namespace ps {

void UI_Disconnected::Update() {
  const RoomService* rooms = FindRoomService(engine());
  if (rooms != nullptr && rooms->IsConnected() && rooms->InRoom()) gameObject().SetActive(false);
}

}  // namespace ps
