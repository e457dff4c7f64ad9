// Headless device services: tests set language and reachability and read back what the game asked for.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device.h"

namespace ps {

struct RecordingDeviceParams {
  DeviceLanguage language = DeviceLanguage::English;
  std::string platformName = "Headless";
  std::string productName = "Paper Soccer";
  InternetReachability reachability = InternetReachability::NotReachable;  // tests go online only when they say so
  bool shareCopiesToClipboard = false;  // as on the desktop, where sharing fills the clipboard
};

// One share-sheet request.
struct SharedText {
  std::string subject;
  std::string body;
};

class RecordingDevice final : public DeviceServices {
 public:
  explicit RecordingDevice(RecordingDeviceParams params = {}) : params_(std::move(params)) {}

  DeviceLanguage GetDeviceLanguage() const override { return params_.language; }
  std::string PlatformName() const override { return params_.platformName; }
  std::string ProductName() const override { return params_.productName; }
  InternetReachability GetInternetReachability() const override { return params_.reachability; }
  void SetKeepScreenAwake(bool keepAwake) override { keepScreenAwake_ = keepAwake; }
  void Quit() override { ++quitRequests_; }
  void OpenURL(std::string_view url) override { openedUrls_.emplace_back(url); }
  void ShareText(std::string_view subject, std::string_view body) override {
    shared_.push_back(SharedText{std::string(subject), std::string(body)});
  }
  bool ShareCopiesToClipboard() const override { return params_.shareCopiesToClipboard; }

  // Changes what the device reports from now on.
  void SetDeviceLanguage(DeviceLanguage language) { params_.language = language; }
  void SetPlatformName(std::string name) { params_.platformName = std::move(name); }
  void SetProductName(std::string name) { params_.productName = std::move(name); }
  void SetInternetReachability(InternetReachability reachability) { params_.reachability = reachability; }

  // What the game asked for, oldest first.
  bool keepScreenAwake() const { return keepScreenAwake_; }
  int quitRequests() const { return quitRequests_; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  const std::vector<SharedText>& sharedTexts() const { return shared_; }

 private:
  RecordingDeviceParams params_;
  bool keepScreenAwake_ = false;
  int quitRequests_ = 0;
  std::vector<std::string> openedUrls_;
  std::vector<SharedText> shared_;
};

}  // namespace ps
