/*
 * Keeps the claimed rooms in memory and finds an open one for a joining player. rooms_ holds every
 * claimed room by key, while open_ queues just the open ones by opening time, one queue for each
 * pair of version and size. SetOpenAt changes both together, so a room is queued exactly while its
 * listing says open. Claim, Find and TakeOpen call `done` before they return.
 */
#include "roomserver/room_directory.h"

#include <chrono>
#include <cmath>

namespace ps::rooms {

std::string RoomKey(const std::string& version, const std::string& name) {
  std::string key;
  key.reserve(version.size() + name.size() + 1);
  // The zero byte keeps the parts apart: without it version 1 with name 23 and version 12 with
  // name 3 would share a key.
  key.append(version).push_back('\0');
  key.append(name);
  return key;
}

bool RatingAdmits(std::optional<double> host, std::int64_t waitedMs, double joiner) {
  if (!host) return true;
  double window = kRatingWindows[0].window;
  // The last step reached wins, so the steps must be in rising order of waiting time. A negative
  // window admits anyone; with a window of 100, a host at 1500 admits 1600 but not 1601.
  for (const RatingWindow& step : kRatingWindows)
    if (waitedMs >= step.waitedMs) window = step.window;
  return window < 0 || std::fabs(*host - joiner) <= window;
}

InProcessRoomDirectory::InProcessRoomDirectory(Clock clock) : clock_(std::move(clock)) {
  if (!clock_)
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
}

bool InProcessRoomDirectory::TryClaim(const RoomListing& listing) {
  RoomListing claimed = listing;
  // Stored closed first, because SetOpenAt ignores a room already in the asked state and would
  // never queue it.
  claimed.open = false;
  const auto [it, inserted] = rooms_.try_emplace(RoomKey(listing.version, listing.name), Entry{claimed, nextOrder_});
  if (!inserted) return false;
  ++nextOrder_;
  if (listing.open)
    SetOpenAt(listing.version, listing.name, true, listing.openedMs != 0 ? listing.openedMs : clock_(), listing.rating);
  return true;
}

void InProcessRoomDirectory::SetOpen(const std::string& version, const std::string& name, bool open,
                                     std::optional<double> rating) {
  SetOpenAt(version, name, open, clock_(), rating);
}

void InProcessRoomDirectory::SetOpenAt(const std::string& version, const std::string& name, bool open,
                                       std::int64_t openedMs, std::optional<double> rating) {
  const auto it = rooms_.find(RoomKey(version, name));
  // Opening an open room again changes nothing, so it keeps its first time, rating and place.
  if (it == rooms_.end() || it->second.listing.open == open) return;
  RoomListing& listing = it->second.listing;
  const std::pair<std::string, int> shape{version, listing.maxPlayers};
  auto& queue = open_[shape];
  if (open) {
    listing.openedMs = openedMs;
    listing.rating = rating;
    queue[{listing.openedMs, it->second.order}] = name;
  } else {
    queue.erase({listing.openedMs, it->second.order});
    if (queue.empty()) open_.erase(shape);
  }
  listing.open = open;
}

void InProcessRoomDirectory::Release(const std::string& version, const std::string& name) {
  // Closing comes first: it needs the room's entry to find its place in the queue, and OldestOpen
  // expects each queued name in rooms_.
  SetOpen(version, name, false, std::nullopt);
  rooms_.erase(RoomKey(version, name));
}

std::optional<RoomListing> InProcessRoomDirectory::Lookup(const std::string& version, const std::string& name) const {
  const auto it = rooms_.find(RoomKey(version, name));
  if (it == rooms_.end()) return std::nullopt;
  return it->second.listing;
}

std::optional<RoomListing> InProcessRoomDirectory::OldestOpen(const RandomJoin& join) const {
  const std::int64_t now = clock_();
  const RoomListing* best = nullptr;
  for (auto shape = open_.lower_bound({join.version, 0}); shape != open_.end() && shape->first.first == join.version;
       ++shape) {
    if (join.maxPlayers > 0 && shape->first.second != join.maxPlayers) continue;
    // Longest waiting first: the first room that admits the joiner is this shape's answer.
    for (const auto& [when, name] : shape->second) {
      // Another size wins only with a strictly earlier opening. With `best` opened at 1000 and a
      // queue of 900 and 1200, only the room at 900 is tried.
      if (best != nullptr && when.first >= best->openedMs) break;
      const RoomListing& listing = rooms_.at(RoomKey(join.version, name)).listing;
      if (RatingAdmits(listing.rating, now - listing.openedMs, join.rating)) {
        best = &listing;
        break;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::optional<RoomListing> InProcessRoomDirectory::TakeOrClaim(const RandomJoin& join) {
  // A found room is not reserved here; it stays open until SetOpen or Release closes it.
  if (std::optional<RoomListing> open = OldestOpen(join)) return open;
  if (!join.create || !TryClaim(*join.create)) return std::nullopt;
  return Lookup(join.create->version, join.create->name);
}

void InProcessRoomDirectory::Claim(const RoomListing& listing, Answer done) {
  // An empty answer means the claim succeeded; otherwise `done` gets the listing that holds the
  // name.
  if (TryClaim(listing))
    done(std::nullopt);
  else
    done(Lookup(listing.version, listing.name));
}

void InProcessRoomDirectory::Find(const std::string& version, const std::string& name, Answer done) {
  done(Lookup(version, name));
}

void InProcessRoomDirectory::TakeOpen(const RandomJoin& join, Answer done) { done(TakeOrClaim(join)); }

std::vector<RoomListing> InProcessRoomDirectory::All() const {
  // Sorting by order lists the rooms as they were claimed, not by key.
  std::map<std::uint64_t, const RoomListing*> byOrder;
  for (const auto& [key, entry] : rooms_) byOrder.emplace(entry.order, &entry.listing);
  std::vector<RoomListing> all;
  all.reserve(byOrder.size());
  for (const auto& [order, listing] : byOrder) all.push_back(*listing);
  return all;
}

}  // namespace ps::rooms
