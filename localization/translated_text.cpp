#include "localization/translated_text.h"

#include <utility>

#include "localization/language_manager.h"
#include "platform/ui.h"

namespace ps {

TranstatedText::~TranstatedText() { StopListening(); }

void TranstatedText::OnEnable() {
  // Registered at most once; it keeps listening while disabled so hidden panels stay current.
  if (listener_ != 0) return;
  listener_ = LanguageManager::onLanguageChanged.of(engine()).AddListener([this] {
    // Destroyed labels wait for removal at the end of the frame; they are never called again.
    if (!gameObject().isDestroyed()) LanguageManager_onLanguageChanged();
  });
}

void TranstatedText::Start() {
  Initialise();
  UpdateText();
}

void TranstatedText::OnDestroy() { StopListening(); }

void TranstatedText::StopListening() {
  if (listener_ == 0) return;
  LanguageManager::onLanguageChanged.of(engine()).RemoveListener(listener_);
  listener_ = 0;
}

void TranstatedText::UpdateText() {
  if (key.empty() || LanguageManager::Instance.of(engine()) == nullptr) return;
  SetText(LanguageManager::GetS(engine(), key));
}

void TranstatedText::SetText(std::string newText) {
  if (CAPS) newText = LanguageManager::ToUpperS(engine(), newText);
  if (text != nullptr) text->text = std::move(newText);
}

void TranstatedText::Initialise() { text = GetComponent<Text>(); }

void TranstatedText::LanguageManager_onLanguageChanged() { UpdateText(); }

}  // namespace ps
