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
  std::string process;           // the server process that holds the room
  std::string address;           // that process's public address, e.g. ws://10.0.0.5:7777/ (empty in one process)
  int maxPlayers = 0;            // the seats it was made with
  bool open = false;             // listed, with a free seat and someone in it: a random join may pick it
  std::optional<double> rating;  // its host's rating, for rated matchmaking; none: any random joiner is admitted
  std::int64_t openedMs = 0;     // when it last opened, on the directory's clock
};

// How far a waiting host's rating may lie from a random joiner's: the longer the host waited, the wider.
struct RatingWindow {
  std::int64_t waitedMs;  // from this wait on
  double window;          // the largest difference admitted; negative: anyone
};
inline constexpr RatingWindow kRatingWindows[] = {{0, 150.0}, {20000, 400.0}, {40000, -1.0}};

// Whether a host rated `host` (none: an unrated room) who has waited `waitedMs` admits a joiner rated `joiner`.
bool RatingAdmits(std::optional<double> host, std::int64_t waitedMs, double joiner);

// What a random join asks for.
struct RandomJoin {
  std::string version;
  int maxPlayers = 0;                 // only rooms of exactly this many seats; 0: any
  double rating = 1500.0;             // the joiner's
  std::optional<RoomListing> create;  // when no room admits the joiner: this room is claimed (and listed open)
  bool localOnly = false;             // only this process's rooms: a join sent here by another is not sent on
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
  // Marks a claimed room open or closed for random joins, with the rating of the host who waits in it from now on
  // (none: unrated, any joiner is admitted); unknown rooms are ignored.
  virtual void SetOpen(const std::string& version, const std::string& name, bool open,
                       std::optional<double> rating) = 0;
  // Frees the name of a closed room.
  virtual void Release(const std::string& version, const std::string& name) = 0;
  // The room of that name, if any.
  virtual void Find(const std::string& version, const std::string& name, Answer done) = 0;
  // The longest-waiting open room of the join's version and seats whose host's rating window admits the joiner;
  // else `join.create`, claimed in the same step (answered as itself), or nothing. A shared directory keeps the room
  // from other takers for a moment, so two processes do not send players to one seat.
  virtual void TakeOpen(const RandomJoin& join, Answer done) = 0;
  // How many rooms are claimed (by this process, for a shared directory).
  virtual std::size_t Count() const = 0;
};

// The directory of one process, in memory.
class InProcessRoomDirectory final : public RoomDirectory {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds, never going backwards
  // `clock` times how long open rooms wait; none: the steady clock.
  explicit InProcessRoomDirectory(Clock clock = {});

  void Claim(const RoomListing& listing, Answer done) override;
  void SetOpen(const std::string& version, const std::string& name, bool open, std::optional<double> rating) override;
  void Release(const std::string& version, const std::string& name) override;
  void Find(const std::string& version, const std::string& name, Answer done) override;
  void TakeOpen(const RandomJoin& join, Answer done) override;
  std::size_t Count() const override { return rooms_.size(); }

  // The same, answered by value.
  bool TryClaim(const RoomListing& listing);
  std::optional<RoomListing> Lookup(const std::string& version, const std::string& name) const;
  // The longest-waiting open room that admits the joiner, if any.
  std::optional<RoomListing> OldestOpen(const RandomJoin& join) const;
  // OldestOpen, else `join.create` claimed; nothing when neither.
  std::optional<RoomListing> TakeOrClaim(const RandomJoin& join);
  // Marks a claimed room open as of `openedMs` (kept from an earlier registration), or closed.
  void SetOpenAt(const std::string& version, const std::string& name, bool open, std::int64_t openedMs,
                 std::optional<double> rating);
  // Every room, in the order claimed.
  std::vector<RoomListing> All() const;

 private:
  struct Entry {
    RoomListing listing;
    std::uint64_t order = 0;
  };
  std::unordered_map<std::string, Entry> rooms_;
  // Open rooms per version and seats, longest waiting first: by the time they opened, then the order claimed.
  std::map<std::pair<std::string, int>, std::map<std::pair<std::int64_t, std::uint64_t>, std::string>> open_;
  std::uint64_t nextOrder_ = 1;
  Clock clock_;
};

}  // namespace ps::rooms
