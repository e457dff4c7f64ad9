/*
 * Loads sounds through the file loader and fills in a missing length from the Ogg pages at the
 * file's two ends. A font is only a name with an empty path.
 */
#include "backends/web/web_resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include "backends/web/web_bridge.h"
#include "backends/web/web_rules.h"

namespace ps {

namespace {

// Opening at the end makes tellg give the file's size. A file shorter than `size` is read whole
// from either end; one that does not open gives an empty string, for which the duration comes out
// as 0.
std::string ReadPart(const std::string& path, bool fromEnd, std::size_t size) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const auto total = static_cast<std::size_t>(in.tellg());
  size = std::min(size, total);
  in.seekg(static_cast<std::streamoff>(fromEnd ? total - size : 0));
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

}  // namespace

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
  // Comes before the length check, so clips whose length is already known are prefetched too.
  ps_web_audio_prefetch(clip->path.c_str());
  if (clip->duration > 0.0F) return clip;
  constexpr std::size_t kPart = 64 * 1024;  // an Ogg page is at most about 64 KiB
  // The length goes into a copy; the loader's own clip stays as it was.
  AudioClip timed = *clip;
  timed.duration = ReadOggDuration(ReadPart(clip->path, false, kPart), ReadPart(clip->path, true, kPart));
  return std::make_shared<const AudioClip>(std::move(timed));
}

}  // namespace ps
