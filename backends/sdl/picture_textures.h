// Pictures as textures for the desktop renderer: decoded once (PNG, SVG and the other formats of the image
// library) from their file or bytes, and kept in a bounded cache.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "backends/sdl/lru_cache.h"
#include "backends/sdl/sdl_handles.h"
#include "platform/resources.h"

namespace ps {

struct PictureTexturesParams {
  int svgRasterSize = 512;  // the longer side, in pixels, vector pictures are rasterised at
  std::size_t cacheEntries = 256;
  std::size_t cacheBytes = 256U << 20U;  // decoded pixels at most, in bytes
};

// The picture that the painter draws as a smooth filled ellipse instead of decoding it: no file, no bytes, this name.
inline constexpr const char* kCirclePictureName = "Circle";
// Whether `picture` is that built-in circle.
bool IsCirclePicture(const Picture& picture);

// The pixels of `picture` (from its bytes, else its file); null with `error` telling why when they do not decode.
SurfacePtr DecodePicture(const Picture& picture, int svgRasterSize, std::string& error);

class PictureTextures {
 public:
  // The renderer is borrowed and must outlive this cache.
  explicit PictureTextures(SDL_Renderer& renderer, PictureTexturesParams params = {});

  // The texture of `picture`; null (logged once while cached) when it does not decode. Valid until the next call
  // but one; do not store.
  SDL_Texture* Get(const PictureHandle& picture);

 private:
  struct Entry {
    TexturePtr texture;
    PictureHandle picture;  // keeps an in-memory picture's address from being reused while cached
  };
  SDL_Renderer& renderer_;
  PictureTexturesParams params_;
  LruCache<Entry> cache_;
};

}  // namespace ps
