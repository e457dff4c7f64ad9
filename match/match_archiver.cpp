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
  return static_cast<std::int64_t>(std::llround(engine().time().unscaledTime * 1000.0));
}

void MatchArchiver::Start() { clock_.Restart(NowMillis()); }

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
  const PlayManager* pm = GetComponent<PlayManager>();
  if (pm == nullptr || done_ || pm->match.steps().empty()) return;
  clock_.Sync(pm->match, NowMillis());
  Write(*pm);
}

void MatchArchiver::Write(const PlayManager& pm) {
  done_ = true;
  MatchRecordInfo info;
  info.kind = KindName(pm.gameType);
  // Against the computer the player has seat 1.
  const bool computer = pm.gameType == GameType::SinglePlayer || pm.gameType == GameType::Championship;
  info.level = computer ? static_cast<int>(pm.gameDifficulty) : 0;
  info.player1 = computer ? "you" : "player 1";
  info.player2 = computer ? "computer" : "player 2";
  info.country1 = CountryName(pm.countryPlayer1);
  info.country2 = CountryName(pm.countryPlayer2);
  info.outside = outsideEnd;
  last_ = RecordOf(pm.match, info, clock_);
  MatchArchive* archive = engine().services().Find<MatchArchive>();
  if (archive == nullptr) return;
  archive->Add(last_);
  ++written_;
}

}  // namespace ps
