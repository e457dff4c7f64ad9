// The player's standing on the room service: the statistics panel's online table (rating, rank and the best
// players, fetched when shown) and the end panel's line with the rating before and after a rated match.
#pragma once

#include <string>
#include <vector>

#include "base/event.h"
#include "net/room_service.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace ps {

// How a rating is shown: rounded to a whole number.
std::string RatingText(double rating);
// The end panel's line for a rating that went from `before` to `after`, e.g. "Rating 1500 -> 1516".
std::string RatingChangeText(const Engine& engine, double before, double after);

// Sits on the online page of the statistics panel; asks the room service for the leaderboard whenever the page is
// shown (and again once a connection comes up meanwhile) and fills the page's lines.
class UI_OnlineLeaderboard : public Component {
 public:
  struct Row {
    Text* rank = nullptr;
    Text* nick = nullptr;
    Text* rating = nullptr;
  };
  Text* standing = nullptr;                 // the player's own rating and rank
  Text* status = nullptr;                   // why there is no table (offline, loading, no ratings, nobody rated yet)
  std::vector<Row> rows;                    // the best players, as many as the page shows
  Color ownColor{1.0F, 0.84F, 0.2F, 1.0F};  // the player's own line

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class State { Offline, Loading, NoRatings, Shown };
  void Ask();
  void Show(State state);
  void Fill();

  RoomService* rooms_ = nullptr;
  State state_ = State::Offline;
  Leaderboard board_;
  ListenerId onBoard_ = 0, onError_ = 0, onLanguage_ = 0;
};

// Sits on the game screen; when a rated match's new rating arrives it writes the change into `line`, shown on the
// end panel until the panel closes.
class UI_RatingChange : public Component {
 public:
  Text* line = nullptr;
  GameObject* panel = nullptr;  // the end panel the line sits on

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RoomService* rooms_ = nullptr;
  ListenerId onRated_ = 0;
  std::string pending_;  // the change that arrived, shown with the next end panel
  bool panelShown_ = false;
};

}  // namespace ps
