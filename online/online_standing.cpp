/*
 * Shows leaderboard standings and rating changes by turning room service events into text on UI
 * components. In the leaderboard, requests, replies, errors, language changes and lost connections
 * all end in Show, which stores the state, sets the status text and has Fill rewrite the lines
 * from the stored board. The rating line instead holds its text until the panel is seen to open,
 * by comparing the panel's visibility between updates. Both components look up the service at
 * start and look it up again before removing their listeners.
 */
#include "online/online_standing.h"

#include <cmath>

#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "online/tarvix_connect.h"
#include "platform/engine.h"

namespace ps {

// Halves round away from zero, so 1515.5 gives "1516".
std::string RatingText(double rating) { return std::to_string(std::lround(rating)); }

std::string RatingChangeText(const Engine& engine, double before, double after) {
  return LanguageManager::GetS(engine, keys::kStatsRating) + " " + RatingText(before) + " -> " + RatingText(after);
}

void UI_OnlineLeaderboard::OnEnable() {
  rooms_ = FindRoomService(engine());
  if (rooms_ != nullptr) {
    onBoard_ = rooms_->onLeaderboard.AddListener([this](const Leaderboard& board) {
      // Stored before Show, because Show and Fill read the board from the member.
      board_ = board;
      Show(State::Shown);
    });
    onError_ = rooms_->onError.AddListener([this](const ServiceError& error) {
      if (error.code == "no_ranked_play") Show(State::NoRatings);
    });
  }
  // Showing the current state again rebuilds its texts in the new language without another
  // request.
  onLanguage_ = LanguageManager::onLanguageChanged.of(engine()).AddListener([this] { Show(state_); });
  Ask();
}

void UI_OnlineLeaderboard::OnDisable() {
  // The stored pointer is used only if the engine still returns the same service; otherwise it is
  // dropped untouched.
  if (rooms_ != nullptr && rooms_ == FindRoomService(engine())) {
    rooms_->onLeaderboard.RemoveListener(onBoard_);
    rooms_->onError.RemoveListener(onError_);
  }
  rooms_ = nullptr;
  LanguageManager::onLanguageChanged.of(engine()).RemoveListener(onLanguage_);
}

void UI_OnlineLeaderboard::Ask() {
  const bool asked = rooms_ != nullptr && rooms_->IsConnected() && rooms_->RequestLeaderboard();
  Show(asked ? State::Loading : State::Offline);
}

void UI_OnlineLeaderboard::Update() {
  const bool connected = rooms_ != nullptr && rooms_->IsConnected();
  // A connection made while the page is open brings the table; one lost says so.
  if (state_ == State::Offline && connected) Ask();
  // Only a pending request falls back to Offline; a table already shown stays up when the
  // connection drops.
  if (state_ == State::Loading && !connected) Show(State::Offline);
}

void UI_OnlineLeaderboard::Show(State state) {
  state_ = state;
  std::string_view why;
  switch (state) {
    case State::Offline: why = keys::kStatsOnlineOffline; break;
    case State::Loading: why = keys::kStatsOnlineLoading; break;
    case State::NoRatings: why = keys::kStatsOnlineNone; break;
    case State::Shown: why = board_.top.empty() ? keys::kStatsOnlineEmpty : std::string_view(); break;
  }
  if (status != nullptr) status->text = why.empty() ? std::string() : LanguageManager::GetS(engine(), why);
  Fill();
}

void UI_OnlineLeaderboard::Fill() {
  const bool shown = state_ == State::Shown;
  const Engine& game = engine();
  if (standing != nullptr) {
    standing->text.clear();
    if (shown && board_.known) {
      standing->text =
          LanguageManager::GetS(game, keys::kStatsRating) + " " + RatingText(board_.rating) + "   " +
          (board_.rank > 0 ? LanguageManager::GetS(game, keys::kStatsRank) + " " + std::to_string(board_.rank)
                           : LanguageManager::GetS(game, keys::kStatsUnranked));
    }
  }
  // With no service or an empty user id, no row gets the own-line colour.
  const std::string self = rooms_ != nullptr ? rooms_->UserId() : std::string();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows past the end of the board are blanked, so with ten rows and three players the last
    // seven lose any older text.
    const LeaderboardLine* line = shown && i < board_.top.size() ? &board_.top[i] : nullptr;
    const Color color = line != nullptr && !self.empty() && line->userId == self ? ownColor : Color::White();
    const auto set = [&](Text* text, std::string value) {
      if (text == nullptr) return;
      text->text = std::move(value);
      text->color = color;
    };
    set(rows[i].rank, line != nullptr ? std::to_string(line->rank) + "." : std::string());
    set(rows[i].nick, line != nullptr ? line->nickName : std::string());
    set(rows[i].rating, line != nullptr ? RatingText(line->rating) : std::string());
  }
}

void UI_RatingChange::Awake() {
  rooms_ = FindRoomService(engine());
  if (rooms_ == nullptr) return;
  onRated_ = rooms_->onRated.AddListener([this](double before, double after) {
    pending_ = RatingChangeText(engine(), before, after);
    // With the panel already open, Update sees no opening to react to, so the text is written
    // here.
    if (line != nullptr && panelShown_) line->text = pending_;
  });
}

void UI_RatingChange::Update() {
  const bool shown = panel != nullptr && panel->activeInHierarchy();
  if (shown && !panelShown_ && line != nullptr) line->text = pending_;
  // The next match starts without the last one's change.
  if (!shown && panelShown_) {
    // Runs only as the panel closes, so a change that arrives while it is closed survives until
    // the next opening.
    pending_.clear();
    if (line != nullptr) line->text.clear();
  }
  panelShown_ = shown;
}

void UI_RatingChange::OnDestroy() {
  if (rooms_ != nullptr && rooms_ == FindRoomService(engine())) rooms_->onRated.RemoveListener(onRated_);
  rooms_ = nullptr;
}

}  // namespace ps
