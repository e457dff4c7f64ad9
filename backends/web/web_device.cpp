/*
 * Answers device requests with calls to the browser bridge, copying text views into terminated
 * strings on the way out and freeing returned strings after use. Clipboard reads are answered
 * later: a request files its callback under a number, and ps_web_clipboard_text finds it by that
 * number, runs it once and wakes the app.
 */
#include "backends/web/web_device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include <emscripten.h>

#include "backends/web/web_app.h"
#include "backends/web/web_bridge.h"
#include "backends/web/web_rules.h"
#include "base/log.h"

namespace ps {

namespace {

// The clipboard reads the browser has not answered yet, by number.
std::map<int, std::function<void(std::string)>>& ClipboardReaders() {
  static std::map<int, std::function<void(std::string)>> readers;
  return readers;
}

}  // namespace

std::string PageAddressQuery() {
  const std::unique_ptr<char, decltype(&std::free)> query(ps_web_page_query(), &std::free);
  return query ? query.get() : "";
}

WebDevice::WebDevice(WebDeviceParams params) : params_(std::move(params)) {}

DeviceLanguage WebDevice::GetDeviceLanguage() const {
  const std::unique_ptr<char, decltype(&std::free)> tags(ps_web_languages(), &std::free);
  return LanguageOfBrowserTags(tags ? tags.get() : "");
}

InternetReachability WebDevice::GetInternetReachability() const {
  // The bridge tells only online or offline, so every online connection is reported as
  // LocalNetwork.
  return ps_web_online() ? InternetReachability::LocalNetwork : InternetReachability::NotReachable;
}

void WebDevice::SetKeepScreenAwake(bool keepAwake) { ps_web_keep_awake(keepAwake); }

void WebDevice::Quit() { Log("A page cannot close itself; the game goes on until its tab is closed"); }

void WebDevice::OpenURL(std::string_view url) {
  if (!IsWebOpenableUrl(url)) {
    std::string shown(url);
    // Control characters such as a newline become '?', so the address stays on one log line. The
    // cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so below
    // 0x20.
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    Log("Refused to open the address \"" + shown + "\": only https and mailto addresses are opened");
    return;
  }
  ps_web_open_url(std::string(url).c_str());
}

bool WebDevice::SetClipboardText(std::string_view text) { return ps_web_clipboard_write(std::string(text).c_str()); }

void WebDevice::RequestClipboardText(std::function<void(std::string text)> onText) {
  static int next = 0;
  const int id = ++next;
  // Filed before the read starts, so the reader is found however soon the answer comes.
  ClipboardReaders()[id] = std::move(onText);
  ps_web_clipboard_read(id);
}

std::string WebDevice::PageAddress() const {
  const std::unique_ptr<char, decltype(&std::free)> address(ps_web_page_address(), &std::free);
  return address ? address.get() : "";
}

void WebDevice::ShareText(std::string_view subject, std::string_view body) {
  ps_web_share(std::string(subject).c_str(), std::string(body).c_str());
}

}  // namespace ps

extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_clipboard_text(int id, const char* text) {
  auto& readers = ps::ClipboardReaders();
  const auto found = readers.find(id);
  if (found == readers.end()) return;
  // Taken out of the map before it runs, so a second answer under the same number finds nothing,
  // even one that comes while the reader is running.
  const std::function<void(std::string)> reader = std::move(found->second);
  readers.erase(found);
  reader(text != nullptr ? text : "");
  // What it brought is handled in a frame.
  ps::WakeWebApp();
}
