// The language picker: fills the drop-down list on its object with every supported language in its own
// name and switches the language when the player picks one.
#pragma once

#include <cstdint>
#include <functional>

#include "base/event.h"
#include "platform/game_object.h"

namespace ps {

class Dropdown;

class UILanguageDropdown : public Component {
 public:
  // The drop-down list on the same object; bound when the component wakes.
  Dropdown* myDropdown = nullptr;
  // The value-changed listener, made when the component starts.
  std::function<void(std::int32_t)> changeDropdownAction;

  // The player picked entry `newvalue`: switches to that supported language.
  void dropdownValueChanged(std::int32_t newvalue);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  ListenerId listener_ = 0;  // 0 while not registered
};

}  // namespace ps
