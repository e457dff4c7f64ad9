// The desktop's interface language, from the locale environment variables.
#pragma once

#include <functional>

#include "platform/device.h"

namespace ps {

using EnvironmentLookup = std::function<const char*(const char* name)>;

// The language of the first non-empty of LC_ALL, LC_MESSAGES and LANG; Unknown when none names one.
DeviceLanguage DesktopDeviceLanguage(const EnvironmentLookup& getenv);
// The same, from this process's environment.
DeviceLanguage DesktopDeviceLanguage();

}  // namespace ps
