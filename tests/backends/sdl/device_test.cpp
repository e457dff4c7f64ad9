// Desktop device services: which addresses are opened, sharing through the clipboard, reachability and language
// from the environment, and quitting.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/sdl/desktop_device.h"
#include "base/log.h"

namespace ps {
namespace {

// Drives DesktopDevice through the callbacks in DesktopDeviceParams, so no browser, system
// clipboard or real environment is touched. Each test fills in just the callbacks it needs, builds
// the device from them, calls it and then checks what the callbacks recorded, what was returned or
// what was logged. The callbacks capture the test's local variables by reference, so those are
// declared before the device and outlive it.
TEST(SdlDeviceTest, OnlyHttpsAndMailAddressesAreOpened) {
  const struct Case {
    // The scheme is matched in either case, so "HTTPS:" passes. A bare "https:" without an address
    // is refused, and so is an otherwise good address with a line break in it.
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org", false},
      {"HTTPS://example.org", true},
      {"mailto:someone@example.org?subject=Paper%20Soccer%20feedback", true},
      {"market://details?id=com.example.game", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"example.org", false},
      {"https:", false},
      {"https://example.org/\nrm -rf", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::vector<std::string> opened;
    DesktopDeviceParams params;
    // Stands in for the system's opener: it records the address and reports success, so a missing
    // entry means the device refused before calling it.
    params.openUrl = [&](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    DesktopDevice device(params);
    // A new capture for each address, so a refusal from an earlier one can't satisfy the check
    // below.
    ScopedLogCapture log;
    device.OpenURL(c.url);
    EXPECT_EQ(opened.size(), c.opened ? 1U : 0U);
    EXPECT_EQ(log.HasPrefix("Refused to open the address"), !c.opened);
  }
}

// A clipboard held in `clipboard`, refusing new texts while `accept` is false.
DesktopDeviceParams HeldClipboard(std::string& clipboard, const bool& accept) {
  DesktopDeviceParams params;
  // Both variables are captured by reference: a test can flip `accept` after the device is built,
  // and both must outlive the device.
  params.copyText = [&clipboard, &accept](const std::string& text) {
    if (accept) clipboard = text;
    // A refusal returns false and leaves the old text in place.
    return accept;
  };
  params.pasteText = [&clipboard] { return clipboard; };
  return params;
}

TEST(SdlDeviceTest, SharingCopiesTheTextToTheClipboardAndSaysSo) {
  std::string clipboard;
  bool accept = true;
  DesktopDevice device(HeldClipboard(clipboard, accept));
  ScopedLogCapture log;
  // The title goes only into the log line; the clipboard gets the text alone.
  device.ShareText("Paper Soccer", "Come and play with me");
  EXPECT_EQ(clipboard, "Come and play with me");
  EXPECT_EQ(log.Count("Shared \"Paper Soccer\": the text was copied to the clipboard"), 1);
  accept = false;
  device.ShareText("Again", "Another text");
  EXPECT_EQ(clipboard, "Come and play with me");
  EXPECT_TRUE(log.HasPrefix("Could not share \"Again\""));
}

TEST(SdlDeviceTest, TheClipboardIsWrittenAndReadAtOnce) {
  std::string clipboard;
  bool accept = true;
  DesktopDevice device(HeldClipboard(clipboard, accept));
  ScopedLogCapture log;
  EXPECT_TRUE(device.SetClipboardText("ps1-9x11-1-0.2.5"));
  std::vector<std::string> read;
  // Collected in a list, so the comparison also proves that the callback ran exactly once, before
  // the request returned.
  device.RequestClipboardText([&](std::string text) { read.push_back(std::move(text)); });
  EXPECT_EQ(read, std::vector<std::string>{"ps1-9x11-1-0.2.5"}) << "answered during the call";
  accept = false;
  EXPECT_FALSE(device.SetClipboardText("other"));
  EXPECT_TRUE(log.HasPrefix("The clipboard refused the text"));
  EXPECT_EQ(device.PageAddress(), "") << "no page to link to";
}

TEST(SdlDeviceTest, EnvironmentTellsLanguageAndReachability) {
  const struct Case {
    // LC_ALL wins over LANG: with German in LANG and Japanese in LC_ALL the answer is Japanese.
    // PS_OFFLINE counts only when it has a value; set but empty, it leaves the network reachable.
    std::map<std::string, std::string> env;
    DeviceLanguage language;
    InternetReachability reachability;
  } cases[] = {
      {{}, DeviceLanguage::Unknown, InternetReachability::LocalNetwork},
      {{{"LANG", "de_DE.UTF-8"}}, DeviceLanguage::German, InternetReachability::LocalNetwork},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}},
       DeviceLanguage::Japanese,
       InternetReachability::LocalNetwork},
      {{{"PS_OFFLINE", "1"}}, DeviceLanguage::Unknown, InternetReachability::NotReachable},
      {{{"PS_OFFLINE", ""}}, DeviceLanguage::Unknown, InternetReachability::LocalNetwork},
  };
  for (const Case& c : cases) {
    DesktopDeviceParams params;
    // Follows the C getenv: null for an unset name, otherwise a pointer into the map's string,
    // which stays valid because the case outlives the device.
    params.getenv = [&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    DesktopDevice device(params);
    EXPECT_EQ(device.GetDeviceLanguage(), c.language);
    EXPECT_EQ(device.GetInternetReachability(), c.reachability);
  }
}

TEST(SdlDeviceTest, NamesAndQuit) {
  int quits = 0;
  DesktopDeviceParams params;
  params.onQuit = [&] { ++quits; };
  DesktopDevice device(params);
  EXPECT_EQ(device.PlatformName(), "Linux");
  EXPECT_EQ(device.ProductName(), "Paper Soccer");
  // Quit reaches the program through onQuit, so the test goes on running and can count the calls.
  device.Quit();
  EXPECT_EQ(quits, 1);
  device.SetKeepScreenAwake(true);
  EXPECT_TRUE(device.keepScreenAwake());
}

}  // namespace
}  // namespace ps
