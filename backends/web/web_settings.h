// Stored settings in the browser's local storage: the whole table written in one piece under one key.
#pragma once

#include <string>

#include "platform/settings.h"

namespace ps {

struct WebSettingsParams {
  std::string key = "paper-soccer-settings";  // the local-storage key of the table
};

class WebSettings final : public TableSettings {
 public:
  // Reads the stored table; a missing one is a first start, an unreadable one is moved to "<key>.damaged"
  // (with a log line) and the game starts from defaults.
  explicit WebSettings(WebSettingsParams params = {});

  // Writes the whole table under the key when it changed since the last Save, in one storage write, so a
  // closed tab keeps the old or the new table. False (with a log line) when the storage refuses it; the
  // values stay and the next Save tries again.
  bool Save() override;

  const std::string& key() const { return params_.key; }

 private:
  WebSettingsParams params_;
};

}  // namespace ps
