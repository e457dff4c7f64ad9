#include "localization/language_dropdown.h"

#include <string>
#include <vector>

#include "base/log.h"
#include "localization/language_manager.h"
#include "platform/ui.h"

namespace ps {

void UILanguageDropdown::Awake() {
  myDropdown = GetComponent<Dropdown>();
  if (myDropdown == nullptr) {
    Log("UILanguageDropdown on " + gameObject().name() + ": no drop-down list on the object");
    return;
  }
  myDropdown->ClearOptions();
}

void UILanguageDropdown::Start() {
  const LanguageManager* manager = LanguageManager::Instance.of(engine());
  if (myDropdown == nullptr || manager == nullptr) return;
  std::vector<std::string> names;
  names.reserve(manager->supportedLangs.size());
  for (const SupportedLanguage& language : manager->supportedLangs) names.push_back(language.translation);
  myDropdown->AddOptions(names);
  // Through "no entry" first, so the caption is redrawn even when the entry was already selected; our own
  // listener is not registered yet, so this switches no language.
  myDropdown->SetValue(-1);
  myDropdown->SetValue(manager->currentLangIndex());
  changeDropdownAction = [this](std::int32_t index) { dropdownValueChanged(index); };
  listener_ = myDropdown->onValueChanged.AddListener(changeDropdownAction);
}

void UILanguageDropdown::OnDestroy() {
  if (listener_ != 0 && myDropdown != nullptr) myDropdown->onValueChanged.RemoveListener(listener_);
  listener_ = 0;
}

void UILanguageDropdown::dropdownValueChanged(std::int32_t newvalue) {
  LanguageManager::SetLanguage(engine(), newvalue);
}

}  // namespace ps
