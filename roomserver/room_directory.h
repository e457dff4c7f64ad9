// Where rooms are found: open public rooms for random matchmaking, names, and which process holds a room.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace ps::rooms {

// The key of a room: its game version and name (versions never share a room).
std::string RoomKey(const std::string& version, const std::string& name);

// One room as the directory knows it; rooms of different game versions never meet.
struct RoomListing {
  std::string version;
  std::string name;
  std::string process;      // the server process that holds the room
  int maxPlayers = 0;       // the seats it was made with
  bool open = false;        // listed, with a free seat and someone in it: a random join may pick it
};

// The shared index of rooms; a room lives whole on one process, the directory only says where.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Claims (version, name) for a new room; false when the name is taken (names compare exactly).
  virtual bool Claim(const RoomListing& listing) = 0;
  // Marks a claimed room open or closed for random joins; unknown rooms are ignored.
  virtual void SetOpen(const std::string& version, const std::string& name, bool open) = 0;
  // Frees the name of a closed room.
  virtual void Release(const std::string& version, const std::string& name) = 0;
  // The room of that name, if any.
  virtual std::optional<RoomListing> Find(const std::string& version, const std::string& name) const = 0;
  // The longest-waiting open room of that version with exactly `maxPlayers` seats (0: any), if any.
  virtual std::optional<RoomListing> FindOpen(const std::string& version, int maxPlayers) const = 0;
  // How many rooms are claimed.
  virtual std::size_t Count() const = 0;
};

// The directory of one process, in memory.
class InProcessRoomDirectory final : public RoomDirectory {
 public:
  bool Claim(const RoomListing& listing) override;
  void SetOpen(const std::string& version, const std::string& name, bool open) override;
  void Release(const std::string& version, const std::string& name) override;
  std::optional<RoomListing> Find(const std::string& version, const std::string& name) const override;
  std::optional<RoomListing> FindOpen(const std::string& version, int maxPlayers) const override;
  std::size_t Count() const override { return rooms_.size(); }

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
