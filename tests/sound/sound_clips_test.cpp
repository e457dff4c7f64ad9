// The committed sound clips: one 16-bit mono WAV file per clip name, of the lengths the game relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "backends/files/file_resources.h"
#include "sound/sound_manager.h"

namespace ps {
namespace {

// Reads the WAV files in the asset folder byte by byte and checks format, length and total size.
// ReadWav fills a WavFormat from the chunks, using LittleEndian for the numbers, and sets `valid`
// only when the format came before sound data that fits in the file. The length is computed from
// the format fields, so `valid` has to be checked before seconds() is used. Each clip is then
// loaded through the game's own resources and must report the same length.
struct WavFormat {
  bool valid = false;
  int format = 0;
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  std::uint32_t dataBytes = 0;
  // Bytes of data divided by bytes per second: 44100 bytes at 22050 Hz, mono, 16 bits, last one
  // second. The 8.0 keeps the division from being done in integers.
  double seconds() const { return dataBytes / (sampleRate * channels * (bitsPerSample / 8.0)); }
};

// Goes from the last byte to the first, so the highest ends up on top: 0x22 0x56 gives 0x5622,
// which is 22050. The cast stops bytes above 0x7f from spreading their sign. At most four bytes
// fit the result.
std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Walks the RIFF chunks for "fmt " and "data".
WavFormat ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WavFormat wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
  bool haveFormat = false;
  // A chunk is a four-letter name, a four-byte size and the content, so eight bytes must be left
  // to read one.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id(bytes.data() + at, 4);
    const std::uint32_t size = LittleEndian(bytes, at + 4, 4);
    if (id == "fmt " && size >= 16 && at + 8 + 16 <= bytes.size()) {
      wav.format = static_cast<int>(LittleEndian(bytes, at + 8, 2));
      wav.channels = static_cast<int>(LittleEndian(bytes, at + 10, 2));
      wav.sampleRate = static_cast<int>(LittleEndian(bytes, at + 12, 4));
      // Offset 22 skips the byte rate and the block size, which are not looked at.
      wav.bitsPerSample = static_cast<int>(LittleEndian(bytes, at + 22, 2));
      haveFormat = true;
    } else if (id == "data") {
      wav.dataBytes = size;
      wav.valid = haveFormat && at + 8 + size <= bytes.size();
      return wav;
    }
    // Chunks start at even offsets, so an odd size is followed by one filler byte: size 5 moves on
    // by 14.
    at += 8 + size + (size & 1U);
  }
  return wav;
}

TEST(SoundClipsTest, EveryClipIsA16BitMonoWavOfItsLength) {
  struct Case {
    std::string_view clip;
    double minSeconds;
    double maxSeconds;
  } cases[] = {
      {kMenuIntroClip, 15.5, 60.0},  // the menu loop fades in 15 s before the intro's end
      {kMenuMusicClip, 4.0, 60.0},  {kCrowdClip, 4.0, 60.0},    {kButtonClip, 0.01, 0.25},
      {kGoalClip, 1.0, 3.0},        {kBallKickClip, 0.1, 0.25}, {kBallBounceClip, 0.05, 0.2},
  };
  // A clip name added to the game without a case here fails at once.
  ASSERT_EQ(std::size(cases), kSoundClipNames.size());
  const std::string folder = PS_ASSET_DIR;
  FileResourcesParams params;
  params.assetFolder = folder;
  FileResources resources(params);
  std::uintmax_t totalBytes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    const std::string path = folder + "/Sounds/" + std::string(c.clip) + ".wav";
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    totalBytes += std::filesystem::file_size(path);
    const WavFormat wav = ReadWav(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.format, 1);  // PCM
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_TRUE(wav.sampleRate == 22050 || wav.sampleRate == 44100) << wav.sampleRate;
    EXPECT_GE(wav.seconds(), c.minSeconds);
    EXPECT_LE(wav.seconds(), c.maxSeconds);
    // The game finds it under its clip name, with the same length.
    const ClipHandle clip = resources.LoadClip("Sounds/" + std::string(c.clip));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, c.clip);
    EXPECT_NEAR(clip->duration, wav.seconds(), 1e-3);
  }
  // 6 MiB, or 6291456 bytes, for the listed clips together.
  EXPECT_LT(totalBytes, 6U << 20U);
}

}  // namespace
}  // namespace ps
