/*
 * Builds the JSON answers for the leaderboard, a profile and one archived match from what the
 * player store returns. The store is only read and nothing is cached, so each call asks it afresh.
 * Ratings go out as the store gives them, with no idle growth added here.
 */
#include "roomserver/ranked_answers.h"

namespace ps::rooms {

namespace {

// A rank, or null for a player with no rated match.
Json RankJson(const std::optional<int>& rank) { return rank ? Json(*rank) : Json(nullptr); }

// Of each rating only the number goes out, not the deviation or volatility.
Json SideJson(const std::string& user, const std::string& nick, const Glicko2Rating& before,
              const Glicko2Rating& after) {
  return Json{{"user", user}, {"nick", nick}, {"before", before.rating}, {"after", after.rating}};
}

}  // namespace

Json LeaderboardAnswer(PlayerStore& store, const std::string& user) {
  Json top = Json::array();
  for (const RankedPlayer& p : store.Top(kLeaderboardSize))
    top.push_back(Json{{"rank", p.rank},
                       {"user", p.id},
                       {"nick", p.nick},
                       {"rating", p.rating.rating},
                       {"deviation", p.rating.deviation}});
  // Stays null when Find gives no player. The rank is asked for separately, so a user below the
  // listed top still gets one, and a user without a rated match gets a null rank beside its
  // rating.
  Json you = nullptr;
  if (const std::optional<StoredPlayer> self = store.Find(user))
    you = Json{
        {"rank", RankJson(store.RankOf(user))}, {"rating", self->rating.rating}, {"deviation", self->rating.deviation}};
  return Json{{"t", "leaderboard"}, {"top", std::move(top)}, {"you", std::move(you)}};
}

std::optional<Json> ProfileAnswer(PlayerStore& store, const std::string& user) {
  const std::optional<StoredPlayer> player = store.Find(user);
  if (!player) return std::nullopt;
  Json matches = Json::array();
  for (const RatedMatch& m : store.MatchesOf(user, kProfileMatches)) {
    // The store lists only matches the user played, so not being the winner means having lost. If
    // A lost to B, A's entry has `won` false, B as the opponent and the loser's ratings.
    const bool won = m.winner == user;
    matches.push_back(Json{{"match", m.id},
                           {"at", m.atMs},
                           {"rated", m.rated},
                           {"won", won},
                           {"reason", m.reason},
                           {"opponent", won ? m.loser : m.winner},
                           {"opponent_nick", won ? m.loserNick : m.winnerNick},
                           {"before", (won ? m.winnerBefore : m.loserBefore).rating},
                           {"after", (won ? m.winnerAfter : m.loserAfter).rating}});
  }
  return Json{{"t", "profile"},
              {"user", player->id},
              {"nick", player->nick},
              {"rating", player->rating.rating},
              {"deviation", player->rating.deviation},
              {"rank", RankJson(store.RankOf(user))},
              {"matches", std::move(matches)}};
}

std::optional<Json> MatchAnswer(PlayerStore& store, const std::string& id) {
  const std::optional<RatedMatch> m = store.FindMatch(id);
  if (!m) return std::nullopt;
  // With exceptions off, text that is not valid JSON comes back as a discarded value; an empty
  // object then takes its place, and the rest of the answer still goes out.
  Json record = Json::parse(m->record, nullptr, false);
  if (record.is_discarded()) record = Json::object();
  return Json{{"t", "match"},
              {"match", m->id},
              {"at", m->atMs},
              {"rated", m->rated},
              {"reason", m->reason},
              {"winner", SideJson(m->winner, m->winnerNick, m->winnerBefore, m->winnerAfter)},
              {"loser", SideJson(m->loser, m->loserNick, m->loserBefore, m->loserAfter)},
              {"record", std::move(record)}};
}

}  // namespace ps::rooms
