#include "roomserver/room_directory.h"

namespace ps::rooms {

std::string RoomKey(const std::string& version, const std::string& name) {
  std::string key;
  key.reserve(version.size() + name.size() + 1);
  key.append(version).push_back('\0');
  key.append(name);
  return key;
}

bool InProcessRoomDirectory::TryClaim(const RoomListing& listing) {
  const auto [it, inserted] = rooms_.try_emplace(RoomKey(listing.version, listing.name), Entry{listing, nextOrder_});
  if (!inserted) return false;
  ++nextOrder_;
  if (listing.open) open_[{listing.version, listing.maxPlayers}][it->second.order] = listing.name;
  return true;
}

void InProcessRoomDirectory::SetOpen(const std::string& version, const std::string& name, bool open) {
  const auto it = rooms_.find(RoomKey(version, name));
  if (it == rooms_.end() || it->second.listing.open == open) return;
  it->second.listing.open = open;
  const std::pair<std::string, int> shape{version, it->second.listing.maxPlayers};
  auto& byOrder = open_[shape];
  if (open) {
    byOrder[it->second.order] = name;
  } else {
    byOrder.erase(it->second.order);
    if (byOrder.empty()) open_.erase(shape);
  }
}

void InProcessRoomDirectory::Release(const std::string& version, const std::string& name) {
  SetOpen(version, name, false);
  rooms_.erase(RoomKey(version, name));
}

std::optional<RoomListing> InProcessRoomDirectory::Lookup(const std::string& version, const std::string& name) const {
  const auto it = rooms_.find(RoomKey(version, name));
  if (it == rooms_.end()) return std::nullopt;
  return it->second.listing;
}

std::optional<RoomListing> InProcessRoomDirectory::OldestOpen(const std::string& version, int maxPlayers) const {
  if (maxPlayers > 0) {
    const auto it = open_.find({version, maxPlayers});
    if (it == open_.end() || it->second.empty()) return std::nullopt;
    return Lookup(version, it->second.begin()->second);
  }
  // Any shape: the oldest of the oldest room of each shape of this version.
  const std::map<std::uint64_t, std::string>* oldest = nullptr;
  for (auto it = open_.lower_bound({version, 0}); it != open_.end() && it->first.first == version; ++it) {
    if (!it->second.empty() && (oldest == nullptr || it->second.begin()->first < oldest->begin()->first))
      oldest = &it->second;
  }
  if (oldest == nullptr) return std::nullopt;
  return Lookup(version, oldest->begin()->second);
}

void InProcessRoomDirectory::Claim(const RoomListing& listing, Answer done) {
  if (TryClaim(listing))
    done(std::nullopt);
  else
    done(Lookup(listing.version, listing.name));
}

void InProcessRoomDirectory::Find(const std::string& version, const std::string& name, Answer done) {
  done(Lookup(version, name));
}

void InProcessRoomDirectory::TakeOpen(const std::string& version, int maxPlayers, Answer done) {
  done(OldestOpen(version, maxPlayers));
}

std::vector<RoomListing> InProcessRoomDirectory::All() const {
  std::map<std::uint64_t, const RoomListing*> byOrder;
  for (const auto& [key, entry] : rooms_) byOrder.emplace(entry.order, &entry.listing);
  std::vector<RoomListing> all;
  all.reserve(byOrder.size());
  for (const auto& [order, listing] : byOrder) all.push_back(*listing);
  return all;
}

}  // namespace ps::rooms
