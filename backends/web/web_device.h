// Device services of the browser: its language, reachability, keeping the screen on, new tabs and sharing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace ps {

struct WebDeviceParams {
  std::string productName = "Paper Soccer";
};

// The query of the page's address ("?mode=online&room=Club" or empty), still percent-encoded: outside input.
std::string PageAddressQuery();

class WebDevice final : public DeviceServices {
 public:
  explicit WebDevice(WebDeviceParams params = {});

  // The first of the browser's preferred languages.
  DeviceLanguage GetDeviceLanguage() const override;
  std::string PlatformName() const override { return "Web"; }
  std::string ProductName() const override { return params_.productName; }
  // What the browser believes: offline, else a local network (it does not tell mobile data apart).
  InternetReachability GetInternetReachability() const override;
  // Asks for the browser's screen wake lock where there is one.
  void SetKeepScreenAwake(bool keepAwake) override;
  // A page cannot close itself; the log says so.
  void Quit() override;
  // Opens https and mailto addresses in a new tab; anything else is refused with a log line.
  void OpenURL(std::string_view url) override;
  // The browser's share sheet where it has one, else the clipboard.
  void ShareText(std::string_view subject, std::string_view body) override;
  // The browser's clipboard: it writes and reads asynchronously, and may ask the player first.
  bool SetClipboardText(std::string_view text) override;
  void RequestClipboardText(std::function<void(std::string text)> onText) override;
  std::string PageAddress() const override;

 private:
  WebDeviceParams params_;
};

}  // namespace ps
