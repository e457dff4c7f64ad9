// Device and application services: language, platform and product names, reachability, screen, quit, URLs, sharing,
// the clipboard.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ps {

// The device's interface language as the platform reports it; Unknown when it is none of the others.
enum class DeviceLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
  Hungarian,
};

// The value's name exactly as written above, e.g. "ChineseSimplified"; "Unknown" for a value out of range.
std::string_view DeviceLanguageName(DeviceLanguage language);
// The value whose name is `name` (exact, case-sensitive); empty for any other text.
std::optional<DeviceLanguage> DeviceLanguageFromName(std::string_view name);
// The language of a locale text such as "de_DE.UTF-8", "pt-BR", "zh_TW", "sr@latin"; Unknown for "C", "POSIX", "" or
// others.
DeviceLanguage DeviceLanguageFromLocale(std::string_view locale);

// How the device reaches the internet, if at all.
enum class InternetReachability {
  NotReachable,
  CarrierData,   // a mobile data network
  LocalNetwork,  // wifi or cable
};

// What the game asks of the device; requests are handed over and nothing is reported back.
class DeviceServices {
 public:
  virtual ~DeviceServices() = default;

  // The device's interface language.
  virtual DeviceLanguage GetDeviceLanguage() const = 0;
  // The name of the platform the game runs on, e.g. "Android", "Linux", "Web".
  virtual std::string PlatformName() const = 0;
  // The game's product name, a build setting.
  virtual std::string ProductName() const = 0;
  // The current reachability; may change from one call to the next.
  virtual InternetReachability GetInternetReachability() const = 0;
  // Whether the screen may not dim or lock by itself while the game runs.
  virtual void SetKeepScreenAwake(bool keepAwake) = 0;
  // Asks the application to end after the current frame.
  virtual void Quit() = 0;
  // Hands a web page, store URI or mailto address to the system; the game does not learn what happened.
  virtual void OpenURL(std::string_view url) = 0;
  // Offers a text to the system's share sheet, with `subject` as its title.
  virtual void ShareText(std::string_view subject, std::string_view body) = 0;
  // Whether ShareText only copies the body to the clipboard (no share sheet), so the game says so itself.
  virtual bool ShareCopiesToClipboard() const { return false; }
  // Puts `text` on the system clipboard; false when it was refused (a browser answers later, in its log).
  virtual bool SetClipboardText(std::string_view text) = 0;
  // Reads the clipboard's text for `onText`: at once on the desktop, when the browser answers in a page (never
  // during the call); empty when there is none or it may not be read.
  virtual void RequestClipboardText(std::function<void(std::string text)> onText) = 0;
  // The address of the game's page, for links into it; empty where the game is no page.
  virtual std::string PageAddress() const { return {}; }
};

}  // namespace ps
