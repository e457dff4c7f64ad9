/*
 * Chooses, loads and switches the interface language of an engine's manager, and answers key
 * lookups from the string table held in `fields`. At wake-up the choice falls from the stored name
 * to the device language and then to the first list entry. Later switches all pass through
 * SwitchTo, which sets currentLang, reloads the table through LoadLanguage and then stores and
 * announces the change. The static functions that take an engine first find its manager and have a
 * fallback for when there is none.
 */
#include "localization/language_manager.h"

#include <utility>

#include "base/log.h"
#include "localization/upper_case.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/single_instance.h"

namespace ps {

const EngineInstance<LanguageManager> LanguageManager::Instance;
const EngineEvent<LanguageManager> LanguageManager::onLanguageChanged;

namespace {

// The live manager of `engine`, or null with a log line naming the operation that needed it.
LanguageManager* LiveManager(const Engine& engine, std::string_view operation) {
  LanguageManager* manager = LanguageManager::Instance.of(engine);
  if (manager == nullptr) Log(std::string(operation) + ": no language manager is live");
  return manager;
}

}  // namespace

// A table in another encoding would only give keys nobody asks for, so it is not read at all.
std::optional<std::string> LoadTableText(Resources& resources, const std::string& name) {
  std::optional<std::string> text = resources.LoadText(name);
  if (!text) return text;
  // Rejected text is reported like a missing table, so LoadLanguage falls back to the English
  // table in both cases.
  if (const std::optional<std::string> problem = StringTableEncodingProblem(*text)) {
    Log(name + ": the string table is " + *problem + "; it is not read");
    return std::nullopt;
  }
  return text;
}

bool ReadTableInto(StringTable& fields, std::string_view text, std::string_view name) {
  ParsedStringTable parsed = ParseStringTable(text);
  // The old contents are replaced, not merged. Only `entries` is moved out, so `parsed.error` can
  // still be read below.
  fields = std::move(parsed.entries);
  if (!parsed.error) return true;
  Log(std::string(name) + ":" + std::to_string(parsed.error->line) + ": repeated key \"" + parsed.error->key +
      "\"; the rest of the table is not read");
  return false;
}

std::string StringTableResource(std::string_view tag) { return std::string(kStringTableBase) + std::string(tag); }

void LanguageManager::Awake() {
  // A component that does not get the claim stops here, with no language chosen and no table
  // loaded.
  if (!ClaimInstance(Instance, *this)) return;
  fields.clear();
  std::optional<SupportedLanguage> chosen = LanguageFromPref();
  if (!chosen) {
    const DeviceLanguage device = engine().device().GetDeviceLanguage();
    // Unknown is also the default of SupportedLanguage::lang, so without this test an unrecognised
    // device would pick the first entry that has no device language set.
    if (device != DeviceLanguage::Unknown) {
      for (const SupportedLanguage& language : supportedLangs) {
        if (language.lang == device) {
          chosen = language;
          break;
        }
      }
    }
  }
  // The scene may have emptied the list, and front() on an empty vector is undefined, so the
  // built-in list supplies the entry then.
  if (!chosen) chosen = supportedLangs.empty() ? DefaultSupportedLanguages().front() : supportedLangs.front();
  currentLang = std::move(*chosen);
  // The start-up choice is neither stored nor announced.
  LoadLanguage(currentLang.langTag);
}

std::string LanguageManager::Get(std::string_view key) const {
  if (key.empty()) {
    Log("Error: Cannot find blank key");
    return std::string(kNotFoundText);
  }
  // StringTable compares with std::less<>, so the view is looked up without building a string.
  const auto found = fields.find(key);
  if (found == fields.end()) {
    Log("Key not found: " + std::string(key));
    return std::string(kNotFoundText);
  }
  if (found->second.empty()) return std::string(kNotFoundText);
  return found->second;
}

std::string LanguageManager::GetS(const Engine& engine, std::string_view key) {
  const LanguageManager* manager = LiveManager(engine, "GetS");
  if (manager == nullptr) return std::string(kNotFoundText);
  return manager->Get(key);
}

void LanguageManager::SetLanguage(const Engine& engine, int index) {
  LanguageManager* manager = LiveManager(engine, "SetLanguage");
  if (manager == nullptr) return;
  if (index < 0 || index >= static_cast<int>(manager->supportedLangs.size())) {
    Log("SetLanguage: no supported language at index " + std::to_string(index) + " (there are " +
        std::to_string(manager->supportedLangs.size()) + ")");
    return;
  }
  // The range check above makes the cast and the subscript valid: with fifteen entries, 0 to 14
  // get here.
  manager->SwitchTo(manager->supportedLangs[static_cast<std::size_t>(index)], true);
}

void LanguageManager::SetLanguage(const Engine& engine, const SupportedLanguage& language) {
  if (LanguageManager* manager = LiveManager(engine, "SetLanguage")) manager->SwitchTo(language, true);
}

void LanguageManager::NextLanguage(const Engine& engine) {
  LanguageManager* manager = LiveManager(engine, "NextLanguage");
  if (manager == nullptr || manager->supportedLangs.empty()) return;
  const int count = static_cast<int>(manager->supportedLangs.size());
  // A current language outside the list has index -1, so the step gives 0, the first entry. With
  // fifteen entries, index 14 gives 15 % 15 = 0 as well.
  const int next = (manager->currentLangIndex() + 1) % count;
  manager->SwitchTo(manager->supportedLangs[static_cast<std::size_t>(next)], false);
}

void LanguageManager::SwitchTo(SupportedLanguage language, bool store) {
  // `language` is the function's own copy, so moving from it leaves the entry in supportedLangs
  // intact.
  currentLang = std::move(language);
  if (!LoadLanguage(currentLang.langTag)) return;
  if (store) SaveLanguagePref();
  // This comes last because listeners such as the translated labels look up their text again
  // during the call and must find the new table.
  onLanguageChanged.of(engine()).Invoke();
}

bool LanguageManager::LoadLanguage(std::string_view tag) {
  fields.clear();
  Resources& resources = engine().resources();
  std::string name = StringTableResource(tag);
  std::optional<std::string> text = LoadTableText(resources, name);
  // An empty tag already names the English table, so there is nothing else to try. Otherwise
  // `name` changes too, so that a repeated key is logged against the table really read: without a
  // usable "Languages/values_de", that is "Languages/values".
  if (!text && !tag.empty()) {
    name = std::string(kStringTableBase);
    text = LoadTableText(resources, name);
  }
  // Finding no table at all counts as success: `fields` stays empty, lookups give kNotFoundText,
  // and SwitchTo still stores and notifies.
  if (!text) return true;
  return ReadTableInto(fields, *text, name);
}

std::optional<SupportedLanguage> LanguageManager::FindByName(std::string_view name) const {
  for (const SupportedLanguage& language : supportedLangs) {
    if (language.name == name) return language;
  }
  return std::nullopt;
}

std::optional<SupportedLanguage> LanguageManager::GetLangByName(const Engine& engine, std::string_view name) {
  const LanguageManager* manager = Instance.of(engine);
  if (manager == nullptr) return std::nullopt;
  return manager->FindByName(name);
}

std::optional<SupportedLanguage> LanguageManager::LanguageFromPref() const {
  // A stored name that is no longer in the list also gives an empty result, which sends Awake on
  // to the device language.
  return FindByName(engine().settings().GetString(kLanguagePrefsKey, kNoLanguagePref));
}

void LanguageManager::SaveLanguagePref() {
  StoredSettings& settings = engine().settings();
  settings.SetString(kLanguagePrefsKey, currentLang.name);
  settings.Save();
}

int LanguageManager::currentLangIndex() const {
  for (std::size_t i = 0; i < supportedLangs.size(); ++i) {
    // All four fields must match, so a language given to SetLanguage with a listed name but
    // another tag yields -1.
    if (supportedLangs[i] == currentLang) return static_cast<int>(i);
  }
  return -1;
}

std::string LanguageManager::ToUpperS(const Engine& engine, std::string_view text) {
  const LanguageManager* manager = Instance.of(engine);
  return ToUpperCase(text, manager != nullptr ? CasingLocale(manager->currentLang) : "en");
}

}  // namespace ps
