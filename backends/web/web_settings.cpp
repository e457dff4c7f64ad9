/*
 * Keeps the settings table as one text in the browser's storage, decoded once at construction and
 * encoded again by Save when something changed.
 */
#include "backends/web/web_settings.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "backends/files/file_settings.h"
#include "backends/web/web_bridge.h"
#include "base/log.h"

namespace ps {

WebSettings::WebSettings(WebSettingsParams params) : params_(std::move(params)) {
  const std::unique_ptr<char, decltype(&std::free)> stored(ps_web_storage_read(params_.key.c_str()), &std::free);
  if (!stored) return;
  SettingsValues values;
  std::string error;
  // Decoded into a separate table, so a failed decode leaves the defaults untouched.
  if (DecodeSettingsFile(stored.get(), values, error)) {
    ReplaceValues(std::move(values));
    return;
  }
  const std::string aside = params_.key + ".damaged";
  // The original is removed only once its copy is written; if that write fails, it stays under its
  // key.
  Log("Stored settings are unreadable (" + error + "); kept as " + aside + ", starting from defaults");
  // Moved, not copied: the next start begins from defaults without saying so again.
  if (ps_web_storage_write(aside.c_str(), stored.get())) ps_web_storage_remove(params_.key.c_str());
}

bool WebSettings::Save() {
  if (!dirty()) return true;
  const std::string text = EncodeSettingsFile(values());
  if (!ps_web_storage_write(params_.key.c_str(), text.c_str())) {
    Log("Settings could not be stored in the browser");
    return false;
  }
  // Reached only after a successful write, so a refused one leaves the table dirty for the next
  // Save.
  MarkClean();
  return true;
}

}  // namespace ps
