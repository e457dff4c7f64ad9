// Writes every match of the game screen to the engine's match archive: when it is decided, and when the screen
// goes (the game quits or the player leaves) in the middle of one; and keeps the match being played when the
// backend says the game may end without another word (onGameMayEnd: a browser's page hidden or closed).
#pragma once

#include "match/match_record.h"
#include "platform/game_object.h"
#include "services/match_archive.h"

namespace ps {

class PlayManager;

// A component beside the screen's PlayManager; it watches the match, so the controller needs no call of its own.
class MatchArchiver final : public Component {
 public:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // How the next decision that no step made came about (a clock running out or a player leaving).
  MatchEnd outsideEnd = MatchEnd::Left;
  // How many records were handed to the archive; for tests.
  int written() const { return written_; }
  // The newest record made on this screen (with no id); empty before the first.
  const ArchivedMatch& lastRecord() const { return last_; }

 private:
  // Stores the current match, decided or left in the middle, once.
  void Write(const PlayManager& pm);
  // The record of the current match as it stands.
  ArchivedMatch Record(const PlayManager& pm);
  // Hands the match being played to the archive's keeping (or drops the one kept when it has no steps now).
  void KeepUnfinished();
  std::int64_t NowMillis() const;
  MatchArchive* archive() const;

  StepClock clock_;
  bool done_ = false;  // the current match is stored (or there is nothing to store)
  int written_ = 0;
  ArchivedMatch last_;
  ListenerId mayEndListener_ = 0;
  bool keptUnfinished_ = false;  // the archive keeps this match unfinished
};

}  // namespace ps
