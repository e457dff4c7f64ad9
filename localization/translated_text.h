// A translated label: fills the text label on its object with the translation of one key, again on every
// language change, optionally in upper case.
#pragma once

#include <string>

#include "base/event.h"
#include "platform/game_object.h"

namespace ps {

class Text;

class TranstatedText : public Component {
 public:
  // The string-table key shown; empty leaves the label's own text alone.
  std::string key;
  // Show the text in upper case (by the current language's rules).
  bool CAPS = false;
  // The label on the same object; bound when the component starts.
  Text* text = nullptr;

  TranstatedText() = default;
  ~TranstatedText() override;
  TranstatedText(const TranstatedText&) = delete;
  TranstatedText& operator=(const TranstatedText&) = delete;

  // Shows the translation of `key` when the key is set and a language manager is live.
  void UpdateText();
  // Shows `newText` as given (upper-cased with CAPS); dropped while the label is not bound yet.
  void SetText(std::string newText);
  // Binds `text` to the label on the same object.
  void Initialise();
  // The language-changed listener.
  void LanguageManager_onLanguageChanged();

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void StopListening();
  ListenerId listener_ = 0;  // 0 while not registered
};

}  // namespace ps
