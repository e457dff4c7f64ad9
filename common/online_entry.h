// What the menu needs of the online connection: whether it is up (or why it is not), random or private play, the
// nickname and the private room's name. The connection component implements it; the menu finds it in the loaded scenes.
#pragma once

#include <string>

namespace ps {

class OnlineEntry {
 public:
  virtual ~OnlineEntry() = default;
  // True while the client is connected to the room service.
  virtual bool IsConnected() const = 0;
  // Whether the next online match is in a private room (both players type the same room name).
  virtual bool IsPrivateGame() const = 0;
  virtual void SetPrivateGame(bool isPrivate) = 0;
  // The stored nickname; empty when none was set (a generated guest name is not returned).
  virtual std::string GetUserNickname() const = 0;
  // Stores `nickname`; an empty one changes nothing.
  virtual void SetUserNickname(const std::string& nickname) = 0;
  // The stored private room name; empty when none was set.
  virtual std::string GetPrivateRoomName() const = 0;
  // Stores `roomName`; an empty one changes nothing.
  virtual void SetPrivateRoomName(const std::string& roomName) = 0;
  // Whether the room server could not be reached (no answer, or no network to try) since the game was last
  // connected; attempts go on in the background meanwhile.
  virtual bool ConnectionFailed() const { return false; }
  // Where the room server is looked for; empty when unknown.
  virtual std::string ServerAddress() const { return {}; }
  // Makes an attempt now, unless one is under way or the game is connected.
  virtual void RetryConnection() {}
};

}  // namespace ps
