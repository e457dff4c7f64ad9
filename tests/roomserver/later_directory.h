// A room directory whose answers wait until the test lets them through, as a shared directory's do.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "roomserver/room_directory.h"

namespace ps::rooms::testing {

// A directory whose answers wait until the test lets them through; rooms listed in `elsewhere` belong to another
// process.
class LaterDirectory final : public RoomDirectory {
 public:
  explicit LaterDirectory(InProcessRoomDirectory::Clock clock = {}) : own(std::move(clock)) {}
  void Claim(const RoomListing& listing, Answer done) override {
    Later([this, listing, done] {
      if (const auto other = Elsewhere(listing.version, listing.name)) return done(other);
      own.Claim(listing, done);
    });
  }
  void SetOpen(const std::string& version, const std::string& name, bool open, std::optional<double> rating) override {
    own.SetOpen(version, name, open, rating);
  }
  void Release(const std::string& version, const std::string& name) override { own.Release(version, name); }
  void Find(const std::string& version, const std::string& name, Answer done) override {
    Later([this, version, name, done] {
      if (const auto other = Elsewhere(version, name)) return done(other);
      own.Find(version, name, done);
    });
  }
  void TakeOpen(const RandomJoin& join, Answer done) override {
    lastTake = join;
    Later([this, join, done] {
      if (stale) return done(stale);
      if (const auto other = Elsewhere(join.version, "")) return done(other);
      own.TakeOpen(join, done);
    });
  }
  std::size_t Count() const override { return own.Count(); }

  // Lets every waiting answer through, in order.
  void Answer() {
    while (AnswerNext()) {
    }
  }
  // Lets the oldest waiting answer through; false when none waits.
  bool AnswerNext() {
    if (waiting.empty()) return false;
    auto next = std::move(waiting.front());
    waiting.pop_front();
    next();
    return true;
  }

  InProcessRoomDirectory own;
  std::map<std::string, RoomListing> elsewhere;  // by name; "" is what a random join is handed
  std::optional<RoomListing> stale;              // handed to a random join instead of what is open
  std::optional<RandomJoin> lastTake;            // the last random join asked, with the room it would make

 private:
  void Later(std::function<void()> answer) { waiting.push_back(std::move(answer)); }
  std::optional<RoomListing> Elsewhere(const std::string& version, const std::string& name) const {
    const auto it = elsewhere.find(name);
    if (it == elsewhere.end() || it->second.version != version) return std::nullopt;
    return it->second;
  }
  std::deque<std::function<void()>> waiting;
};

}  // namespace ps::rooms::testing
