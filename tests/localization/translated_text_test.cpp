// Translated labels (life, hidden panels, upper case in every language) and the language picker.
#include "localization/translated_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "localization/language_dropdown.h"
#include "localization_fixture.h"
#include "platform/ui.h"

namespace ps {
namespace {

// Runs translated labels and the language picker in a headless engine. Label tests switch the
// language through LanguageManager and read the Text beside the label; picker tests set the
// drop-down and read the manager, the stored setting and the change counter. The manager is
// started first, and a Step is needed before new labels translate or the picker fills its list.
class LocalizationLabel : public LocalizationTest {
 protected:
  // A label object under `parent` whose scene text is `sceneText`.
  TranstatedText& AddLabel(GameObject& parent, const std::string& name, const std::string& key,
                           const std::string& sceneText = "scene text", bool caps = false) {
    GameObject& object = parent.CreateChild(name);
    object.AddComponent<Text>().text = sceneText;
    TranstatedText& label = object.AddComponent<TranstatedText>();
    // The key and the capitals flag are set after the component is added but before the first
    // Step, when the label starts and uses them.
    label.key = key;
    label.CAPS = caps;
    return label;
  }
  static const std::string& Shown(const TranstatedText& label) { return label.GetComponent<Text>()->text; }
};

TEST_F(LocalizationLabel, FollowsEveryLanguageChangeWhileHiddenOrDisabledAndNeverAfterDestroy) {
  StartManager();
  // Counted before the labels exist, so later differences are due to the labels alone.
  const int before = LanguageManager::onLanguageChanged.of(engine).listenerCount();
  GameObject& panel = engine.CreateObject("Panel");
  TranstatedText& title = AddLabel(panel, "Title", "hello");
  // An empty key means there is nothing to look up: the scene text stays through every switch
  // below.
  TranstatedText& fixed = AddLabel(panel, "Fixed", "", "Keep me");
  TranstatedText& missing = AddLabel(panel, "Missing", "no_such_key", "scene text", true);

  title.SetText("too early");  // not bound before it starts: dropped
  EXPECT_EQ(Shown(title), "scene text");
  engine.Step();
  EXPECT_EQ(Shown(title), "English hello");
  EXPECT_EQ(Shown(fixed), "Keep me");
  EXPECT_EQ(Shown(missing), "NOT FOUND");

  panel.SetActive(false);
  LanguageManager::SetLanguage(engine, 1);
  EXPECT_EQ(Shown(title), "German hello") << "a hidden panel is already in the new language";
  panel.SetActive(true);
  EXPECT_EQ(Shown(title), "German hello");
  EXPECT_EQ(Shown(fixed), "Keep me");

  // Repeated toggling would pile up listeners if a label subscribed on being enabled or shown
  // without first leaving.
  for (int i = 0; i < 3; ++i) {
    title.SetEnabled(false);
    title.SetEnabled(true);
    panel.SetActive(false);
    panel.SetActive(true);
  }
  // Three, because the label with the empty key listens as well.
  EXPECT_EQ(LanguageManager::onLanguageChanged.of(engine).listenerCount(), before + 3) << "each label listens once";
  title.SetEnabled(false);
  LanguageManager::SetLanguage(engine, 2);
  EXPECT_EQ(Shown(title), "Spanish hello") << "a disabled label keeps listening";

  // Destruction is completed by the next Step. Until then the text can still be read, which the
  // check below relies on; after that Step `title` must not be touched.
  title.gameObject().Destroy();
  LanguageManager::SetLanguage(engine, 3);
  EXPECT_EQ(Shown(title), "Spanish hello") << "not called once destroyed, even before it is removed";
  engine.Step();
  EXPECT_EQ(LanguageManager::onLanguageChanged.of(engine).listenerCount(), before + 2);
  // One more switch after the removal shows that the event still runs with the destroyed label
  // gone.
  LanguageManager::SetLanguage(engine, 4);
  EXPECT_EQ(Shown(fixed), "Keep me");
}

TEST_F(LocalizationLabel, UpperCaseFollowsEachLanguagesRules) {
  struct Case {
    SupportedLanguage language;
    std::string text;
    std::string upper;
  };
  const std::vector<SupportedLanguage> l = DefaultSupportedLanguages();
  // Mapping letter by letter without regard to language would fail here: the German sharp s grows
  // into two letters, Turkish `i` gains a dotted capital while its dotless letter becomes a plain
  // I, and Greek loses its accent.
  const std::vector<Case> cases = {
      {l[0], "istanbul goal", "ISTANBUL GOAL"},
      {l[1], "straße ärger", "STRASSE ÄRGER"},
      {l[2], "español", "ESPAÑOL"},
      {l[3], "équipe ça", "ÉQUIPE ÇA"},
      {l[4], "città perché", "CITTÀ PERCHÉ"},
      {l[5], "menang", "MENANG"},
      {l[6], "日本 wins", "日本 WINS"},
      {l[7], "대한민국 fc", "대한민국 FC"},
      {l[8], "jepun", "JEPUN"},
      {l[9], "ijsland", "IJSLAND"},
      {l[10], "coração", "CORAÇÃO"},
      {l[11], "россия ёлка", "РОССИЯ ЁЛКА"},
      {l[12], "istanbul ılık", "İSTANBUL ILIK"},
      {l[13], "中国 ok", "中国 OK"},
      {l[14], "中國 ok", "中國 OK"},
      {SupportedLanguage{"Greek", "Ελληνικά", DeviceLanguage::Greek, "_el"}, "καλημέρα", "ΚΑΛΗΜΕΡΑ"},
  };
  StartManager();
  // With an empty key the label shows just what SetText gives it, so the rows need no table
  // entries.
  TranstatedText& label = AddLabel(engine.CreateObject("Panel"), "Label", "", "", true);
  engine.Step();
  for (const Case& c : cases) {
    // The language is set before the text because capitals follow the language current when the
    // text is set.
    LanguageManager::SetLanguage(engine, c.language);
    label.SetText(c.text);
    EXPECT_EQ(Shown(label), c.upper) << c.language.name;
  }
}

class LocalizationPicker : public LocalizationTest {
 protected:
  // The picker as the menu builds it: a drop-down with a caption label and leftover entries.
  Dropdown& AddPicker() {
    // The picker component goes on last, so the drop-down, its caption, the leftover entry and the
    // listener are already there when it is created and clears the options.
    GameObject& object = engine.CreateObject("LanguagePicker");
    Dropdown& dropdown = object.AddComponent<Dropdown>();
    dropdown.captionText = &object.CreateChild("Caption").AddComponent<Text>();
    dropdown.AddOptions({"left over"});
    dropdown.onValueChanged.AddListener([this](int value) { seen.push_back(value); });
    object.AddComponent<UILanguageDropdown>();
    return dropdown;
  }
  std::vector<int> seen;  // values the drop-down announced
};

struct PickerCase {
  std::string stored;
  int index;
};
void PrintTo(const PickerCase& c, std::ostream* os) { *os << c.stored; }

// The fixture already derives from testing::Test, so the parameter comes from the interface class;
// TestWithParam would bring in a second Test base.
class LocalizationPickerOpening : public LocalizationPicker, public testing::WithParamInterface<PickerCase> {};

TEST_P(LocalizationPickerOpening, ListsEveryLanguageAndShowsTheCurrentOneWithoutSwitching) {
  // Stored before the manager starts, because the manager chooses its language as soon as it
  // wakes.
  Store(GetParam().stored);
  const LanguageManager& manager = StartManager();
  Dropdown& dropdown = AddPicker();
  EXPECT_TRUE(dropdown.options.empty()) << "cleared when created";
  engine.Step();

  std::vector<std::string> texts;
  for (const Dropdown::OptionData& option : dropdown.options) texts.push_back(option.text);
  std::vector<std::string> expected;
  for (const SupportedLanguage& language : DefaultSupportedLanguages()) expected.push_back(language.translation);
  EXPECT_EQ(texts, expected);
  const int index = GetParam().index;
  EXPECT_EQ(dropdown.value(), index);
  // For English the drop-down announces -1 and then 0. Passing through -1 makes 0 a real change of
  // value.
  EXPECT_EQ(seen, (std::vector<int>{-1, index})) << "through no entry, so the caption is redrawn";
  EXPECT_EQ(dropdown.captionText->text, expected[static_cast<std::size_t>(index)]);
  EXPECT_EQ(manager.currentLang.name, GetParam().stored);
  EXPECT_EQ(Stored(), GetParam().stored);
  // The counter has listened since the fixture was built, so zero covers the manager's start as
  // well as the opening of the picker.
  EXPECT_EQ(changes, 0);
}

// The last and the first entry of the list. The stored names contain only letters, so they can
// serve as test names.
INSTANTIATE_TEST_SUITE_P(Current, LocalizationPickerOpening,
                         testing::Values(PickerCase{"ChineseTraditional", 14}, PickerCase{"English", 0}),
                         [](const testing::TestParamInfo<PickerCase>& row) { return row.param.stored; });

TEST_F(LocalizationPicker, EachPickSwitchesAndStoresOnce) {
  const LanguageManager& manager = StartManager();
  Dropdown& dropdown = AddPicker();
  // The entries are filled in during this step, so picking has to wait for it.
  engine.Step();
  dropdown.SetValue(11);
  EXPECT_EQ(manager.currentLang.name, "Russian");
  EXPECT_EQ(Stored(), "Russian");
  EXPECT_EQ(changes, 1);
  // A second pick raises the count by exactly one, so picks do not stack up listeners or
  // notifications.
  dropdown.SetValue(8);
  EXPECT_EQ(manager.currentLang.name, "Malay");
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace ps
