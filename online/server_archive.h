// The player's online matches kept by the room server, brought into the local match archive: those played on
// another device with the same identity appear in the list of matches like the ones played here.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/event.h"
#include "net/room_service.h"
#include "services/match_archive.h"

namespace ps {

// The local record of a match of the server's archive; empty when its record holds no readable notation.
std::optional<ArchivedMatch> ArchivedMatchFromServer(const ServerMatch& match);

// How far apart the local and the server's time of one match may be for a local record without the server's id
// to be taken for that match (the device's clock and the end of the match seen a little apart).
inline constexpr std::int64_t kSameMatchWindowMs = 10 * 60 * 1000;

// Whether `kept` already holds `match` of the server: a record with its id, or an online record of the same
// notation ended within kSameMatchWindowMs of it (a match played on this device before ids were kept).
bool HoldsServerMatch(const std::vector<ArchivedMatch>& kept, const ArchivedMatch& match, std::int64_t atMs);

// One round of bringing the server's matches in: asks for the profile, then for each listed match the archive does
// not hold, and adds each answer once.
class ServerArchiveSync {
 public:
  ServerArchiveSync() = default;
  ~ServerArchiveSync() { Stop(); }
  ServerArchiveSync(const ServerArchiveSync&) = delete;
  ServerArchiveSync& operator=(const ServerArchiveSync&) = delete;

  // Starts a round on `rooms` into `archive`; false (and nothing asked) when either is missing or not connected.
  bool Start(RoomService* rooms, MatchArchive* archive);
  // Stops listening; answers arriving later change nothing.
  void Stop();
  // Whether a round runs.
  bool running() const { return rooms_ != nullptr; }
  // True once after matches were added since the last call.
  bool TakeAdded();

 private:
  void OnProfile(const PlayerProfile& profile);
  void OnMatch(const ServerMatch& match);

  RoomService* rooms_ = nullptr;
  MatchArchive* archive_ = nullptr;
  std::set<std::string> asked_;  // the ids asked for and not answered yet
  bool added_ = false;
  ListenerId onProfile_ = 0, onMatch_ = 0;
};

}  // namespace ps
