#include "backends/files/desktop_language.h"

#include <cstdlib>

namespace ps {

DeviceLanguage DesktopDeviceLanguage(const EnvironmentLookup& getenv) {
  // The POSIX order of precedence for the language of messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return DeviceLanguageFromLocale(value);
  }
  return DeviceLanguage::Unknown;
}

DeviceLanguage DesktopDeviceLanguage() {
  return DesktopDeviceLanguage([](const char* name) { return std::getenv(name); });
}

}  // namespace ps
