/*
 * Serves the game's device requests inside a browser page by passing them to the ps_web_*
 * functions. An address is checked before it goes to the page, and one that fails is only logged.
 * The language comes from the browser's list of tags, and quitting comes down to a log line.
 */
#include "platform/web/web_device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/log.h"
#include "platform/web/web_bridge.h"

namespace ps {

bool IsWebOpenableUrl(std::string_view url) {
  const std::size_t colon = url.find(':');
  // An address with nothing after the colon, such as "mailto:", is refused too.
  if (colon == std::string_view::npos || colon + 1 == url.size()) return false;
  // Schemes ignore case, so "HTTPS" is lowered before it is compared.
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme != "https" && scheme != "mailto") return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

DeviceLanguage LanguageOfBrowserTags(std::string_view tags) {
  // Without a newline find gives npos and the whole text is the tag; "de-AT\nen" gives "de-AT".
  return DeviceLanguageFromLocale(tags.substr(0, tags.find('\n')));
}

WebDevice::WebDevice(WebDeviceParams params) : params_(std::move(params)) {}

DeviceLanguage WebDevice::GetDeviceLanguage() const {
  // The returned text is owned here and released with std::free on leaving.
  const std::unique_ptr<char, decltype(&std::free)> tags(ps_web_languages(), &std::free);
  return LanguageOfBrowserTags(tags ? tags.get() : "");
}

InternetReachability WebDevice::GetInternetReachability() const {
  return ps_web_online() ? InternetReachability::LocalNetwork : InternetReachability::NotReachable;
}

void WebDevice::SetKeepScreenAwake(bool keepAwake) { ps_web_keep_awake(keepAwake); }

void WebDevice::Quit() { Log("A page cannot close itself; the game goes on until its tab is closed"); }

void WebDevice::OpenURL(std::string_view url) {
  if (!IsWebOpenableUrl(url)) {
    std::string shown(url);
    std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    Log("Refused to open the address \"" + shown + "\": only https and mailto addresses are opened");
    return;
  }
  ps_web_open_url(std::string(url).c_str());
}

void WebDevice::ShareText(std::string_view subject, std::string_view body) {
  ps_web_share(std::string(subject).c_str(), std::string(body).c_str());
}

}  // namespace ps
