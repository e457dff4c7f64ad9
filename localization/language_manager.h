// The language manager: the supported languages, the start-up choice, the current string table, lookups,
// the stored choice and the language-changed notification.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "localization/string_table.h"
#include "localization/supported_language.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"

namespace ps {

// Stored-settings key of the chosen language (holds its English name).
inline constexpr std::string_view kLanguagePrefsKey = "Language";
// What the stored setting reads as when nothing is stored; matches no language.
inline constexpr std::string_view kNoLanguagePref = "Unknown";
// Resource name of the English table; other languages append their tag ("Languages/values_de").
inline constexpr std::string_view kStringTableBase = "Languages/values";
// What a lookup shows for a missing, empty or blank key.
inline constexpr std::string_view kNotFoundText = "Not found";

// The resource name of the string table for the language tag `tag` ("_de" -> "Languages/values_de").
std::string StringTableResource(std::string_view tag);

class Resources;
// The text of table `name`; empty when it is missing or not UTF-8 (logged by name).
std::optional<std::string> LoadTableText(Resources& resources, const std::string& name);
// Replaces `fields` with the table in `text`; false (with a log line naming `name`) when a repeated key stopped
// the reading, leaving what came before it.
bool ReadTableInto(StringTable& fields, std::string_view text, std::string_view name);

// A long-lived component under the first-instance rule; it picks and loads the language when it wakes.
class LanguageManager : public Component {
 public:
  using EventHandler = std::function<void()>;

  // The current string table.
  StringTable fields;
  // The current language, normally an entry of supportedLangs.
  SupportedLanguage currentLang;
  // The languages in picker order; a setting the scene may replace before the object wakes.
  std::vector<SupportedLanguage> supportedLangs = DefaultSupportedLanguages();

  // Each engine's manager; null when it has none.
  static const EngineInstance<LanguageManager> Instance;
  // Raised on the manager's engine after a switch once the new table is loaded; listeners are called in
  // registration order and remove themselves by their id when destroyed.
  static const EngineEvent<LanguageManager> onLanguageChanged;

  // The translation of `key`; "Not found" (and a log line unless the key is present but empty) otherwise.
  std::string Get(std::string_view key) const;
  // Get on `engine`'s manager; "Not found" and a log line when there is none.
  static std::string GetS(const Engine& engine, std::string_view key);
  // Switches `engine`'s manager to supportedLangs[index], stores it and notifies; an index outside the list is
  // logged and ignored.
  static void SetLanguage(const Engine& engine, int index);
  // Switches `engine`'s manager to `language` (which need not be in the list), stores it and notifies.
  static void SetLanguage(const Engine& engine, const SupportedLanguage& language);
  // Switches `engine`'s manager to the entry after the current one (wrapping to the first) and notifies,
  // without storing.
  static void NextLanguage(const Engine& engine);
  // Replaces the table with the one for `tag`, the English one when it is missing; raises nothing.
  // False (with a log line) when a repeated key stopped the reading: the table then holds what came before.
  bool LoadLanguage(std::string_view tag);
  // The first supported language of `engine`'s manager named exactly `name`; empty when none (or no manager).
  static std::optional<SupportedLanguage> GetLangByName(const Engine& engine, std::string_view name);
  // The language named by the stored setting; empty when it names none.
  std::optional<SupportedLanguage> LanguageFromPref() const;
  // Stores currentLang's name and flushes the stored settings, so a crash keeps the choice.
  void SaveLanguagePref();

  // The position of currentLang in supportedLangs; -1 when it is not an entry.
  int currentLangIndex() const;
  // `text` in upper case by the rules of `engine`'s manager's current language (English without one).
  static std::string ToUpperS(const Engine& engine, std::string_view text);

 protected:
  void Awake() override;

 private:
  // Makes `language` current and loads it; then, unless the load failed, stores it (if asked) and notifies.
  void SwitchTo(SupportedLanguage language, bool store);
  std::optional<SupportedLanguage> FindByName(std::string_view name) const;
};

}  // namespace ps
