// Stored settings behave the same on every backend and survive a restart once saved.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "backends/files/file_settings.h"
#include "backends/headless/settings_memory.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

enum class Backend { Memory, File };

// Each TEST_P body runs once per backend and talks to the store through TableSettings, so both
// must give the same answers.
class SettingsBackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { store_ = Open(); }

  std::unique_ptr<TableSettings> Open() {
    // The folders a/b do not exist at first, so the file backend also has to create them on its
    // first save.
    if (GetParam() == Backend::File)
      return std::make_unique<FileSettings>(FileSettingsParams{folder_ / "a/b/settings.txt"});
    return std::make_unique<MemorySettings>();
  }

  // What the next start of the game finds: the file on disk, or the memory store's last save.
  void Restart() {
    if (GetParam() == Backend::File) {
      // The old store must be gone before the file is opened again; a plain assignment would run
      // Open first and have two stores on one path for a moment.
      store_.reset();
      store_ = Open();
    } else {
      // The cast holds because Open makes a MemorySettings for this parameter. Only the saved
      // values are carried over, so unsaved changes are lost as they would be with a file.
      store_ = std::make_unique<MemorySettings>(static_cast<MemorySettings&>(*store_).savedValues());
    }
  }

  // Declared before the store so that it is destroyed after it; the folder outlasts the store that
  // uses it.
  testing::ScratchFolder folder_;
  std::unique_ptr<TableSettings> store_;
};

struct IntCase {
  const char* key;
  int value;
};

struct TextCase {
  const char* key;
  const char* value;
};

// Covers both ends of the int range, and a stored 0, which must not be mistaken for a missing key.
const IntCase kInts[] = {
    {"Difficulty", 3}, {"zero", 0}, {"negative", -1}, {"lowest", INT_MIN}, {"highest", INT_MAX},
};

// The hard rows hold the format's own separators in keys and values, a backslash followed by the
// letter n that must not come back as a newline, a trailing backslash, an empty value and an empty
// key.
const TextCase kTexts[] = {
    {"Language", "German"},
    {"empty", ""},
    {"lines", "one\ntwo\r\nthree\n"},
    {"tabs and slashes", "a\tb\\c\\n not a newline\\"},
    {"utf8", "Ελληνικά 日本語 🙂 ñ"},
    {"PlayerStats", R"({"total_wins":2,"total_losses":1})"},
    {"key\twith\ntabs\\and lines", "value"},
    {"ключ", "значение"},
    {"", "empty key"},
};

TEST_P(SettingsBackendTest, EveryValueSurvivesSaveAndRestart) {
  for (const IntCase& c : kInts) store_->SetInt(c.key, c.value);
  for (const TextCase& c : kTexts) store_->SetString(c.key, c.value);
  ASSERT_TRUE(store_->Save());
  Restart();

  for (const IntCase& c : kInts) {
    EXPECT_TRUE(store_->HasKey(c.key)) << c.key;
    // 77 is none of the stored integers, so reading it back would show that the key was lost.
    EXPECT_EQ(store_->GetInt(c.key, 77), c.value) << c.key;
    EXPECT_EQ(store_->GetString(c.key, "default"), "default") << "an integer is no text: " << c.key;
  }
  for (const TextCase& c : kTexts) {
    // For the key "empty" this must give "" and not "default": a stored empty text differs from a
    // missing one.
    EXPECT_EQ(store_->GetString(c.key, "default"), c.value) << c.key;
    EXPECT_EQ(store_->GetInt(c.key, 77), 77) << "a text is no integer: " << c.key;
  }
  EXPECT_FALSE(store_->dirty());
}

// A caller's default wins; without one, an integer reads as 0 and a text as empty.
TEST_P(SettingsBackendTest, MissingKeysReadAsDefaults) {
  EXPECT_FALSE(store_->HasKey("Mute"));
  EXPECT_EQ(store_->GetInt("Mute"), 0);
  EXPECT_EQ(store_->GetInt("Mute", 5), 5);
  EXPECT_EQ(store_->GetString("Language", "Unknown"), "Unknown");
  EXPECT_EQ(store_->GetString("Language"), "");
}

TEST_P(SettingsBackendTest, ChangesPersistOnlyOnceSaved) {
  store_->SetInt("Rated", 1);
  store_->SetString("NickName", "Ana");
  store_->SetInt("gone", 4);
  // This save is the state the first restart below must come back to.
  ASSERT_TRUE(store_->Save());

  store_->SetString("Rated", "now a text");  // a key may change type
  store_->DeleteKey("gone");
  store_->DeleteKey("never there");
  // Makes sure there is something to lose before the restart throws it away.
  ASSERT_TRUE(store_->dirty());
  Restart();  // without Save: as after a crash
  // Reading the integer also shows that the change of type was undone, since a text would give the
  // default 0.
  EXPECT_EQ(store_->GetInt("Rated"), 1);
  EXPECT_TRUE(store_->HasKey("gone"));

  // The same changes again, because the restart dropped them; this time they are saved.
  store_->SetString("Rated", "now a text");
  store_->DeleteKey("gone");
  ASSERT_TRUE(store_->Save());
  Restart();
  EXPECT_EQ(store_->GetString("Rated"), "now a text");
  EXPECT_FALSE(store_->HasKey("gone"));
  EXPECT_EQ(store_->GetString("NickName"), "Ana");

  // Clearing the store is a change like the others and reaches the disk only through Save.
  store_->DeleteAll();
  ASSERT_TRUE(store_->Save());
  Restart();
  EXPECT_TRUE(store_->values().empty());
}

// Only a real difference marks the store dirty, so writing an equal value or deleting an absent
// key causes no later write.
TEST_P(SettingsBackendTest, WritingTheSameValueAgainChangesNothing) {
  store_->SetInt("Mute", 1);
  store_->SetString("Language", "German");
  ASSERT_TRUE(store_->Save());
  store_->SetInt("Mute", 1);
  store_->SetString("Language", "German");
  store_->DeleteKey("absent");
  EXPECT_FALSE(store_->dirty());
  store_->SetInt("Mute", 0);
  EXPECT_TRUE(store_->dirty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsBackendTest, ::testing::Values(Backend::Memory, Backend::File),
                         [](const ::testing::TestParamInfo<Backend>& p) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and they must be unique within the suite.
                           return p.param == Backend::Memory ? std::string("Memory") : std::string("File");
                         });

TEST(MemorySettingsTest, CountsSavesAndRevertsToTheLastOne) {
  MemorySettings store;
  store.SetInt("Mute", 1);
  EXPECT_EQ(store.saveCount(), 0);
  store.Save();
  store.SetInt("Mute", 0);
  // Going back restores 1 and clears the dirty flag without counting as a save, so the count stays
  // at 1.
  store.RevertToSaved();
  EXPECT_EQ(store.GetInt("Mute"), 1);
  EXPECT_EQ(store.saveCount(), 1);
  EXPECT_FALSE(store.dirty());
}

}  // namespace
}  // namespace ps
