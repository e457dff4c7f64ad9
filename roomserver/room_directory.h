// Where rooms are found: open public rooms for random matchmaking, names, and which process holds a room.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ps::rooms {

// The key of a room: its game version and name (versions never share a room).
std::string RoomKey(const std::string& version, const std::string& name);

// One room as the directory knows it; rooms of different game versions never meet.
struct RoomListing {
  std::string version;
  std::string name;
  std::string process;      // the server process that holds the room
  std::string address;      // that process's public address, e.g. ws://10.0.0.5:7777/ (empty in one process)
  int maxPlayers = 0;       // the seats it was made with
  bool open = false;        // listed, with a free seat and someone in it: a random join may pick it
};

// The shared index of rooms; a room lives whole on one process, the directory only says where.
// Answers go to a callback on the rooms' thread: at once for a directory in memory, later for a shared one.
class RoomDirectory {
 public:
  // A room, or nothing.
  using Answer = std::function<void(std::optional<RoomListing> room)>;
  virtual ~RoomDirectory() = default;
  // Claims (version, name) for a new room; `done` gets nothing when claimed, else the room holding the name.
  virtual void Claim(const RoomListing& listing, Answer done) = 0;
  // Marks a claimed room open or closed for random joins; unknown rooms are ignored.
  virtual void SetOpen(const std::string& version, const std::string& name, bool open) = 0;
  // Frees the name of a closed room.
  virtual void Release(const std::string& version, const std::string& name) = 0;
  // The room of that name, if any.
  virtual void Find(const std::string& version, const std::string& name, Answer done) = 0;
  // The longest-waiting open room of that version with exactly `maxPlayers` seats (0: any), if any; a shared
  // directory keeps it from other takers for a moment, so two processes do not send players to one seat.
  virtual void TakeOpen(const std::string& version, int maxPlayers, Answer done) = 0;
  // How many rooms are claimed (by this process, for a shared directory).
  virtual std::size_t Count() const = 0;
};

// The directory of one process, in memory.
class InProcessRoomDirectory final : public RoomDirectory {
 public:
  void Claim(const RoomListing& listing, Answer done) override;
  void SetOpen(const std::string& version, const std::string& name, bool open) override;
  void Release(const std::string& version, const std::string& name) override;
  void Find(const std::string& version, const std::string& name, Answer done) override;
  void TakeOpen(const std::string& version, int maxPlayers, Answer done) override;
  std::size_t Count() const override { return rooms_.size(); }

  // The same, answered by value.
  bool TryClaim(const RoomListing& listing);
  std::optional<RoomListing> Lookup(const std::string& version, const std::string& name) const;
  std::optional<RoomListing> OldestOpen(const std::string& version, int maxPlayers) const;
  // Every room, in the order claimed.
  std::vector<RoomListing> All() const;

 private:
  struct Entry {
    RoomListing listing;
    std::uint64_t order = 0;
  };
  std::unordered_map<std::string, Entry> rooms_;
  // Open rooms per version and seats, oldest first.
  std::map<std::pair<std::string, int>, std::map<std::uint64_t, std::string>> open_;
  std::uint64_t nextOrder_ = 1;
};

}  // namespace ps::rooms
