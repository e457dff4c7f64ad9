// Stored settings held in memory, for tests: Save takes a snapshot that a "restarted" store starts from.
#pragma once

#include "platform/settings.h"

namespace ps {

class MemorySettings final : public TableSettings {
 public:
  // Starts empty, as on a first launch.
  MemorySettings() = default;
  // Starts from `values`, as a restart that finds them on disk.
  explicit MemorySettings(SettingsValues values);

  // Takes the current values as the persisted snapshot; never fails.
  bool Save() override;

  // What a restart after a crash would find: the values of the last Save (or of creation).
  const SettingsValues& savedValues() const { return saved_; }
  // How many times Save was called; lets tests check that a flush happened (or did not).
  int saveCount() const { return saveCount_; }
  // Drops unsaved changes, as a crash and restart would.
  void RevertToSaved();
  // Makes the next TakeStartupNotice answer `notice`, as a store that found a bad file would.
  using TableSettings::RecordStartupNotice;

 private:
  SettingsValues saved_;
  int saveCount_ = 0;
};

}  // namespace ps
