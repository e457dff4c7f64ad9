// Paints the engine's draw list with an SDL renderer: sprites, thick lines, filled circles, interface images with
// their fills, and text, back to front, inside the game's screen area of the window.
#pragma once

#include <SDL.h>

#include "backends/sdl/mesh.h"
#include "backends/sdl/picture_textures.h"
#include "backends/sdl/screen_layout.h"
#include "backends/sdl/text_painter.h"
#include "platform/draw_list.h"
#include "platform/resources.h"

namespace ps {

struct PainterParams {
  TextPainterParams text;
  PictureTexturesParams pictures;
  Color barColor = Color::Black();  // the window outside the game's screen
};

class DrawListPainter {
 public:
  // Both are borrowed and must outlive the painter.
  DrawListPainter(SDL_Renderer& renderer, Resources& resources, PainterParams params = {});

  // Clears the window, fills the game's screen with `background` and draws `list` (game pixels) onto it.
  void Paint(const DrawList& list, const ScreenLayout& layout, Color background);
  // The same, but where the renderer keeps its pixels between frames (the software renderer) only the part of
  // the screen where `list` differs from the last list painted is drawn again. Whether it drew only a part.
  bool PaintChanges(const DrawList& list, const ScreenLayout& layout, Color background);

  // Whether the renderer keeps its pixels between frames, so PaintChanges draws only what changed.
  bool keepsPixels() const { return software_; }

  // The text and picture caches it draws with; valid for the painter's life.
  TextPainter& text() { return text_; }
  PictureTextures& pictures() { return pictures_; }

 private:
  void Add(const DrawItem& item);
  // Draws `list` onto the background inside `clip` (drawable pixels).
  void Draw(const DrawList& list, const SDL_Rect& clip, Color background, const Rect* only);
  // The game pixels `item` may colour: a little beyond its shape, for feathered rims.
  Rect Bounds(const DrawItem& item);
  // Where a text item's texture lands, in game pixels; null texture when it draws nothing.
  const TextTexture* PlaceText(const DrawItem& item, bool wrap, Rect& at);
  void AddText(const DrawItem& item, bool wrap);
  // Renders `text` again at smaller sizes until it fits the item's rectangle; the last texture made.
  const TextTexture* ShrinkToFit(const DrawItem& item, const TextTexture* text, int size, int wrapWidth,
                                 HorizontalAlignment horizontal);
  // Starts a batch drawing with `texture` (null: plain colour), first drawing the batch before if it differs.
  void Use(SDL_Texture* texture);
  void Flush();
  // The angle a textured quad is drawn at (see software_).
  float QuadAngle(float degrees) const;

  SDL_Renderer& renderer_;
  PainterParams params_;
  TextPainter text_;
  PictureTextures pictures_;
  ScreenLayout layout_;
  TriangleMesh batch_;
  SDL_Texture* batchTexture_ = nullptr;
  bool failureLogged_ = false;
  bool software_ = false;  // the software renderer, whose quick path for upright quads cannot turn pictures
  // What the last paint drew, to find what the next one changes.
  DrawList last_;
  ScreenLayout lastLayout_;
  Color lastBackground_;
  bool haveLast_ = false;
};

// Where lines of `size` pixels lie inside `rect` when aligned by `alignment` (before rounding to whole pixels).
Rect AlignedTextBox(const Rect& rect, TextAlignment alignment, Vector2 size);

}  // namespace ps
