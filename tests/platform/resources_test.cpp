// Resources by name: safe names only, missing ones answered empty with a log line, sizes read from headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/files/file_resources.h"
#include "backends/headless/resources_memory.h"
#include "base/log.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

// Checks that resources are found by name alike in a folder on disk and in memory, and that sizes
// and durations are read from file headers. One parameterised fixture fills both kinds of loader
// with the same names and runs the same expectations on them. Small builders put together PNG and
// WAVE bytes, which feed the header readers directly and also serve as files in scratch folders.
// The remaining tests cover what only the file loader has: extension order, search paths and the
// system's own folders.
FileResourcesParams AssetsAt(std::string folder) {
  FileResourcesParams params;
  params.assetFolder = std::move(folder);
  return params;
}

// Keeps the order of the input, so callers can check sorting with it. Each handle is dereferenced
// and must not be null.
std::vector<std::string> Names(const std::vector<PictureHandle>& pictures) {
  std::vector<std::string> names;
  for (const PictureHandle& picture : pictures) names.push_back(picture->name);
  return names;
}

TEST(ResourceNameTest, OnlyRelativeNamesWithoutParentStepsAreSafe) {
  struct Case {
    std::string name;
    bool safe;
  } cases[] = {
      {"Languages/values_de", true},
      {"Flags", true},
      {"Flags/", true},
      {"menu intro", true},
      {"a..b/c.d", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"../secret", false},
      {"Flags/../../x", false},
      {"Flags/..", false},
      {"Flags\\..\\x", false},
      {std::string("a\0b", 3), false},
  };
  // Two dots count only as a whole step of the path, so "a..b/c.d" passes while "Flags/.." fails.
  // The name with a zero byte is built with its length, since a plain literal would end at the
  // zero and leave the harmless "a".
  for (const Case& c : cases) EXPECT_EQ(IsSafeResourceName(c.name), c.safe) << c.name;
}

// The same answers from the memory backend and from files, for what every loader must do.
class LoaderContract : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the loader: true for files, false for memory. Both get the same names,
  // without extensions, so each test can expect identical answers. The secret lies outside the
  // asset folder, where "../secret" would really reach it if the name were let through.
  void SetUp() override {
    if (GetParam()) {
      folder_.Write("assets/Languages/values.txt", "wins=wins\n");
      // Empty files will do, because these tests look at names and never at a picture's size.
      folder_.Write("assets/Flags/Spain.png", "");
      folder_.Write("assets/Flags/Brazil.png", "");
      folder_.Write("assets/Flags/Old/Prussia.png", "");
      folder_.Write("secret.txt", "outside");
      resources_ = std::make_unique<FileResources>(AssetsAt(folder_ / "assets"));
    } else {
      // Filled through its own type first, then handed over as a plain Resources pointer.
      auto memory = std::make_unique<MemoryResources>();
      memory->AddText("Languages/values", "wins=wins\n");
      memory->AddPicture("Flags/Spain");
      memory->AddPicture("Flags/Brazil");
      memory->AddPicture("Flags/Old/Prussia");
      memory->AddText("secret", "outside");
      resources_ = std::move(memory);
    }
  }

  // Declared before the loader, so it is destroyed after it and the files outlast their reader.
  testing::ScratchFolder folder_;
  std::unique_ptr<Resources> resources_;
};

TEST_P(LoaderContract, MissingResourcesAreEmptyWithALogLine) {
  ScopedLogCapture log;
  EXPECT_FALSE(resources_->LoadText("Languages/values_xx"));
  EXPECT_EQ(resources_->LoadPicture("Flags/Atlantis"), nullptr);
  EXPECT_TRUE(resources_->LoadAllPictures("Nothing").empty());
  EXPECT_EQ(resources_->LoadFont("Fonts/None"), nullptr);
  EXPECT_EQ(resources_->LoadClip("silence"), nullptr);
  // One line for each miss, in the order of the calls, with the name exactly as it was asked for.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Resource not found: Languages/values_xx",
                                                   "Resource not found: Flags/Atlantis", "Resource not found: Nothing",
                                                   "Resource not found: Fonts/None", "Resource not found: silence"}));
}

