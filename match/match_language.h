// The match screen's link to the language manager: translations, the change notification and the winner line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/event.h"

namespace ps {

class TranstatedText;

// The translation of `key`; the key itself without a live language manager.
std::string TranslateKey(std::string_view key);
// Registers `listener` for language changes; 0 when there is nothing to listen to.
ListenerId ListenForLanguageChanges(std::function<void()> listener);
// Removes a registration made by ListenForLanguageChanges; 0 is ignored.
void StopListeningForLanguageChanges(ListenerId id);
// Shows `text` as it stands (no lookup) on `label`; nothing for null.
void SetLabelText(TranstatedText* label, const std::string& text);

}  // namespace ps
