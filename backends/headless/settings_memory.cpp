/*
 * Keeps a snapshot beside the live values: Save overwrites it, and RevertToSaved puts it back over
 * them.
 */
#include "backends/headless/settings_memory.h"

namespace ps {

MemorySettings::MemorySettings(SettingsValues values) : TableSettings(values), saved_(std::move(values)) {}

bool MemorySettings::Save() {
  saved_ = values();
  MarkClean();
  ++saveCount_;
  return true;
}

void MemorySettings::RevertToSaved() { ReplaceValues(saved_); }

}  // namespace ps