TEST_P(LoaderContract, UnsafeNamesAreRefusedBeforeAnyLookup) {
  ScopedLogCapture log;
  EXPECT_FALSE(resources_->LoadText("../secret"));
  // This is an absolute path, which is why the last check looks for a refused name that starts
  // with a slash.
  EXPECT_FALSE(resources_->LoadText(folder_ / "secret"));
  EXPECT_TRUE(resources_->LoadAllPictures("Flags/..").empty());
  EXPECT_EQ(log.Count("Refused unsafe resource name: ../secret"), 1);
  // Three refusals make three lines. A lookup that went ahead would have added a "not found" line.
  EXPECT_EQ(log.lines().size(), 3U);
  EXPECT_TRUE(log.HasPrefix("Refused unsafe resource name: /"));
}

TEST_P(LoaderContract, FolderPicturesAreItsDirectChildrenSortedByName) {
  // Prussia is missing because it lies one folder deeper. A trailing slash on the folder name
  // makes no difference.
  EXPECT_EQ(Names(resources_->LoadAllPictures("Flags")), (std::vector<std::string>{"Brazil", "Spain"}));
  EXPECT_EQ(Names(resources_->LoadAllPictures("Flags/")), (std::vector<std::string>{"Brazil", "Spain"}));
  ASSERT_NE(resources_->LoadPicture("Flags/Old/Prussia"), nullptr);
  EXPECT_EQ(resources_->LoadPicture("Flags/Old/Prussia")->name, "Prussia");
  EXPECT_EQ(resources_->LoadText("Languages/values"), "wins=wins\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, LoaderContract, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("Files") : std::string("Memory");
                         });

// Builds only the start of a PNG: signature, header chunk and a filler in place of the checksum.
// That is 33 bytes, with the width at offset 16 and the height at offset 20.
std::string Png(std::uint32_t width, std::uint32_t height) {
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t value : {width, height}) {
    // PNG stores the highest byte first, so 320 becomes 00 00 01 40.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFFU);
  }
  return bytes + std::string("\x08\x06\0\0\0", 5) + "crc!";
}

TEST(PictureHeaderTest, SizeComesFromPngHeaderOrSvgRoot) {
  struct Case {
    const char* what;
    std::string bytes;
    int width;
    int height;
  } cases[] = {
      {"png", Png(320, 240), 320, 240},
      {"wide png", Png(70000, 1), 70000, 1},
      {"png cut short", Png(320, 240).substr(0, 20), 0, 0},
      {"png without IHDR first", Png(320, 240).replace(12, 4, "IDAT"), 0, 0},
      {"svg size", R"(<?xml version="1.0"?><!-- <svg width="1"> --><svg xmlns="x" width="640" height='480px'/>)", 640,
       480},
      {"svg viewBox", R"(<svg viewBox="0 0 900 600" id="a>b"><rect/></svg>)", 900, 600},
      {"svg percent falls back to viewBox", R"(<svg width="100%" height="100%" viewBox="0,0,512.4,341.6">)", 512, 342},
      {"svg with neither", R"(<svg xmlns="x"><rect width="5" height="5"/></svg>)", 0, 0},
      {"svgfoo is not svg", R"(<svgfoo width="5" height="5">)", 0, 0},
      {"text", "not a picture", 0, 0},
  };
  // Cutting the PNG at 20 bytes keeps the width but loses the height, so no size may be reported.
  // In the first SVG the tag inside the comment must be skipped, giving 640 and not 1. Fractions
  // are rounded to the nearest whole number: 512.4 by 341.6 becomes 512 by 342.
  for (const Case& c : cases) {
    int width = 0;
    int height = 0;
    // The SVG reader is tried only when the PNG reader finds nothing.
    const bool found = ReadPngSize(c.bytes, width, height) || ReadSvgSize(c.bytes, width, height);
    // A width of 0 in the table marks bytes in which no size can be found. What the readers leave
    // in their outputs is then not checked.
    EXPECT_EQ(found, c.width != 0) << c.what;
    if (found) {
      EXPECT_EQ(width, c.width) << c.what;
      EXPECT_EQ(height, c.height) << c.what;
    }
  }
}

