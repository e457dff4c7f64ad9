/*
 * Turns the match of the PlayManager on the same object into a stored record. LateUpdate keeps the
 * clock in step and writes the match once it is decided; OnDestroy writes one that was left with
 * steps on the board. In between, KeepUnfinished puts aside a provisional record whenever the game
 * may end. The flag done_ stops a second write until the match is live again.
 */
#include "match/match_archiver.h"

#include <cmath>

#include "countries/country_info.h"
#include "match/play_manager.h"
#include "platform/engine.h"

namespace ps {

namespace {

const char* KindName(GameType type) {
  switch (type) {
    case GameType::SinglePlayer: return "computer";
    case GameType::Hotseat: return "two players";
    case GameType::Championship: return "cup";
    case GameType::Online: return "online";
  }
  return "computer";
}

std::string CountryName(const CountryInfo* country) { return country != nullptr ? country->name : std::string(); }

}  // namespace

std::int64_t MatchArchiver::NowMillis() const {
  // Seconds are rounded to the nearest millisecond, so 12.3456 becomes 12346.
  return static_cast<std::int64_t>(std::llround(engine().time().unscaledTime * 1000.0));
}

MatchArchive* MatchArchiver::archive() const { return engine().services().Find<MatchArchive>(); }

void MatchArchiver::Start() {
  clock_.Restart(NowMillis());
  mayEndListener_ = onGameMayEnd.of(engine()).AddListener([this] { KeepUnfinished(); });
}

void MatchArchiver::KeepUnfinished() {
  const PlayManager* pm = GetComponent<PlayManager>();
  MatchArchive* kept = archive();
  if (pm == nullptr || kept == nullptr || done_) return;
  if (pm->match.steps().empty()) {
    // Dropped only when this component kept it, so an unfinished match stored by something else is
    // not deleted.
    if (keptUnfinished_) kept->DropUnfinished();
    keptUnfinished_ = false;
    return;
  }
  // The clock is synced first because Record reads it; a stale clock would miss the latest steps.
  clock_.Sync(pm->match, NowMillis());
  kept->KeepUnfinished(Record(*pm));
  keptUnfinished_ = true;
}

void MatchArchiver::LateUpdate() {
  const PlayManager* pm = GetComponent<PlayManager>();
  if (pm == nullptr) return;
  const Match& match = pm->match;
  // A stored match that is live again (a new match on the same screen) starts a new record.
  if (done_ && match.state() != MatchState::Decided) {
    done_ = false;
    outsideEnd = MatchEnd::Left;
    clock_.Restart(NowMillis());
  }
  if (done_) return;
  clock_.Sync(match, NowMillis());
  if (match.state() == MatchState::Decided) Write(*pm);
}

void MatchArchiver::OnDestroy() {
  if (mayEndListener_ != 0) onGameMayEnd.of(engine()).RemoveListener(mayEndListener_);
  const PlayManager* pm = GetComponent<PlayManager>();
  if (pm == nullptr || done_) return;
  // Nothing to store; a match kept before its steps were taken back is dropped.
  if (pm->match.steps().empty()) return KeepUnfinished();
  clock_.Sync(pm->match, NowMillis());
  Write(*pm);
}

// Builds the record without storing it, for both the provisional and the final copy. The level is
// 0 when no computer plays, and nicknames are filled in for online matches alone.
ArchivedMatch MatchArchiver::Record(const PlayManager& pm) {
  MatchRecordInfo info;
  info.kind = KindName(pm.gameType);
  // Against the computer the player has seat 1.
  const bool computer = pm.gameType == GameType::SinglePlayer || pm.gameType == GameType::Championship;
  info.level = computer ? static_cast<int>(pm.gameDifficulty) : 0;
  info.player1 = computer ? "you" : "player 1";
  info.player2 = computer ? "computer" : "player 2";
  info.country1 = CountryName(pm.countryPlayer1);
  info.country2 = CountryName(pm.countryPlayer2);
  if (pm.gameType == GameType::Online) {
    info.nickname1 = pm.SideName(1);
    info.nickname2 = pm.SideName(2);
  }
  info.outside = outsideEnd;
  return RecordOf(pm.match, info, clock_);
}

void MatchArchiver::Write(const PlayManager& pm) {
  // The flags are set before the archive is looked up, so without one the match still counts as
  // done and is not tried again each frame. last_ is filled either way, while written_ counts just
  // the records handed to the archive.
  done_ = true;
  keptUnfinished_ = false;
  last_ = Record(pm);
  MatchArchive* store = archive();
  if (store == nullptr) return;
  store->Add(last_);
  ++written_;
}

}  // namespace ps
