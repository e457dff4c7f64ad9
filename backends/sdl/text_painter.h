// Text for the desktop renderer: UTF-8 laid out in lines with a main font and per-glyph fallback fonts, kept as
// white textures that the painter tints (so fades and colour changes reuse them).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/lru_cache.h"
#include "backends/sdl/sdl_handles.h"
#include "platform/resources.h"

namespace ps {

// A font resource and the face to use when the file holds several (a .ttc collection).
struct FontFace {
  std::string name;  // a resource name, e.g. "Fonts/NotoSans-Regular"
  int index = 0;
};

struct TextPainterParams {
  FontFace defaultFont{"Fonts/NotoSans-Regular", 0};  // for texts without a font of their own
  // Tried in order for each character the text's font lacks; opened in turn until the text has all its characters.
  // The Arabic face rises no higher than Noto Sans, so an Arabic label is drawn at about the size of a Latin one.
  std::vector<FontFace> fallbackFonts = {{"Fonts/NotoNaskhArabic-Regular", 0}, {"Fonts/NotoSansCJK-Regular", 0}};
  // When neither the text's font nor the default opens (missing or damaged), a sans-serif font of the system
  // found through fontconfig draws instead, said once in the log.
  bool systemFallback = true;
  std::size_t cacheEntries = 256;       // text textures kept
  std::size_t cacheBytes = 64U << 20U;  // their pixels at most, in bytes
  std::size_t openFonts = 24;           // font files kept open (one per face and size)
  int maxPixelSize = 512;               // larger sizes are drawn at this size
};

enum class HorizontalAlignment { Left, Center, Right };

// A piece of a laid-out line in one font: 0 is the text's own font (or the default), then the fallbacks that opened.
struct TextRun {
  int font = 0;
  std::string text;          // in reading order
  bool rightToLeft = false;  // drawn from right to left (its letters joined as the script joins them)
  friend bool operator==(const TextRun&, const TextRun&) = default;
};
using TextLine = std::vector<TextRun>;  // its runs from left to right

// One laid-out text: white glyphs on transparent pixels.
struct TextTexture {
  TexturePtr texture;
  int width = 0;
  int height = 0;
  bool rightToLeft = false;  // the text starts in a script written right to left; its left alignment is the right
};

class TextPainter {
 public:
  // Both are borrowed and must outlive the painter.
  TextPainter(SDL_Renderer& renderer, Resources& resources, TextPainterParams params = {});

  // `text` at `pixelSize` (the em size), wrapped at `wrapWidth` pixels (0: only at line breaks), its lines aligned
  // by `alignment` (left alignment is the right for paragraphs written right to left); `font` null or without a
  // file means the default font. Null for empty text or when no font opens. Valid until the next call; do not store.
  const TextTexture* Render(std::string_view text, const FontHandle& font, int pixelSize, int wrapWidth,
                            HorizontalAlignment alignment);
  // The same laid out into a new surface (ARGB8888); null when Render would give null.
  SurfacePtr RenderSurface(std::string_view text, const FontHandle& font, int pixelSize, int wrapWidth,
                           HorizontalAlignment alignment);

  // The lines `text` breaks into as Render would draw them, each cut into runs by font and direction and the runs
  // in the order they are drawn from left to right; empty when no font opens.
  std::vector<TextLine> LayOut(std::string_view text, const FontHandle& font, int pixelSize, int wrapWidth);

  // Cached textures now, for tests of the cache's bound.
  std::size_t cachedTextures() const { return textures_.size(); }
  // Fonts open now (one per face and size), for tests of what is opened.
  std::size_t openFonts() const { return fonts_.size(); }

 private:
  struct Face {
    std::string path;
    int index = 0;
  };
  // The text's font and the default (else the system's font), then the fallbacks while `text` has characters
  // those lack, as far as they open at `pixelSize`, without repeats.
  std::vector<TTF_Font*> OpenFaces(const FontHandle& font, int pixelSize, std::string_view text);
  // The system's sans-serif font, looked up once; an empty path when there is none.
  const Face& SystemFace();
  // The open font of `face` at `pixelSize`; null (logged once per file) when it does not open.
  TTF_Font* Open(const Face& face, int pixelSize);
  // The file of a font resource; empty (logged once) when the resources do not have it.
  std::string PathOf(const std::string& name);

  SDL_Renderer& renderer_;
  Resources& resources_;
  TextPainterParams params_;
  LruCache<FontPtr> fonts_;
  LruCache<TextTexture> textures_;
  std::map<std::string, std::string, std::less<>> paths_;  // font resource name -> file ("" when missing)
  std::vector<std::string> failedFiles_;
  std::optional<Face> systemFace_;
  bool systemFaceLogged_ = false;
};

}  // namespace ps
