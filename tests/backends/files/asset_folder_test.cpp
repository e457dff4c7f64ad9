// Where the asset folder is looked for: a folder the player names is the only one tried, then the environment's,
// and every folder tried is reported so a missing one can be told.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/files/data_folders.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

using testing::ScopedEnvironment;

TEST(AssetFolderTest, ANamedFolderIsTheOnlyOneTriedAndMissingOnesAreReported) {
  testing::ScratchFolder scratch;
  scratch.Write("assets/Languages/valuesEN.txt", "A=B\n");
  const std::string present = scratch / "assets";
  const std::string missing = scratch / "nonexistent";
  const struct Case {
    const char* name;
    std::string given;
    std::optional<std::string> environment;
    std::string found;
    std::vector<std::string> searched;
  } cases[] = {
      {"given", present, missing, present, {present}},
      {"given but missing", missing, present, "", {missing}},
      {"from the environment", "", present, present, {present}},
      {"environment names nothing", "", missing, "", {missing}},
      {"a file is no folder",
       scratch / "assets/Languages/valuesEN.txt",
       std::nullopt,
       "",
       {scratch / "assets/Languages/valuesEN.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment("PS_ASSET_DIR", c.environment ? c.environment->c_str() : nullptr);
    const AssetFolderSearch search = LocateAssetFolder(c.given);
    EXPECT_EQ(search.folder, c.found);
    EXPECT_EQ(search.searched, c.searched);
    if (c.given.empty()) {
      EXPECT_EQ(FindAssetFolder(), c.found);
    }
  }
}

TEST(AssetFolderTest, WithoutNamesTheInstalledPlacesAreSearchedInOrder) {
  ScopedEnvironment environment("PS_ASSET_DIR", nullptr);
  const AssetFolderSearch search = LocateAssetFolder({});
  ASSERT_FALSE(search.searched.empty());
  EXPECT_EQ(search.searched.front(), ExecutableFolder() + "/assets");
  // Searching stops at the first folder that exists.
  if (!search.folder.empty()) {
    EXPECT_EQ(search.folder, search.searched.back());
  }
}

}  // namespace
}  // namespace ps
