/*
 * Serves the game's requests to the desktop through SDL and the environment: language,
 * reachability, screen saver, links and clipboard. The constructor fills each missing link or
 * clipboard hook with an SDL one, so later methods call those hooks unchecked, while onQuit and
 * getenv may stay empty and are tested at each use. Links have to pass IsOpenableUrl before they
 * reach the opener.
 */
#include "backends/sdl/desktop_device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "base/log.h"

namespace ps {

bool IsOpenableUrl(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::string_view kSchemes[] = {"https", "mailto"};
  if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) == std::end(kSchemes)) return false;
  // Refuses a bare "https:" with nothing after the colon.
  if (url.size() == colon + 1) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, UTF-8 bytes above 0x7F are negative and would pass for control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

DesktopDevice::DesktopDevice(DesktopDeviceParams params) : params_(std::move(params)) {
  // SDL reports success as 0, the hooks as true.
  if (!params_.openUrl) params_.openUrl = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
  if (!params_.copyText) {
    params_.copyText = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  }
  if (!params_.pasteText) {
    params_.pasteText = [] {
      if (SDL_HasClipboardText() != SDL_TRUE) return std::string();
      char* text = SDL_GetClipboardText();
      std::string copy = text != nullptr ? text : "";
      // SDL allocated the text, so it is copied first and then released by SDL's own function,
      // which accepts null.
      SDL_free(text);
      return copy;
    };
  }
}

const char* DesktopDevice::Env(const char* name) const {
  return params_.getenv ? params_.getenv(name) : std::getenv(name);
}

DeviceLanguage DesktopDevice::GetDeviceLanguage() const {
  return DesktopDeviceLanguage([this](const char* name) { return Env(name); });
}

std::string DesktopDevice::PlatformName() const { return SDL_GetPlatform(); }

InternetReachability DesktopDevice::GetInternetReachability() const {
  const char* offline = Env("PS_OFFLINE");
  // An empty PS_OFFLINE counts as unset; any other value, even "0", means offline.
  return offline != nullptr && *offline != '\0' ? InternetReachability::NotReachable
                                                : InternetReachability::LocalNetwork;
}

void DesktopDevice::SetKeepScreenAwake(bool keepAwake) {
  keepScreenAwake_ = keepAwake;
  if (keepAwake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void DesktopDevice::Quit() {
  if (params_.onQuit) params_.onQuit();
}

void DesktopDevice::OpenURL(std::string_view url) {
  const std::string address(url);
  if (!IsOpenableUrl(url)) {
    std::string shown = address;
    // Line breaks and other bytes below 0x20 become question marks, which keeps the message on one
    // log line.
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    Log("Refused to open the address \"" + shown + "\": only https and mailto addresses are opened");
    return;
  }
  if (!params_.openUrl(address)) Log("Could not open the address " + address + ": " + SDL_GetError());
}

void DesktopDevice::ShareText(std::string_view subject, std::string_view body) {
  if (params_.copyText(std::string(body))) {
    Log("Shared \"" + std::string(subject) + "\": the text was copied to the clipboard");
  } else {
    Log("Could not share \"" + std::string(subject) + "\": the clipboard refused the text (" + SDL_GetError() + ")");
  }
}

bool DesktopDevice::SetClipboardText(std::string_view text) {
  if (params_.copyText(std::string(text))) return true;
  Log(std::string("The clipboard refused the text (") + SDL_GetError() + ")");
  return false;
}

// The callback runs before this returns, so the caller's state must be ready for it. With the
// default hook, a clipboard without text still answers, with an empty string.
void DesktopDevice::RequestClipboardText(std::function<void(std::string text)> onText) { onText(params_.pasteText()); }

}  // namespace ps
