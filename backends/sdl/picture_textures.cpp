/*
 * Turns pictures into renderer textures, decoding on a cache miss and answering later requests
 * from a bounded cache. A miss reads the bytes or file, tells SVG from other formats, decodes to a
 * surface and uploads that. A failure is cached too, as an entry without a texture, so it is
 * neither retried nor logged again while it stays there.
 */
#include "backends/sdl/picture_textures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "base/log.h"

namespace ps {

namespace {

// Only `text` is lowered, so `suffix` must be lower case: "A.SVG" ends with ".svg".
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool LooksLikeSvg(const Picture& picture) {
  if (picture.bytes) {
    const std::string_view head = std::string_view(*picture.bytes).substr(0, 512);
    return head.find("<svg") != std::string_view::npos;
  }
  return EndsWith(picture.path, ".svg");
}

}  // namespace

bool IsCirclePicture(const Picture& picture) {
  return picture.path.empty() && !picture.bytes && picture.name == kCirclePictureName;
}

SurfacePtr DecodePicture(const Picture& picture, int svgRasterSize, std::string& error) {
  SDL_RWops* source = nullptr;
  // SDL takes the size as an int, so a larger count would not survive the cast below.
  if (picture.bytes && picture.bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "its bytes are too many to decode";
    return nullptr;
  }
  if (picture.bytes) {
    source = SDL_RWFromConstMem(picture.bytes->data(), static_cast<int>(picture.bytes->size()));
  } else if (!picture.path.empty()) {
    source = SDL_RWFromFile(picture.path.c_str(), "rb");
  } else {
    error = "it has neither a file nor bytes";
    return nullptr;
  }
  if (source == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SurfacePtr decoded;
  if (LooksLikeSvg(picture)) {
    // The longer side gets svgRasterSize and 0 lets the library derive the other: a 200x100
    // drawing at 512 becomes 512x256.
    const bool wide = picture.width >= picture.height;
    decoded.reset(IMG_LoadSizedSVG_RW(source, wide ? svgRasterSize : 0, wide ? 0 : svgRasterSize));
    // The SVG loader leaves the stream open, while IMG_Load_RW closes it itself when passed 1.
    SDL_RWclose(source);
  } else {
    decoded.reset(IMG_Load_RW(source, 1));
  }
  if (!decoded) {
    error = IMG_GetError();
    return nullptr;
  }
  return decoded;
}

PictureTextures::PictureTextures(SDL_Renderer& renderer, PictureTexturesParams params)
    : renderer_(renderer), params_(params), cache_(params.cacheEntries, params.cacheBytes) {}

SDL_Texture* PictureTextures::Get(const PictureHandle& picture) {
  if (!picture) return nullptr;
  char address[32];
  std::snprintf(address, sizeof address, "@%p", static_cast<const void*>(picture.get()));
  // Pictures of the same file share one texture through their path; those with bytes are told
  // apart by address.
  const std::string key = picture->bytes || picture->path.empty() ? std::string(address) : picture->path;
  if (Entry* hit = cache_.Find(key)) return hit->texture.get();

  std::string error;
  SurfacePtr pixels = DecodePicture(*picture, params_.svgRasterSize, error);
  Entry entry{nullptr, picture};
  // A picture that does not decode counts as one byte, a decoded one as four per pixel: 512x256 is
  // 524288.
  std::size_t bytes = 1;
  if (pixels) {
    entry.texture.reset(SDL_CreateTextureFromSurface(&renderer_, pixels.get()));
    if (!entry.texture) error = SDL_GetError();
    bytes = static_cast<std::size_t>(pixels->w) * static_cast<std::size_t>(pixels->h) * 4U;
  }
  if (entry.texture) {
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
  } else {
    Log("Picture " + picture->name + " could not be drawn: " + error);
  }
  return cache_.Put(key, std::move(entry), bytes).texture.get();
}

}  // namespace ps
