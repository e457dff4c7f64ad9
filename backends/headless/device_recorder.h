// Headless device services: tests set language and reachability and read back what the game asked for.
#pragma once

#include <functional>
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
  std::string pageAddress{};            // as in a browser; empty: no page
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
  bool SetClipboardText(std::string_view text) override {
    clipboard_ = std::string(text);
    copied_.push_back(clipboard_);
    return true;
  }
  // Answered when the test calls AnswerClipboard, as a browser answers later.
  void RequestClipboardText(std::function<void(std::string)> onText) override {
    clipboardReaders_.push_back(std::move(onText));
  }
  std::string PageAddress() const override { return params_.pageAddress; }

  // Changes what the device reports from now on.
  void SetDeviceLanguage(DeviceLanguage language) { params_.language = language; }
  void SetPlatformName(std::string name) { params_.platformName = std::move(name); }
  void SetProductName(std::string name) { params_.productName = std::move(name); }
  void SetInternetReachability(InternetReachability reachability) { params_.reachability = reachability; }
  void SetClipboard(std::string text) { clipboard_ = std::move(text); }
  void SetPageAddress(std::string address) { params_.pageAddress = std::move(address); }
  // Hands the clipboard's text to every reader waiting; how many there were.
  int AnswerClipboard() {
    std::vector<std::function<void(std::string)>> readers;
    readers.swap(clipboardReaders_);
    for (auto& reader : readers) reader(clipboard_);
    return static_cast<int>(readers.size());
  }

  // What the game asked for, oldest first.
  bool keepScreenAwake() const { return keepScreenAwake_; }
  int quitRequests() const { return quitRequests_; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  const std::vector<SharedText>& sharedTexts() const { return shared_; }
  const std::vector<std::string>& copiedTexts() const { return copied_; }
  const std::string& clipboard() const { return clipboard_; }

 private:
  RecordingDeviceParams params_;
  bool keepScreenAwake_ = false;
  int quitRequests_ = 0;
  std::vector<std::string> openedUrls_;
  std::vector<SharedText> shared_;
  std::string clipboard_;
  std::vector<std::string> copied_;
  std::vector<std::function<void(std::string)>> clipboardReaders_;
};

}  // namespace ps
