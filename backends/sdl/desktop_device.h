// Device services of the desktop: language from the environment, clipboard sharing, URLs through the system.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "backends/files/desktop_language.h"
#include "platform/device.h"

namespace ps {

struct DesktopDeviceParams {
  std::string productName = "Paper Soccer";
  std::function<void()> onQuit;                           // ends the run loop
  std::function<bool(const std::string& url)> openUrl;    // none: the system's browser or mail program
  std::function<bool(const std::string& text)> copyText;  // none: the system clipboard
  std::function<std::string()> pasteText;                 // none: the system clipboard's text
  EnvironmentLookup getenv;                               // none: this process's environment
};

class DesktopDevice final : public DeviceServices {
 public:
  explicit DesktopDevice(DesktopDeviceParams params = {});

  DeviceLanguage GetDeviceLanguage() const override;
  // The system's name as SDL tells it ("Linux" here).
  std::string PlatformName() const override;
  std::string ProductName() const override { return params_.productName; }
  // A guess that opens no connection: reachable unless PS_OFFLINE is set.
  InternetReachability GetInternetReachability() const override;
  void SetKeepScreenAwake(bool keepAwake) override;
  void Quit() override;
  // Opens https and mailto addresses only; anything else is refused with a log line.
  void OpenURL(std::string_view url) override;
  // There is no share sheet on the desktop: the body goes to the clipboard, and the log says so.
  void ShareText(std::string_view subject, std::string_view body) override;
  bool ShareCopiesToClipboard() const override { return true; }
  bool SetClipboardText(std::string_view text) override;
  // Answers at once.
  void RequestClipboardText(std::function<void(std::string text)> onText) override;

  // What the game last asked for the screen saver.
  bool keepScreenAwake() const { return keepScreenAwake_; }

 private:
  const char* Env(const char* name) const;
  DesktopDeviceParams params_;
  bool keepScreenAwake_ = false;
};

// Whether `url` is an address the game may hand to the system: an https or mailto address with no control characters.
bool IsOpenableUrl(std::string_view url);

}  // namespace ps
