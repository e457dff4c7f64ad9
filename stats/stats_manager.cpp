/*
 * Moves the win and loss counters between the component, a plain record and JSON text in the
 * stored settings. Loading runs from the text through PlayerStatsFromJson to FromSaved, and saving
 * runs from ToSaved through PlayerStatsToJson to a flush. The four conversions all loop over
 * kCounters, so a counter without a row there is neither written nor read. Stored text that does
 * not read whole is copied to a second key before a later Save can replace it.
 */
#include "stats/stats_manager.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/log.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace ps {
namespace {

// One counter: its JSON member, its field in the record and its field in the component.
struct Counter {
  // The two member pointers let one loop reach the same counter in both types, even where the
  // names differ, as with ch_wins and ch_final_wins.
  const char* member;
  std::int32_t PlayerStatsSaved::*saved;
  std::int32_t StatsManager::*live;
};

// In the record's field order, which is also the JSON member order.
constexpr std::array<Counter, 16> kCounters = {{
    {"sp_easy_wins", &PlayerStatsSaved::sp_easy_wins, &StatsManager::sp_easy_wins},
    {"sp_easy_loss", &PlayerStatsSaved::sp_easy_loss, &StatsManager::sp_easy_loss},
    {"sp_medium_wins", &PlayerStatsSaved::sp_medium_wins, &StatsManager::sp_medium_wins},
    {"sp_medium_loss", &PlayerStatsSaved::sp_medium_loss, &StatsManager::sp_medium_loss},
    {"sp_hard_wins", &PlayerStatsSaved::sp_hard_wins, &StatsManager::sp_hard_wins},
    {"sp_hard_loss", &PlayerStatsSaved::sp_hard_loss, &StatsManager::sp_hard_loss},
    {"sp_total_wins", &PlayerStatsSaved::sp_total_wins, &StatsManager::sp_total_wins},
    {"sp_total_loss", &PlayerStatsSaved::sp_total_loss, &StatsManager::sp_total_loss},
    {"mp_wins", &PlayerStatsSaved::mp_wins, &StatsManager::mp_wins},
    {"mp_loss", &PlayerStatsSaved::mp_loss, &StatsManager::mp_loss},
    {"ch_wins", &PlayerStatsSaved::ch_wins, &StatsManager::ch_final_wins},
    {"ch_loss", &PlayerStatsSaved::ch_loss, &StatsManager::ch_final_loss},
    {"total_wins", &PlayerStatsSaved::total_wins, &StatsManager::total_wins},
    {"total_loss", &PlayerStatsSaved::total_loss, &StatsManager::total_loss},
    {"sp_expert_wins", &PlayerStatsSaved::sp_expert_wins, &StatsManager::sp_expert_wins},
    {"sp_expert_loss", &PlayerStatsSaved::sp_expert_loss, &StatsManager::sp_expert_loss},
}};

// The member's value when it is an integer that fits 32 bits.
bool ReadInt32(const nlohmann::json& value, std::int32_t& out) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Tested first because is_number_integer is also true for unsigned values. Read as a signed
  // 64-bit number, 18446744073709551615 would turn into -1 and pass the range check; here it is
  // refused, as is 2147483648.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(kMax)) return false;
    out = static_cast<std::int32_t>(number);
    return true;
  }
  // Floating-point values are refused even when whole, so 3.0 does not count as 3. On refusal
  // `out` keeps its old value.
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  if (number < kMin || number > kMax) return false;
  out = static_cast<std::int32_t>(number);
  return true;
}

}  // namespace

std::string PlayerStatsToJson(const PlayerStatsSaved& record) {
  // ordered_json keeps insertion order; the default json type would sort the members by name.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const Counter& counter : kCounters) object[counter.member] = record.*counter.saved;
  return object.dump();
}

bool PlayerStatsFromJson(std::string_view text, PlayerStatsSaved& record, std::string& error,
                         std::vector<std::string>& dropped) {
  // The final false turns parse exceptions off, so bad text comes back as a discarded value.
  const nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    error = "not JSON";
    return false;
  }
  if (!parsed.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // A fresh record starts at 0 throughout, which is what absent and refused members keep.
  PlayerStatsSaved read;
  for (const Counter& counter : kCounters) {
    const auto member = parsed.find(counter.member);
    if (member == parsed.end()) continue;
    // Names are appended and the list is not cleared, so the caller should pass an empty one.
    if (!ReadInt32(*member, read.*counter.saved)) dropped.emplace_back(counter.member);
  }
  record = read;
  return true;
}

// Save should not be called before this has run, as it would write the counters' initial zeros
// over the stored record.
void StatsManager::Start() { Load(); }

void StatsManager::Load() {
  const std::string stored = engine().settings().GetString(kPlayerStatsKey);
  if (stored.empty()) return;
  PlayerStatsSaved record;
  std::string error;
  std::vector<std::string> dropped;
  const bool read = PlayerStatsFromJson(stored, record, error, dropped);
  // Keeps the raw text, including members this code does not know. A later clean load leaves the
  // copy in place; another damaged record overwrites it.
  if (!read || !dropped.empty()) engine().settings().SetString(kPlayerStatsCopyKey, stored);
  const std::string copied = std::string("; a copy is kept under \"") + std::string(kPlayerStatsCopyKey) + "\"";
  if (!read) {
    Log("PlayerStats is unreadable (" + error + ")" + copied + "; the counters stay as they are");
    return;
  }
  for (const std::string& member : dropped) {
    Log("PlayerStats member " + member + " is not a 32-bit integer; it reads as 0" + copied);
  }
  // A partly damaged record is still used: {"mp_wins":7,"mp_loss":"x"} sets mp_wins to 7 and the
  // other counters to 0, with one log line for mp_loss.
  FromSaved(record);
}

void StatsManager::Save() {
  StoredSettings& settings = engine().settings();
  settings.SetString(kPlayerStatsKey, PlayerStatsToJson(ToSaved()));
  settings.Save();
}

PlayerStatsSaved StatsManager::ToSaved() const {
  PlayerStatsSaved record;
  for (const Counter& counter : kCounters) record.*counter.saved = this->*counter.live;
  return record;
}

void StatsManager::FromSaved(const PlayerStatsSaved& record) {
  for (const Counter& counter : kCounters) this->*counter.live = record.*counter.saved;
}

}  // namespace ps
