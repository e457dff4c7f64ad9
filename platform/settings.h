// Stored settings: the player's choices and progress as integers and texts under string keys, kept across restarts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace ps {

// A problem with the stored settings found at start-up, which the player is told about once.
struct SettingsNotice {
  enum class Kind {
    None,        // nothing to tell
    MovedAside,  // the stored file was damaged; `file` is the copy kept, the game started from defaults
    LeftAlone,   // the stored file could not be read; it stays as `file` and nothing is saved over it
  };
  Kind kind = Kind::None;
  std::string file;
};

// What the game reads and writes; a backend decides where the values persist.
class StoredSettings {
 public:
  virtual ~StoredSettings() = default;

  // The integer under `key`; `defaultValue` when the key is missing or holds a text.
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  // Stores an integer under `key` (replacing a text there); persists at the next Save.
  virtual void SetInt(std::string_view key, int value) = 0;
  // The text under `key`; `defaultValue` when the key is missing or holds an integer.
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  // Stores a text (any UTF-8, newlines included) under `key`; persists at the next Save.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  // Whether `key` holds a value of either type.
  virtual bool HasKey(std::string_view key) const = 0;
  // Removes `key` if present; persists at the next Save.
  virtual void DeleteKey(std::string_view key) = 0;
  // Removes every key; persists at the next Save.
  virtual void DeleteAll() = 0;
  // Flushes every change to persistent storage; false (and a log line) when it could not.
  virtual bool Save() = 0;
  // The start-up problem to tell the player about; Kind::None on every later call.
  virtual SettingsNotice TakeStartupNotice() = 0;
};

// One stored value: an integer or a text.
using SettingsValue = std::variant<int, std::string>;
// Every stored value by key, sorted by key (byte order).
using SettingsValues = std::map<std::string, SettingsValue, std::less<>>;

// The shared in-memory table behind every backend: Set*/Delete* mark it dirty, Save is the backend's.
class TableSettings : public StoredSettings {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  SettingsNotice TakeStartupNotice() override;

  // The current values, saved or not; valid until the next change.
  const SettingsValues& values() const { return values_; }
  // Whether something changed since the last successful Save (or since loading).
  bool dirty() const { return dirty_; }

 protected:
  TableSettings() = default;
  explicit TableSettings(SettingsValues values) : values_(std::move(values)) {}
  // Replaces every value without marking the table dirty (used when loading).
  void ReplaceValues(SettingsValues values);
  void MarkClean() { dirty_ = false; }
  // Keeps `notice` for the next TakeStartupNotice.
  void RecordStartupNotice(SettingsNotice notice) { notice_ = std::move(notice); }

 private:
  SettingsValues values_;
  bool dirty_ = false;
  SettingsNotice notice_;
};

}  // namespace ps
