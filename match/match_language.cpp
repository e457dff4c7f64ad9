/*
 * Hands each key back as its own translation and keeps no language listeners, so the id it gives
 * out is 0.
 */
#include "match/match_language.h"

namespace ps {

std::string TranslateKey(std::string_view key) { return std::string(key); }

ListenerId ListenForLanguageChanges(std::function<void()> listener) {
  static_cast<void>(listener);
  return 0;
}

void StopListeningForLanguageChanges(ListenerId id) { static_cast<void>(id); }

void SetLabelText(TranstatedText* label, const std::string& text) {
  static_cast<void>(label);
  static_cast<void>(text);
}

}  // namespace ps
