/*
 * Turns matches kept by the room server into local archive records and adds those the archive
 * lacks. A round begins with Start, which listens to the room service and asks for the profile;
 * OnProfile then asks for listed matches whose ids are not kept, and OnMatch converts each awaited
 * answer, compares it with the archive and adds it. The set of asked ids links the two handlers,
 * so an answer counts only while its id is in it. Stop ends the round but leaves a result for
 * TakeAdded in place.
 */
#include "online/server_archive.h"

#include <cstdlib>

#include "base/log.h"
#include "match/match_record.h"

namespace ps {

std::optional<ArchivedMatch> ArchivedMatchFromServer(const ServerMatch& match) {
  const auto notation = match.record.find("notation");
  if (notation == match.record.end() || !notation->is_string()) return std::nullopt;
  Match played;
  const NotationReading reading = ReadNotation(notation->get<std::string>(), played);
  // Winner 0 is refused even when the notation reads well, because the nicknames below are placed
  // by the winner's seat: with winner 2, seat 1 gets the loser's name.
  if (!reading.ok || reading.winner == 0) {
    Log("Server match " + match.id + " has an unreadable notation: " + reading.error);
    return std::nullopt;
  }
  MatchRecordInfo info;
  info.kind = "online";
  info.player1 = "player 1";
  info.player2 = "player 2";
  // The notation names the winner's seat; the server names the players by winner and loser.
  info.nickname1 = reading.winner == 1 ? match.winner.nickName : match.loser.nickName;
  info.nickname2 = reading.winner == 1 ? match.loser.nickName : match.winner.nickName;
  info.outside = reading.end;
  ArchivedMatch record = RecordOf(played, info, StepClock{});
  record.notation = notation->get<std::string>();
  record.finishedAt = ArchiveTimeAt(match.atMs);
  record.serverId = match.id;
  const auto steps = match.record.find("steps");
  if (steps != match.record.end() && steps->is_array()) {
    // The replayed steps set the length: with 40 steps and 38 server entries, the last two keep
    // the time RecordOf gave them, as does a step whose entry has no whole, non-negative ms.
    for (std::size_t i = 0; i < record.steps.size() && i < steps->size(); ++i) {
      const auto ms = (*steps)[i].is_object() ? (*steps)[i].find("ms") : (*steps)[i].end();
      if (ms != (*steps)[i].end() && ms->is_number_integer() && ms->get<std::int64_t>() >= 0) {
        record.steps[i].millis = ms->get<std::int64_t>();
      }
    }
  }
  return record;
}

bool HoldsServerMatch(const std::vector<ArchivedMatch>& kept, const ArchivedMatch& match, std::int64_t atMs) {
  for (const ArchivedMatch& k : kept) {
    // A kept id settles the question alone, so the same notation played again under another id
    // counts as a different match.
    if (!k.serverId.empty()) {
      if (k.serverId == match.serverId) return true;
      continue;
    }
    if (k.kind != "online" || k.notation != match.notation) continue;
    const std::optional<std::int64_t> at = ArchiveTimeMillis(k.finishedAt);
    if (at && std::llabs(*at - atMs) <= kSameMatchWindowMs) return true;
  }
  return false;
}

bool ServerArchiveSync::Start(RoomService* rooms, MatchArchive* archive) {
  Stop();
  if (rooms == nullptr || archive == nullptr || !rooms->IsConnected()) return false;
  onProfile_ = rooms->onProfile.AddListener([this](const PlayerProfile& profile) { OnProfile(profile); });
  onMatch_ = rooms->onArchivedMatch.AddListener([this](const ServerMatch& match) { OnMatch(match); });
  rooms_ = rooms;
  archive_ = archive;
  // Listeners and both pointers are set before asking, since OnProfile uses them; a failed request
  // is undone by Stop, which leaves running() false.
  if (!rooms->RequestProfile()) {
    Stop();
    return false;
  }
  return true;
}

void ServerArchiveSync::Stop() {
  if (rooms_ != nullptr) {
    rooms_->onProfile.RemoveListener(onProfile_);
    rooms_->onArchivedMatch.RemoveListener(onMatch_);
  }
  rooms_ = nullptr;
  archive_ = nullptr;
  asked_.clear();
}

bool ServerArchiveSync::TakeAdded() {
  const bool added = added_;
  added_ = false;
  return added;
}

void ServerArchiveSync::OnProfile(const PlayerProfile& profile) {
  const std::vector<ArchivedMatch> kept = archive_->Recent(archive_->Count());
  for (const ProfileMatch& m : profile.matches) {
    bool held = false;
    for (const ArchivedMatch& k : kept) held = held || k.serverId == m.id;
    // Only ids are compared here; a match kept without one is asked for and then compared by
    // notation and time in OnMatch.
    if (held || asked_.count(m.id) != 0) continue;
    if (rooms_->RequestArchivedMatch(m.id)) asked_.insert(m.id);
  }
}

void ServerArchiveSync::OnMatch(const ServerMatch& match) {
  // Only the answers this round asked for; another part of the game may ask for matches too.
  if (asked_.erase(match.id) == 0) return;
  const std::optional<ArchivedMatch> record = ArchivedMatchFromServer(match);
  if (!record) return;
  if (HoldsServerMatch(archive_->Recent(archive_->Count()), *record, match.atMs)) return;
  if (archive_->Add(*record)) added_ = true;
}

}  // namespace ps
