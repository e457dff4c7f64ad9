// The rate and share panels' own localizer: one string table chosen once at creation (device language or a set
// name), a font per language, and the labels it fills; it does not follow the game's language switches.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/string_table.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/resources.h"

namespace ps {

class Text;

namespace QuorvelSocial {

// Resource name of the English table; other languages append their suffix.
inline constexpr std::string_view kSocialTableBase = "Quorvel/SocialSystem/values/values";

// The suffix of every language the panels are translated into, by DeviceLanguage name ("Korean" -> "_kr").
std::map<std::string, std::string, std::less<>> SocialLanguageTags();

class LanguageManagerSocial : public Component {
 public:
  struct FontCategory {
    FontHandle font;
    std::vector<std::string> languages;  // DeviceLanguage names, e.g. "Japanese"
  };

  std::string language = "English";
  bool useDeviceLanguage = false;
  static const EngineInstance<LanguageManagerSocial> instance;
  bool debugging = false;  // while on, SetLanguage does nothing
  StringTable fields;
  std::map<std::string, std::string, std::less<>> languageTags;
  bool UseCustomFont = false;  // labels keep their own fonts
  FontHandle defaultFont;
  std::vector<FontCategory> specialFonts;

  // The text of `key`; empty (and a log line) when the table has no such key.
  std::optional<std::string> Get(std::string_view key) const;
  // The first special font listing the current language; defaultFont otherwise.
  FontHandle GetFont() const;
  // Switches to the language named `newLanguage` and reloads; an unknown name is logged and nothing reloads.
  void SetLanguage(std::string_view newLanguage);
  // Reloads the table of the current suffix, the English one when that is missing; `lang` is not used.
  void LoadLanguage(std::string_view lang = {});
  // The suffix of the current language.
  const std::string& LanguageTag() const { return languageTag_; }

 protected:
  void Awake() override;

 private:
  std::string languageTag_;
};

// A label of the panels: filled at start and again at every later showing of its panel.
class TranslatedTextSocial : public Component {
 public:
  std::string key;
  bool UseCustomFont = false;  // this label keeps its own font
  Text* text = nullptr;
  bool skipEnable = true;

  // Sets the label's font (unless either side keeps its own) and its text from the live localizer.
  // False when there is no localizer or the key is missing: the text is left as it was.
  bool UpdateText();

 protected:
  void Start() override;
  void OnEnable() override;
};

}  // namespace QuorvelSocial
}  // namespace ps
