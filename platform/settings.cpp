/*
 * Keeps integers and texts in one sorted map and tracks whether that map holds unsaved changes.
 * Sets and deletes raise the dirty flag only when they change something, so a backend can tell
 * from it whether a save is needed; loading through ReplaceValues lowers it again.
 */
#include "platform/settings.h"

#include <utility>

namespace ps {

int TableSettings::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null when the key holds a text, so a value of the other type reads as the default
  // instead of throwing.
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

void TableSettings::SetInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else if (const int* old = std::get_if<int>(&it->second); old != nullptr && *old == value) {
    return;
  } else {
    // Reached for a different integer and also for a text, so storing 5 over "5" counts as a
    // change.
    it->second = value;
  }
  dirty_ = true;
}

std::string TableSettings::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

void TableSettings::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else if (const std::string* old = std::get_if<std::string>(&it->second); old != nullptr && *old == value) {
    return;
  } else {
    it->second = std::string(value);
  }
  dirty_ = true;
}

bool TableSettings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void TableSettings::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void TableSettings::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

SettingsNotice TableSettings::TakeStartupNotice() { return std::exchange(notice_, SettingsNotice{}); }

void TableSettings::ReplaceValues(SettingsValues values) {
  values_ = std::move(values);
  // Freshly loaded values have nothing to save, even if the table they replace had.
  dirty_ = false;
}

}  // namespace ps
