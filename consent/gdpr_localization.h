// The consent pop-up's own localizer: the suffix table, one string table chosen at creation, a font, labels in
// five letter-case formats and per-language pictures. Failures are raised as three error kinds.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "localization/string_table.h"
#include "platform/device.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/resources.h"

namespace ps {

class Image;
class Text;

namespace GDPR::Localization {

namespace Exceptions {

// No consent localizer is live.
class NoInstance : public std::runtime_error {
 public:
  NoInstance() : std::runtime_error("NoInstance") {}
};

class NoKeyFound : public std::runtime_error {
 public:
  explicit NoKeyFound(std::string_view key) : std::runtime_error("Missing key: " + std::string(key)) {}
};

class LanguageFileMissing : public std::runtime_error {
 public:
  explicit LanguageFileMissing(std::string_view detail)
      : std::runtime_error("Missing language: " + std::string(detail)) {}
};

}  // namespace Exceptions

enum class TextFormatting : int { Unchanged = 0, UpperCase = 1, LowerCase = 2, TitleCase = 3, SentenceCase = 4 };

struct FontCategory {
  FontHandle font;
  std::vector<DeviceLanguage> languages;
};

class LanguagePair {
 public:
  // The resource suffix of `language`; raises LanguageFileMissing for a language the table does not hold.
  static std::string GetTag(DeviceLanguage language);
};

// `text` formatted as `format` by the case rules of `locale` ("en", "tr", ...).
std::string FormatText(std::string_view text, TextFormatting format, std::string_view locale);

// A long-lived component under the first-instance rule.
class GDPRLocalization : public Component {
 public:
  static const EngineInstance<GDPRLocalization> Instance;

  DeviceLanguage defaultLanguage = DeviceLanguage::English;
  DeviceLanguage language = DeviceLanguage::English;
  bool useDeviceLanguage = false;
  std::vector<DeviceLanguage> supportedLanguages{DeviceLanguage::English};
  StringTable fields;
  std::map<DeviceLanguage, std::string> languageTags;
  FontHandle defaultFont;
  std::vector<FontCategory> specialFonts;
  std::string fileLocation = "Languages/values";
  bool debugging = false;
  std::string debuggingTag = "_dbg";

  // The text of `key` on `engine`'s localizer (with debuggingTag while debugging); raises NoInstance or NoKeyFound.
  static std::string Get(const Engine& engine, std::string_view key);
  // The font of the first special category naming defaultLanguage on `engine`'s localizer, else defaultFont;
  // raises NoInstance.
  static FontHandle GetFont(const Engine& engine);
  // Switches to `newLanguage` and reloads; raises LanguageFileMissing for a language not supported.
  void SetLanguage(DeviceLanguage newLanguage);
  // Loads fileLocation + the current suffix; raises LanguageFileMissing (naming `lang`) when it is missing.
  void LoadLanguage(std::string_view lang);
  const std::string& LanguageTag() const { return languageTag; }

 protected:
  void Awake() override;

 private:
  void Create();
  std::string languageTag;
};

// A label of the pop-up, filled at start and at every later showing.
class GDPRTranslatedText : public Component {
 public:
  std::string key;
  TextFormatting format = TextFormatting::Unchanged;
  bool useTextFont = false;  // the label keeps its own font
  Text* text = nullptr;
  bool skipEnable = true;

  // Fills the label; raises the localizer's errors, leaving the text as it was.
  void UpdateText();

 protected:
  void Start() override;
  void OnEnable() override;
};

// A picture of the pop-up chosen by the localizer's suffix (`file` "flag" and "_de" show "flag_de").
class GDPRTranslatedImage : public Component {
 public:
  std::string file;
  Image* image = nullptr;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace GDPR::Localization
}  // namespace ps
