/*
 * Loads fonts and sound clips for the browser. Clips come from the file loader in `files_`, are
 * passed to the page's audio for prefetching and, when that loader gives no duration, get one
 * worked out from the Ogg file itself. For that, LoadClip reads the first and last part of the
 * file, and ReadOggDuration takes the sample rate from the head and the sample count from the
 * tail.
 */
#include "platform/web/web_resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include "platform/web/web_bridge.h"

namespace ps {

namespace {

constexpr std::size_t kOggPageHeader = 27;  // up to the segment count

// Puts together `size` bytes, lowest first, by starting at the highest: 0x80 0xBB gives 0xBB80, or
// 48000. Bounds are the caller's to check.
std::uint64_t ReadLe(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8U) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The packet data of the first Ogg page in `bytes`; empty when it does not start with one.
std::string_view FirstPacket(std::string_view bytes) {
  if (bytes.size() < kOggPageHeader || bytes.substr(0, 4) != "OggS") return {};
  const auto segments = static_cast<unsigned char>(bytes[26]);
  if (bytes.size() < kOggPageHeader + segments) return {};
  std::size_t length = 0;
  // The length of a page's data is the sum of its segment table: 255 and 10 make 265 bytes. substr
  // gives less if `bytes` ends sooner.
  for (std::size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(bytes[kOggPageHeader + i]);
  return bytes.substr(kOggPageHeader + segments, length);
}

std::string ReadPart(const std::string& path, bool fromEnd, std::size_t size) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const auto total = static_cast<std::size_t>(in.tellg());
  // A file shorter than `size` is read whole, so its head and tail are the same bytes.
  size = std::min(size, total);
  in.seekg(static_cast<std::streamoff>(fromEnd ? total - size : 0));
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

}  // namespace

float ReadOggDuration(std::string_view head, std::string_view tail) {
  const std::string_view id = FirstPacket(head);
  double rate = 0.0;
  double skip = 0.0;
  if (id.size() >= 19 && id.substr(0, 8) == "OpusHead") {
    rate = 48000.0;  // Opus positions count at 48 kHz whatever the input's rate was
    skip = static_cast<double>(ReadLe(id, 10, 2));
  } else if (id.size() >= 16 && id.substr(0, 7) == "\x01vorbis") {
    rate = static_cast<double>(ReadLe(id, 12, 4));
  }
  if (rate <= 0.0) return 0.0F;
  // The last page's granule position is the number of samples up to its end.
  const std::size_t last = tail.rfind("OggS");
  if (last == std::string_view::npos || tail.size() - last < kOggPageHeader) return 0.0F;
  const std::uint64_t granule = ReadLe(tail, last + 6, 8);
  if (granule == ~std::uint64_t{0}) return 0.0F;
  // With a granule of 480312 and a skip of 312, Opus gives 480000 / 48000 = 10 seconds.
  const double samples = static_cast<double>(granule) - skip;
  return samples > 0.0 ? static_cast<float>(samples / rate) : 0.0F;
}

WebResources::WebResources(WebResourcesParams params)
    : files_([&params] {
        FileResourcesParams files;
        files.assetFolder = std::move(params.assetFolder);
        files.clipExtensions = {".ogg"};
        return files;
      }()) {}

FontHandle WebResources::LoadFont(std::string_view name) {
  if (!AcceptResourceName(name)) return nullptr;
  return std::make_shared<const Font>(Font{ResourceBaseName(name), ""});
}

ClipHandle WebResources::LoadClip(std::string_view name) {
  ClipHandle clip = files_.LoadClip(name);
  if (!clip || clip->path.empty()) return clip;
  ps_web_audio_prefetch(clip->path.c_str());
  if (clip->duration > 0.0F) return clip;
  constexpr std::size_t kPart = 64 * 1024;  // an Ogg page is at most about 64 KiB
  // The duration goes into a copy, so other holders of the loaded clip see no change.
  AudioClip timed = *clip;
  timed.duration = ReadOggDuration(ReadPart(clip->path, false, kPart), ReadPart(clip->path, true, kPart));
  return std::make_shared<const AudioClip>(std::move(timed));
}

}  // namespace ps
