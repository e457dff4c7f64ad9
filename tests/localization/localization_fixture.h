// A headless engine with a small table per language, a change counter and the language manager.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "localization/language_manager.h"
#include "platform/engine.h"

namespace ps {

class LocalizationTest : public testing::Test {
 protected:
  LocalizationTest() {
    // Every language's table says which language it is: "hello" -> "German hello".
    for (const SupportedLanguage& language : DefaultSupportedLanguages()) {
      engine.memoryResources().AddText(StringTableResource(language.langTag),
                                       "hello=" + language.name + " hello\nwins=" + language.name + " wins\n");
    }
    changeCounter_ = LanguageManager::onLanguageChanged.of(engine).AddListener([this] { ++changes; });
  }
  ~LocalizationTest() override { LanguageManager::onLanguageChanged.of(engine).RemoveListener(changeCounter_); }

  // Makes the manager as the first scene would; it wakes and chooses at once.
  LanguageManager& StartManager() { return engine.CreateObject("LanguageManager").AddComponent<LanguageManager>(); }
  void Store(const std::string& name) { engine.memorySettings().SetString("Language", name); }
  std::string Stored() { return engine.memorySettings().GetString("Language", "(none)"); }

  ScopedLogCapture quiet;  // missing keys and tables are logged; tests that look at lines capture their own
  HeadlessEngine engine;
  int changes = 0;  // language-changed notifications so far

 private:
  ListenerId changeCounter_ = 0;
};

}  // namespace ps