// Lowest byte first, the reverse of the PNG builder: 8000 in four bytes becomes 40 1F 00 00. Bits
// above the requested bytes are dropped.
std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFFU);
  return out;
}

// RIFF chunks start at even offsets, so an odd body gets one zero byte that its size field does
// not count. "abc" gives a size of 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
  return id + Le(static_cast<std::uint32_t>(body.size()), 4) + body +
         (body.size() % 2 == 1 ? std::string(1, '\0') : "");
}

// A PCM WAVE file; `claimedData` overrides the data chunk's size field.
std::string Wav(std::uint32_t rate, int channels, int bits, std::uint32_t dataBytes, const std::string& before = "",
                long claimedData = -1) {
  // Bytes for one sample of all channels: 2 channels of 16 bits make 4. Multiplied by the rate it
  // gives the bytes per second.
  const int block = channels * bits / 8;
  std::string fmt = Le(1, 2) + Le(static_cast<std::uint32_t>(channels), 2) + Le(rate, 4) +
                    Le(rate * static_cast<std::uint32_t>(block), 4) + Le(static_cast<std::uint32_t>(block), 2) +
                    Le(static_cast<std::uint32_t>(bits), 2);
  // Written without Chunk, because the claimed size may differ from the bytes that follow. A
  // negative claim means the true size.
  std::string data = "data" + Le(claimedData >= 0 ? static_cast<std::uint32_t>(claimedData) : dataBytes, 4) +
                     std::string(dataBytes, '\0');
  std::string body = "WAVE" + Chunk("fmt ", fmt) + before + data;
  // The outer size counts everything after itself, "WAVE" included, but not the first eight bytes.
  return "RIFF" + Le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(ClipHeaderTest, DurationComesFromTheWaveHeader) {
  struct Case {
    const char* what;
    std::string bytes;
    float seconds;
  } cases[] = {
      {"mono 8 bit", Wav(8000, 1, 8, 4000), 0.5F},
      {"stereo 16 bit", Wav(44100, 2, 16, 44100 * 4 * 2), 2.0F},
      {"odd chunk before data", Wav(8000, 1, 8, 8000, Chunk("LIST", "abc")), 1.0F},
      {"data claims more than the file holds", Wav(8000, 1, 8, 800, "", 80000), 0.1F},
      {"not RIFF", "RIFX" + Wav(8000, 1, 8, 8000).substr(4), 0.0F},
      {"no data chunk", Wav(8000, 1, 8, 8000).substr(0, 36), 0.0F},
      {"empty", "", 0.0F},
  };
  // Duration is data bytes divided by bytes per second: 4000 / 8000 is 0.5 s. Where 80000 bytes
  // are claimed but 800 are there, the real ones count, giving 0.1 s and not 10. Cutting at 36
  // bytes (12 of outer header, 24 of format chunk) ends the file just before the data chunk.
  for (const Case& c : cases) {
    EXPECT_NEAR(ReadWavDuration(c.bytes, c.bytes.size()), c.seconds, 1e-6) << c.what;
  }
}

TEST(FileResourcesTest, FindsFilesByExtensionOrderAndReadsTheirHeaders) {
  testing::ScratchFolder folder;
  folder.Write("assets/Languages/values_de", "\xEF\xBB\xBFwins=gewinnt\n");
  folder.Write("assets/Languages/values_fr.txt", "wins=gagne\n");
  // Has the bare name that is asked for, yet loses to the .txt file. The German file above shows
  // that a bare name is still found when it stands alone.
  folder.Write("assets/Languages/values_fr", "not this one\n");
  folder.Write("assets/Flags/de.png", Png(20, 10));
  // Differs in size from the PNG of the same name, so a width of 20 rather than 3 tells which file
  // was picked.
  folder.Write("assets/Flags/de.svg", R"(<svg width="3" height="2"/>)");
  folder.Write("assets/Flags/ch.svg", R"(<svg viewBox="0 0 100 100"/>)");
  folder.Write("assets/Fonts/Round.otf", "font");
  folder.Write("assets/menu intro.wav", Wav(8000, 1, 8, 16000));
  folder.Write("assets/menu music.ogg", "OggS");
  FileResources resources(AssetsAt(folder / "assets"));

  EXPECT_EQ(resources.LoadText("Languages/values_de"), "wins=gewinnt\n") << "the byte-order mark is dropped";
  EXPECT_EQ(resources.LoadText("Languages/values_fr"), "wins=gagne\n") << ".txt comes first";
  const PictureHandle de = resources.LoadPicture("Flags/de");
  ASSERT_NE(de, nullptr);
  EXPECT_EQ(de->name, "de");
  EXPECT_EQ(de->path, folder / "assets/Flags/de.png");
  EXPECT_EQ(de->width, 20);
  EXPECT_EQ(de->height, 10);
  const std::vector<PictureHandle> flags = resources.LoadAllPictures("Flags");
  ASSERT_EQ(Names(flags), (std::vector<std::string>{"ch", "de"}));
  EXPECT_EQ(flags[0]->width, 100);
  EXPECT_EQ(flags[1]->width, 20) << "one picture per name, the preferred extension";
  ASSERT_NE(resources.LoadFont("Fonts/Round"), nullptr);
  EXPECT_EQ(resources.LoadFont("Fonts/Round")->path, folder / "assets/Fonts/Round.otf");
  ASSERT_NE(resources.LoadClip("menu intro"), nullptr);
  EXPECT_EQ(resources.LoadClip("menu intro")->name, "menu intro");
  EXPECT_FLOAT_EQ(resources.LoadClip("menu intro")->duration, 2.0F);
  ASSERT_NE(resources.LoadClip("menu music"), nullptr);
  // A file without a WAVE header is still found as a clip; only its duration stays 0.
  EXPECT_EQ(resources.LoadClip("menu music")->duration, 0.0F);
}

TEST(FileResourcesTest, SearchPathsServeTheirPrefixBeforeTheAssetFolder) {
  testing::ScratchFolder folder;
  folder.Write("assets/Flags/Scotland.png", Png(5, 3));
  folder.Write("assets/Flags/de.png", Png(1, 1));
  folder.Write("system/flags/de.png", Png(320, 240));
  folder.Write("system/flags/fr.png", Png(320, 240));
  folder.Write("system/fonts/Sans.ttf", "font");
  FileResources resources(
      FileResourcesParams{folder / "assets", {{"Flags", folder / "system/flags"}, {"Fonts", folder / "system/fonts"}}});

  // Both folders have this flag, and the width tells them apart: 320 in the search path, 1 in the
  // assets. Scotland exists only in the assets, so the search falls through to them.
  EXPECT_EQ(resources.LoadPicture("Flags/de")->width, 320);
  EXPECT_EQ(resources.LoadPicture("Flags/Scotland")->width, 5);
  const std::vector<PictureHandle> flags = resources.LoadAllPictures("Flags");
  // The two folders are merged, with "de" listed once. Capitals sort before small letters, so
  // Scotland comes first.
  EXPECT_EQ(Names(flags), (std::vector<std::string>{"Scotland", "de", "fr"}));
  EXPECT_EQ(flags[1]->width, 320);
  EXPECT_NE(resources.LoadFont("Fonts/Sans"), nullptr);
  ScopedLogCapture log;
  EXPECT_EQ(resources.LoadPicture("Flagsx/de"), nullptr) << "a prefix matches whole folder names only";
}

TEST(FileResourcesTest, SystemFlagsAndFontsLoadWhenInstalled) {
  // The asset folder is a mere placeholder, so whatever loads here comes from the system's search
  // paths.
  FileResources resources(FileResourcesParams{std::string("unused"), SystemResourceSearchPaths()});
  const PictureHandle flag = resources.LoadPicture("Flags/de");
  // The one flag decides for the whole test: where it is found, the full set of flags and the font
  // are expected as well.
  if (flag == nullptr) GTEST_SKIP() << "no system flag package";
  EXPECT_GT(flag->width, 0);
  EXPECT_GT(flag->height, 0);
  EXPECT_GT(resources.LoadAllPictures("Flags").size(), 200U);
  EXPECT_NE(resources.LoadFont("Fonts/NotoSans-Regular"), nullptr);
}

}  // namespace
}  // namespace ps
