// The player's win and loss counters, stored as one compact JSON record under "PlayerStats".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"

namespace ps {

// Stored-settings key of the statistics record.
inline constexpr std::string_view kPlayerStatsKey = "PlayerStats";
// Stored-settings key that keeps a copy of a record that did not read whole, so no count is lost unseen.
inline constexpr std::string_view kPlayerStatsCopyKey = "PlayerStatsUnreadable";

// The stored record; its JSON member names are these field names, written in this order.
struct PlayerStatsSaved {
  std::int32_t sp_easy_wins = 0;
  std::int32_t sp_easy_loss = 0;
  std::int32_t sp_medium_wins = 0;
  std::int32_t sp_medium_loss = 0;
  std::int32_t sp_hard_wins = 0;
  std::int32_t sp_hard_loss = 0;
  std::int32_t sp_total_wins = 0;
  std::int32_t sp_total_loss = 0;
  std::int32_t mp_wins = 0;
  std::int32_t mp_loss = 0;
  std::int32_t ch_wins = 0;
  std::int32_t ch_loss = 0;
  std::int32_t total_wins = 0;
  std::int32_t total_loss = 0;
  // The expert level's own pair, after the others so older readers, which skip unknown members, still read it.
  std::int32_t sp_expert_wins = 0;
  std::int32_t sp_expert_loss = 0;

  friend bool operator==(const PlayerStatsSaved&, const PlayerStatsSaved&) = default;
};

// The record's compact JSON form, every member present, in field order.
std::string PlayerStatsToJson(const PlayerStatsSaved& record);
// Reads the JSON form into `record`: absent members read as 0, unknown members are ignored, and a member that
// is not a 32-bit integer reads as 0 with its name added to `dropped`. False (with `error` telling why,
// `record` untouched) when the text is not a JSON object.
bool PlayerStatsFromJson(std::string_view text, PlayerStatsSaved& record, std::string& error,
                         std::vector<std::string>& dropped);

// A component that lives on the game settings' object; loads when it starts, saves on request.
class StatsManager : public Component {
 public:
  std::int32_t sp_easy_wins = 0;
  std::int32_t sp_easy_loss = 0;
  std::int32_t sp_medium_wins = 0;
  std::int32_t sp_medium_loss = 0;
  std::int32_t sp_hard_wins = 0;
  std::int32_t sp_hard_loss = 0;
  std::int32_t sp_total_wins = 0;
  std::int32_t sp_total_loss = 0;
  std::int32_t mp_wins = 0;
  std::int32_t mp_loss = 0;
  std::int32_t ch_final_wins = 0;
  std::int32_t ch_final_loss = 0;
  std::int32_t total_wins = 0;
  std::int32_t total_loss = 0;
  std::int32_t sp_expert_wins = 0;
  std::int32_t sp_expert_loss = 0;

  // Copies the stored record into the counters; nothing changes when it is missing or empty. A member that is
  // not a 32-bit integer is dropped (its counter stays 0) with a log line naming it; a value that is not a
  // JSON object leaves the counters as they are with a log line. Either way the stored text is first copied
  // under "PlayerStatsUnreadable", and the next Save replaces the record.
  void Load();
  // Writes the counters as the record under "PlayerStats" and flushes the stored settings at once.
  void Save();

  // The counters as the stored record (ch_final_* become ch_*).
  PlayerStatsSaved ToSaved() const;
  // Sets the counters from the stored record.
  void FromSaved(const PlayerStatsSaved& record);

 protected:
  void Start() override;
};

}  // namespace ps
